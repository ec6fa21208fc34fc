#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Guard.h"
#include "engine/UnitConstants.h"
#include "engine/UnitDM.h"
#include "engine/UnitLocalizer.h"
#include "engine/UnitUtilities.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/SharedReadFile.h"
#include "platform/TextCase.h"
#include "platform/ZipExtractor.h"

namespace {

constexpr char CtrlZ = '\x1A';

// The name for an archive whose name is nothing but its extension, or dots that would lead the
// projects folder out of the folder made for it.
constexpr const char* FallbackArchiveName = "knxproj";

// Named strings rather than literals: GCC 12 at -O3 misreads a short literal assigned to a
// member string as an overlapping copy (-Wrestrict).
const std::string DatabaseDBType = "1";
const std::string ArchiveDBType = "2";

platform::NativePath fileNamePart(const platform::NativePath& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// From the last dot of the name part, dot included; empty when the name has none.
std::string extensionPart(const platform::NativePath& path) {
    const platform::NativePath name = fileNamePart(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Reads the file as the class library's text reader does: lines end at LF, every CR is
// dropped, and a Ctrl-Z ends both its line and, at the start of a line, the text.
class BannerScanner {
public:
    explicit BannerScanner(platform::SharedReadFile& file) : file_(file) {}

    std::uint8_t scan() {
        int linesRead = 0;
        std::uint8_t result = DBKindUnknown;
        while (!textEnded() && result == DBKindUnknown && linesRead <= MaxBannerLines) {
            readLine();
            ++linesRead;
            if (lineHasWatcom_) {
                result = DBKindWatcom;
            } else if (lineHasSybase_) {
                result = DBKindSybase8;
            }
        }
        return result;
    }

private:
    // -1 at the end of the file.
    int peek() {
        if (position_ == length_) {
            length_ = file_.read(buffer_, sizeof buffer_);
            position_ = 0;
            if (length_ == 0) return -1;
        }
        return static_cast<unsigned char>(buffer_[position_]);
    }

    bool textEnded() {
        const int next = peek();
        return next < 0 || next == CtrlZ;
    }

    void readLine() {
        // Only the line's last bytes can still complete a banner, so a line of any length
        // needs no more memory than the longer banner.
        tail_.clear();
        lineHasWatcom_ = false;
        lineHasSybase_ = false;
        for (int next = peek(); next >= 0; next = peek()) {
            ++position_;
            if (next == '\n') return;
            if (next == '\r') continue;
            if (next == CtrlZ) {
                skipRestOfLine();
                return;
            }
            append(static_cast<char>(next));
        }
    }

    void skipRestOfLine() {
        for (int next = peek(); next >= 0 && next != CtrlZ; next = peek()) {
            ++position_;
            if (next == '\n') return;
        }
    }

    void append(char c) {
        tail_ += c;
        const std::string_view tail = tail_;
        lineHasWatcom_ = lineHasWatcom_ || tail.ends_with(WatcomBanner);
        lineHasSybase_ = lineHasSybase_ || tail.ends_with(SybaseBanner);
        const std::size_t keep = std::max(WatcomBanner.size(), SybaseBanner.size());
        if (tail_.size() > 2 * keep) tail_.erase(0, tail_.size() - keep);
    }

    platform::SharedReadFile& file_;
    char buffer_[65536];
    std::size_t position_ = 0;
    std::size_t length_ = 0;
    std::string tail_;
    bool lineHasWatcom_ = false;
    bool lineHasSybase_ = false;
};

bool connectDatabase(TDM& dm, std::string& message) {
    platform::TSaDb& connection = dm.SaDbConnection;
    if (dm.DBKind == DBKindWatcom) {
        connection.SaVersion = platform::TSaVersion::sa50;
        connection.SaSysDllPath.clear();
    } else {
        connection.SaVersion = platform::TSaVersion::sa80;
        platform::NativePath runtimeFolder;
        dm.GetPathRunTimeSQLAnyWhere8(runtimeFolder);
        connection.SaSysDllPath = runtimeFolder;
    }
    if (connection.SaSysDllPath.empty() && connection.SaVersion == platform::TSaVersion::sa80) {
        message = dm.Localizer->GetString(107);
        return false;
    }
    connection.ConnectParams.Agent = platform::TSaAgent::saLocal;
    connection.ConnectParams.LoginUid = dm.DBLoginUid;
    connection.ConnectParams.LoginPwd = dm.DBLoginPwd;
    connection.ConnectParams.DatabaseFile = dm.DBFileName;
    connection.ConnectParams.DatabaseName = "ETS";
    if (connection.Active()) connection.SetActive(false);
    connection.SetActive(true);
    return true;
}

// The folder made for an opening goes as soon as the opening fails, with whatever the
// unpacking had written: it is our own copy, of an archive the user still has.
void removePrivateFolder(TDM& dm) {
    if (dm.PrivateFolder.empty()) return;
    platform::removeFolder(dm.PrivateFolder);
    dm.PrivateFolder.clear();
}

bool unpackArchive(TDM& dm, std::string& message) {
    platform::NativePath name =
        ReplaceString(fileNamePart(dm.DBFileName), extensionPart(dm.DBFileName), "");
    if (name.empty() || name == "." || name == "..") name = FallbackArchiveName;
    // A folder of this opening's own: nothing that was there before, the user's or another
    // user's, is unpacked into or later deleted with it. TEMP is never empty here, so the
    // archive's own folder is never needed.
    dm.ProjectsFolder.clear();
    dm.PrivateFolder.clear();
    dm.PrivateFolder = platform::createPrivateFolder(platform::tempFolder());
    dm.ProjectsFolder = dm.PrivateFolder + "/" + name + "/";
    int extracted = 0;
    std::vector<platform::SkippedMember> skipped;
    try {
        extracted = platform::extractZip(dm.DBFileName, dm.ProjectsFolder, &skipped);
    } catch (const std::exception& failure) {
        // Why the archive could not be unpacked here (no zip, room, a damaged member, a name
        // the file system refuses) is the user's to read.
        message = failure.what();
    }
    // A member left out for its name shows later only as a file not found, or not at all.
    for (const platform::SkippedMember& member : skipped) {
        dm.LogErrorMessage("The archive member \"" + platform::pathText(member.name) +
                               "\" was not unpacked: " + member.reason,
                           "UnitDM", "ConnectToDBDirect");
    }
    if (extracted > 0) return true;
    removePrivateFolder(dm);
    return false;
}

}  // namespace

std::uint8_t TDM::CheckDBversion(const platform::NativePath& fileName, std::string& message) {
    if (platform::equalWithoutCase(extensionPart(fileName), ".knxproj")) {
        LastDBType = ArchiveDBType;
        return DBKindKnxProj;
    }
    LastDBType = DatabaseDBType;
    try {
        platform::SharedReadFile file(fileName);
        return BannerScanner(file).scan();
    } catch (const std::exception& failure) {
        const auto* ioError = dynamic_cast<const platform::EInOutError*>(&failure);
        message = ioError != nullptr && ioError->ErrorCode == platform::ERROR_SHARING_VIOLATION
                      ? "Error Opening DB: probably opened in ETS or other application !"
                      : "Error: " + std::string(failure.what());
        LogException(failure, "UnitDM", "CheckDBversion");
    }
    return DBKindOpenError;
}

bool TDM::ConnectToDBDirect(std::string& message) {
    message.clear();
    return guarded(*this, "UnitDM", "ConnectToDBDirect", false, [&] {
        return DBKind == DBKindKnxProj ? unpackArchive(*this, message)
                                       : connectDatabase(*this, message);
    });
}

void TDM::GetPathRunTimeSQLAnyWhere8(platform::NativePath& path) {
    path.clear();
    guarded(*this, "UnitDM", "GetPathRunTimeSQLAnyWhere8",
            [&] { path = platform::programFolder(); });
}

void TDM::CloseConnections() {
    silently([&] {
        if (DBConn.Connected()) DBConn.Close();
        if (SaDbConnection.Active()) SaDbConnection.SetActive(false);
    });
    // The unpacked copy of an archive that no export has taken is of no more use.
    silently([&] { removePrivateFolder(*this); });
}
