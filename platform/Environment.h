#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/NativePath.h"

namespace platform {

// Folders end with "/".

// The value of an environment variable as the environment holds it (a path's own bytes);
// nullopt when it is not set.
std::optional<std::string> environmentVariable(const std::string& name);

// The TEMP variable, where it is not set (or empty) TMPDIR, else the system's temporary folder;
// never empty, ending with "/".
NativePath tempFolder();

// The user's folder of settings in the environment's own bytes: XDG_CONFIG_HOME, where that is
// not set (or empty) HOME followed by ".config", the root folder standing for a HOME not set.
// Ends with "/".
NativePath configFolder();

// Full path of the running program file.
NativePath programFilePath();

// Folder of the running program, ending with "/".
NativePath programFolder();

// Tests put the program's folder (log folder, language libraries) elsewhere; nullopt restores it.
void setProgramFolderForTesting(std::optional<NativePath> folder);

// The process's current folder, ending with "/".
NativePath currentFolder();

// The Windows language id of the process locale (LC_ALL, LC_MESSAGES, LANG): 1040 Italian,
// 1031/2055/3079/4103/5127 German, 1036/2060/3084/4108/5132/6156 French, 2064 Italian
// (Switzerland), 1033 for everything else.
std::uint16_t systemDefaultLangID();

}  // namespace platform
