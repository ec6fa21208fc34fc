#include "platform/ZipExtractor.h"

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/Cp1252.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct MemberCloser {
    void operator()(zip_file_t* member) const { zip_fclose(member); }
};

// The member's path below the target folder; nullopt for a path that would leave it.
std::optional<fs::path> safeRelativePath(const std::string& name) {
    if (name.empty() || name.front() == '/') return std::nullopt;
    fs::path relative;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        const std::string piece = name.substr(start, slash - start);
        if (piece == "..") return std::nullopt;
        if (!piece.empty() && piece != ".") relative /= piece;
        start = slash + 1;
    }
    if (relative.empty()) return std::nullopt;
    return relative;
}

void writeMember(zip_t* archive, zip_uint64_t index, const fs::path& target) {
    if (target.has_parent_path()) fs::create_directories(target.parent_path());
    std::unique_ptr<zip_file_t, MemberCloser> member(zip_fopen_index(archive, index, 0));
    if (!member) throw std::runtime_error(zip_strerror(archive));
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("Cannot create file " + ansiPath(target));
    char buffer[65536];
    zip_int64_t read;
    while ((read = zip_fread(member.get(), buffer, sizeof buffer)) > 0)
        out.write(buffer, static_cast<std::streamsize>(read));
    if (read < 0) throw std::runtime_error(zip_file_strerror(member.get()));
    if (!out.flush()) throw std::runtime_error("Cannot write file " + ansiPath(target));
}

}  // namespace

int extractZip(const std::string& archiveName, const std::string& targetFolder) {
    if (archiveName.empty() || targetFolder.empty()) return -1;
    int error = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open(nativePath(archiveName).c_str(), ZIP_RDONLY, &error));
    if (!archive) return -2;
    const fs::path target = nativePath(targetFolder);
    int extracted = 0;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* name = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        if (name == nullptr) continue;
        const std::optional<fs::path> relative = safeRelativePath(name);
        if (!relative) continue;
        const std::string text = name;
        if (text.back() == '/') {
            fs::create_directories(target / *relative);
            continue;
        }
        writeMember(archive.get(), index, target / *relative);
        ++extracted;
    }
    return extracted;
}

}  // namespace platform
