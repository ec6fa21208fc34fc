#include "engine/UnitTXTFileGenerator.h"

#include <exception>
#include <memory>
#include <utility>

#include "platform/AppendFile.h"
#include "platform/FileSystem.h"

TTXTFileGenerator::TTXTFileGenerator() = default;

TTXTFileGenerator::~TTXTFileGenerator() = default;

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
    // An earlier file of this writer must not hold the lock against the new one.
    file_.reset();
    auto file = std::make_unique<platform::AppendFile>(FullPath);
    if (overwrite || !platform::fileExists(FullPath)) file->createEmpty();
    file_ = std::move(file);
    Opened = true;
    return true;
}

void TTXTFileGenerator::WriteLine(const std::string& line) {
    if (stopped_) {
        ++DroppedLines;
        return;
    }
    if (!Opened) {
        // Dropping the line keeps the design's behaviour; counting it lets the export report
        // that the file was never written.
        try {
            Opened = OpenFile(true);
            if (!Opened) DropReason = ErrorMessage;
        } catch (const platform::FileTakenOver& failure) {
            stop(failure);
            ++DroppedLines;
            return;
        } catch (const std::exception& failure) {
            DropReason = failure.what();
        }
        if (!Opened) {
            ++DroppedLines;
            return;
        }
    }
    // Opened set from outside: the file is there to be appended to.
    if (!file_) file_ = std::make_unique<platform::AppendFile>(FullPath);
    ended_.assign(line);
    ended_ += "\r\n";
    try {
        file_->append(ended_);
    } catch (const platform::FileTakenOver& failure) {
        stop(failure);
        throw;
    }
}

// Another export's file, or whatever has taken the name, is never written into; nor is this
// writer's own file once it lies elsewhere. Trying again later could empty another's file.
void TTXTFileGenerator::stop(const std::exception& failure) {
    stopped_ = true;
    DropReason = failure.what();
    file_.reset();
}

void TTXTFileGenerator::CloseFile() {
    if (!file_) return;
    try {
        file_->close();
    } catch (const platform::FileTakenOver& failure) {
        stop(failure);
        throw;
    }
}
