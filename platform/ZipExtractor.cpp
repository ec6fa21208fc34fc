/*
 * Unpacks a zip archive below a target folder. extractZip first has membersOf turn the archive's
 * directory into a list, which leaves out names that safeRelativePath refuses and adds up the
 * declared sizes. Only when that sum fits the free space are folders and files made, in archive
 * order. The declared sizes serve again as a limit in writeMember, so no file outgrows what the
 * space check counted. A failure throws and leaves the members extracted before it in place.
 */
#include "platform/ZipExtractor.h"

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/OutputFile.h"
#include "platform/SharedReadFile.h"
#include "platform/Utf8.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The archive is only read, so it is discarded: zip_close would be the call that writes changes
// back, and it can fail.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct MemberCloser {
    void operator()(zip_file_t* member) const { zip_fclose(member); }
};

// One entry that passed the name checks: relative is never empty and holds no ".." piece.
struct Member {
    zip_uint64_t index;
    fs::path relative;
    bool folder;
    zip_uint64_t size;  // unpacked; 0 for a folder
};

// The member's path below the target folder, or nullopt with why it cannot be one. Zip tools
// on Windows separate the pieces with "\". A piece is created under exactly its bytes, so they
// must be well-formed UTF-8: a lenient reading of an overlong form ("\xC0\xAE" for ".") would
// make a ".." that these checks never saw.
std::optional<fs::path> safeRelativePath(std::string name, std::string& refusal) {
    const auto refuse = [&](const char* why) {
        refusal = why;
        return std::nullopt;
    };
    // Done before any check, so that "a\..\b" is split into pieces and its ".." is seen.
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty()) return refuse("it has no name");
    if (name.front() == '/') return refuse("its path is absolute");
    fs::path relative;
    std::size_t start = 0;
    // The bound is inclusive, so a trailing slash yields one last empty piece, which is dropped.
    // "a//./b/" splits into "a", "", ".", "b" and "", and becomes a/b.
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        const std::string piece = name.substr(start, slash - start);
        if (piece == "..") return refuse("its path leads out of the archive's folder");
        if (!wellFormedUtf8(piece)) return refuse("its name is not well-formed UTF-8");
        if (!piece.empty() && piece != ".") relative /= piece;
        start = slash + 1;
    }
    // Names such as "./" get this far with every piece dropped; they would stand for the target
    // folder itself.
    if (relative.empty()) return refuse("its path names nothing below the archive's folder");
    return relative;
}

std::string reason(const EInOutError& failure) {
    return std::system_category().message(failure.ErrorCode);
}

// Each piece that is there already must be a folder itself, never a link to one.
void makeMemberFolders(const fs::path& target, const fs::path& relative) {
    fs::path folder = target;
    for (const fs::path& piece : relative) {
        folder /= piece;
        std::error_code error;
        // The error is not looked at, since the test below decides: it accepts a folder that was
        // already there and refuses a file or a link, because symlink_status does not follow
        // links.
        fs::create_directory(folder, error);
        if (!fs::is_directory(fs::symlink_status(folder, error))) {
            throw std::runtime_error("Cannot create folder " + pathText(folder.string()));
        }
    }
}

void writeMember(zip_t* archive, const Member& member, const fs::path& target) {
    std::unique_ptr<zip_file_t, MemberCloser> source(zip_fopen_index(archive, member.index, 0));
    if (!source) throw std::runtime_error(zip_strerror(archive));
    const std::string path = pathText(target.string());
    std::optional<OutputFile> out;
    try {
        out.emplace(target.string(), false);
    } catch (const EInOutError&) {
        throw std::runtime_error("Cannot create file " + path);
    }
    char buffer[65536];
    zip_uint64_t written = 0;
    zip_int64_t read;
    while ((read = zip_fread(source.get(), buffer, sizeof buffer)) > 0) {
        written += static_cast<zip_uint64_t>(read);
        // Tested before the write, so the excess never reaches the file. With 100000 bytes
        // declared, two reads of 65536 make 131072, and the second is not written.
        if (written > member.size) {
            throw ExtractionStopped("Archive member " + path + " unpacks to more than the " +
                                    std::to_string(member.size) + " bytes it declares");
        }
        try {
            out->write(std::string_view(buffer, static_cast<std::size_t>(read)));
        } catch (const EInOutError& failure) {
            throw ExtractionStopped("Could not write file " + path + ": " + reason(failure));
        }
    }
    // zip_fread gives 0 at the end of the member and a negative number on an error, such as a
    // checksum that does not match.
    if (read < 0) {
        throw std::runtime_error("Could not read archive member " + path + ": " +
                                 zip_file_strerror(source.get()));
    }
    try {
        // Closed here rather than left to the destructor, so that a failure at this last step is
        // reported with the file's path.
        out->close();
    } catch (const EInOutError& failure) {
        throw ExtractionStopped("Could not write file " + path + ": " + reason(failure));
    }
}

// The members to extract in archive order, and the bytes they need unpacked.
std::vector<Member> membersOf(zip_t* archive, std::uintmax_t& needed,
                              std::vector<SkippedMember>* skipped) {
    std::vector<Member> members;
    needed = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        // With this flag libzip guesses the encoding of the stored name and returns it as UTF-8,
        // the form safeRelativePath requires.
        const char* name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
        if (name == nullptr) continue;
        std::string refusal;
        std::optional<fs::path> relative = safeRelativePath(name, refusal);
        if (!relative) {
            if (skipped) skipped->push_back({name, std::move(refusal)});
            continue;
        }
        // Read from the original name, because relative has lost its trailing separator. The name
        // cannot be empty here, as safeRelativePath refuses that.
        const char last = std::string_view(name).back();
        Member member{index, std::move(*relative), last == '/' || last == '\\', 0};
        if (!member.folder) {
            zip_stat_t stat;
            // Without a size, neither the space check nor the limit in writeMember would have a
            // number to go by, so the whole extraction ends before anything is written.
            if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
                throw std::runtime_error(zip_strerror(archive));
            }
            member.size = stat.size;
            // The sum stops at the largest value instead of wrapping to a small one that would
            // pass the space check: 10 below the maximum, a member of 50 bytes adds only 10.
            needed += std::min<std::uintmax_t>(stat.size,
                                               std::numeric_limits<std::uintmax_t>::max() - needed);
        }
        members.push_back(std::move(member));
    }
    return members;
}

}  // namespace

int extractZip(const NativePath& archiveName, const NativePath& targetFolder,
               std::vector<SkippedMember>* skipped) {
    // -1 tells a missing argument from 0, an archive that had no member to extract.
    if (archiveName.empty() || targetFolder.empty()) return -1;
    int code = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(archiveName.c_str(), ZIP_RDONLY, &code));
    if (!archive) {
        // Taken at once: for a failed read the reason holds the errno of zip_open.
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        // The text belongs to error, so it is copied before zip_error_fini releases it.
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw std::runtime_error(reason);
    }
    std::uintmax_t needed = 0;
    const std::vector<Member> members = membersOf(archive.get(), needed, skipped);
    const fs::path target(targetFolder);
    // Made before the free space is asked for, so that the question concerns a folder that exists.
    fs::create_directories(target);
    const std::uintmax_t free = freeSpace(targetFolder);
    if (needed > free) {
        throw ExtractionStopped("The archive needs " + std::to_string(needed) +
                                " bytes unpacked, more than the " + std::to_string(free) +
                                " bytes free in " + pathText(targetFolder));
    }
    int extracted = 0;
    for (const Member& member : members) {
        if (member.folder) {
            makeMemberFolders(target, member.relative);
        } else {
            // An archive need not list a file's folders, or may list them later, so they are made
            // here. For a file at the top level the parent path is empty and nothing is made.
            makeMemberFolders(target, member.relative.parent_path());
            writeMember(archive.get(), member, target / member.relative);
        }
        // Folder entries count as well as files; parent folders made only on behalf of a file do
        // not.
        ++extracted;
    }
    return extracted;
}

}  // namespace platform
