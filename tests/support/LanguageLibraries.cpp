/*
 * Finds the language libraries beside the running executable and makes them available elsewhere
 * through symbolic links.
 */
#include "tests/support/LanguageLibraries.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/Environment.h"

namespace support {

std::string buildBinFolder() {
    return std::filesystem::path(platform::programFilePath()).parent_path().string() + "/";
}

void linkLanguageLibrary(const std::string& code, const std::string& folder) {
    const std::string name = "lang" + code + ".dll";
    std::error_code error;
    // folder is joined as plain text and must end in a slash; a name that already exists there
    // raises the error.
    std::filesystem::create_symlink(buildBinFolder() + name, folder + name, error);
    if (error) throw std::runtime_error("cannot link " + name + ": " + error.message());
}

}  // namespace support
