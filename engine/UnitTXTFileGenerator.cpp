#include "engine/UnitTXTFileGenerator.h"

#include <cerrno>
#include <cstdio>
#include <exception>

#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/SharedReadFile.h"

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
    if (overwrite || !platform::fileExists(FullPath)) {
        std::FILE* file = std::fopen(platform::nativePath(FullPath).c_str(), "wb");
        if (file == nullptr) throw platform::EInOutError(errno);
        std::fclose(file);
    }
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
    // class library's Append; "r+" never creates the file.
    std::FILE* file = std::fopen(platform::nativePath(FullPath).c_str(), "r+b");
    int error = file == nullptr ? errno : 0;
    if (file != nullptr) {
        const std::string bytes = line + "\r\n";
        if (std::fseek(file, 0, SEEK_END) != 0 ||
            std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
            std::fflush(file) != 0) {
            error = errno != 0 ? errno : EIO;
        }
        std::fclose(file);
    }
    if (error != 0) throw platform::EInOutError(error);
}
