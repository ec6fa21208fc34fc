#pragma once

#include <functional>
#include <set>
#include <string>

#include "platform/NativePath.h"

namespace platform {

enum class TOpenOption { ofPathMustExist, ofFileMustExist, ofOverwritePrompt };

// The shared file dialog of the open and the export action. The actions set its properties
// before each showing; Execute goes through a seam so that tests can answer it.
// Its texts are 8-bit (Windows-1252); its paths are native.
class TOpenDialog {
public:
    NativePath FileName;    // in: default name; out: the chosen file as a full path
    NativePath InitialDir;  // empty: the process's current folder
    std::string Filter;     // "description|pattern|description|pattern..."
    int FilterIndex = 1;    // from 1
    std::set<TOpenOption> Options;

    // Shows the dialog; True when the user chose a file (then FileName holds it).
    bool Execute();
};

using FileDialogHandler = std::function<bool(TOpenDialog&)>;

// The program wires QFileDialog here at start-up; with no handler set, Execute answers False.
void setFileDialogHandler(FileDialogHandler handler);

}  // namespace platform
