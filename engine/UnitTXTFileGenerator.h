#pragma once

#include <string>

// Writes the export file one line at a time: the first line creates or empties the file and
// every line is appended with its own open and close, so the file is complete at every moment.
class TTXTFileGenerator {
public:
    virtual ~TTXTFileGenerator() = default;

    std::string Folder;  // used only when FullPath is empty; must end with a separator
    bool Opened = false;
    std::string FileName;
    std::string FullPath;
    std::string ErrorMessage;

    // True when the file is ready for appending; False with ErrorMessage when there is no
    // destination; raises std::runtime_error when the file cannot be created or emptied.
    bool OpenFile(bool overwrite);
    // Appends line + CR LF. A line that cannot be opened for is dropped (see DroppedLines);
    // a failure to append after the file was opened raises std::runtime_error.
    void WriteLine(const std::string& line);

    // Lines dropped because the file could not be created, and why the last one was.
    int DroppedLines = 0;
    std::string DropReason;
};
