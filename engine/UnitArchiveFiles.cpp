#include "engine/UnitArchiveFiles.h"

#include "platform/FileSystem.h"

std::optional<std::string> FindArchiveFile(const std::string& folder,
                                           const std::vector<std::string>& pieces) {
    std::string relative;
    for (const std::string& piece : pieces) {
        if (piece.find_first_of("/\\") != std::string::npos) return std::nullopt;
        if (piece.empty()) continue;
        if (!relative.empty()) relative += '/';
        relative += piece;
    }
    // findWithoutCase refuses "." and ".." pieces itself.
    std::optional<std::string> found = platform::findWithoutCase(folder, relative);
    if (found && !platform::fileExists(*found)) return std::nullopt;
    return found;
}
