/*
 * Joins the non-empty pieces with "/" and looks the result up below folder, accepting a file but
 * not a directory.
 */
#include "engine/UnitArchiveFiles.h"

#include "platform/FileSystem.h"

std::optional<platform::NativePath> FindArchiveFile(const platform::NativePath& folder,
                                                    const std::vector<std::string>& pieces) {
    platform::NativePath relative;
    for (const std::string& piece : pieces) {
        if (piece.find_first_of("/\\") != std::string::npos) return std::nullopt;
        if (piece.empty()) continue;
        // No separator goes before the first piece: {"P-1", "", "0.xml"} gives "P-1/0.xml".
        if (!relative.empty()) relative += '/';
        relative += piece;
    }
    // findWithoutCase refuses "." and ".." pieces itself.
    std::optional<platform::NativePath> found = platform::findWithoutCase(folder, relative);
    if (found && !platform::fileExists(*found)) return std::nullopt;
    return found;
}
