#pragma once

#include <cstdint>
#include <string>

#include "platform/NativePath.h"

// Appends time-stamped entries to a log file whose name follows the date of the run's first
// entry. Each entry opens, appends to and closes the file.
class TZQ_File_Logger {
public:
    TZQ_File_Logger();

    platform::NativePath LogFolder;  // ends with a separator
    std::string FilePrefix;
    bool Initialized = false;
    bool WithTimeStamp = true;
    std::string TimeStampFormat = "dd/mm/yyyy hh:nn.ss";
    std::uint8_t FileMode = 0;  // 0 one file a run, 1 a day, 2 a month
    std::string Extension = ".txt";
    platform::NativePath FullFileName;  // the file fixed, or the one last tried when none could be
    platform::NativePath FileName;

    // Folder of the log file; an empty or missing folder gives the TEMP folder.
    void SetLogFolder(const platform::NativePath& folder);
    // Writes one entry; raises std::runtime_error when the file cannot be opened or written.
    void Log(const std::string& message);
    // Fixes the file name and creates the file; raises "Could not create log file " + path,
    // leaving Initialized False and FullFileName the path it tried.
    void OpenLogFile();
};
