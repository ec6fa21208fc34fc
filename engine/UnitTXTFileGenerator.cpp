#include "engine/UnitTXTFileGenerator.h"

#include <exception>

#include "platform/AppendFile.h"
#include "platform/FileSystem.h"

bool TTXTFileGenerator::OpenFile(bool overwrite) {
    ErrorMessage.clear();
    if (FullPath.empty()) {
        if (Folder.empty()) {
            ErrorMessage = "Please insert a valid destination path !";
            return false;
        }
        if (!platform::directoryExists(Folder)) {
            ErrorMessage = "Destination folder doesn't exists or cannot be reached !";
            return false;
        }
        FullPath = Folder + FileName;
    } else {
        // "/" stands in for the design's "\"; a design path with "\" or a drive still splits.
        FileName = FullPath.substr(FullPath.find_last_of("/\\:") + 1);
    }
    if (overwrite || !platform::fileExists(FullPath)) platform::createEmptyFile(FullPath);
    Opened = true;
    return true;
}

void TTXTFileGenerator::WriteLine(const std::string& line) {
    if (!Opened) {
        // Dropping the line keeps the design's behaviour; counting it lets the export report
        // that the file was never written.
        try {
            Opened = OpenFile(true);
            if (!Opened) DropReason = ErrorMessage;
        } catch (const std::exception& failure) {
            DropReason = failure.what();
        }
        if (!Opened) {
            ++DroppedLines;
            return;
        }
    }
    // Appending to a file that has gone since the last line is an error, as it was for the
    // class library's Append.
    platform::appendToFile(FullPath, line + "\r\n");
}
