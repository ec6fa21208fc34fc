#pragma once

#include <exception>
#include <memory>
#include <string>

#include "platform/NativePath.h"

namespace platform {
class AppendFile;
}

// Writes the export file one line at a time: the first line creates or empties the file and
// every line is in the file when its call returns, so the file is complete at every moment.
// It writes only into the file it made: once another writer holds that file, or the name no
// longer leads to it, nothing more is written.
class TTXTFileGenerator {
public:
    TTXTFileGenerator();
    virtual ~TTXTFileGenerator();  // closes the file if it is open

    platform::NativePath Folder;  // used only when FullPath is empty; must end with a separator
    bool Opened = false;
    platform::NativePath FileName;
    platform::NativePath FullPath;
    std::string ErrorMessage;

    // True when the file is ready for appending; False with ErrorMessage when there is no
    // destination; raises std::runtime_error when the file cannot be created or emptied.
    bool OpenFile(bool overwrite);
    // Appends line + CR LF. A line that cannot be opened for is dropped (see DroppedLines); a
    // failure to append after the file was opened raises std::runtime_error. The first line
    // that finds the file no longer this writer's raises; every later line is dropped.
    void WriteLine(const std::string& line);
    // Closes the file after the last line; raises std::runtime_error when the close fails or
    // the name no longer leads to the file, so that no export is reported for another's file.
    void CloseFile();

    // Lines dropped because the file could not be created or was not this writer's, and why
    // the last one was.
    int DroppedLines = 0;
    std::string DropReason;

private:
    void stop(const std::exception& failure);

    std::unique_ptr<platform::AppendFile> file_;
    bool stopped_ = false;
    std::string ended_;  // the last line with its CR LF, kept for its capacity
};
