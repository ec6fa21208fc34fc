#include "engine/UnitLogger.h"

#include <cstring>
#include <stdexcept>

#include "engine/UnitUtilities.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/OutputFile.h"
#include "platform/SharedReadFile.h"

namespace {

// The width of the time stamp and " - ", under which continuation lines start.
const std::string ContinuationIndent(22, ' ');

// The pattern's "yyyy", "mm", "dd", "hh", "nn", "ss"; "/" and ":" become the regional
// separators; anything else stays as written.
std::string formatDateTime(const std::string& pattern, const platform::DateTime& at) {
    std::string text;
    for (std::size_t i = 0; i < pattern.size();) {
        const std::string rest = pattern.substr(i);
        if (rest.starts_with("yyyy")) {
            text += std::to_string(at.year);
            i += 4;
            continue;
        }
        const std::string token = rest.substr(0, 2);
        if (token == "mm") {
            text += TwoDigits(at.month);
        } else if (token == "dd") {
            text += TwoDigits(at.day);
        } else if (token == "hh") {
            text += TwoDigits(at.hour);
        } else if (token == "nn") {
            text += TwoDigits(at.minute);
        } else if (token == "ss") {
            text += TwoDigits(at.second);
        } else {
            const char c = pattern[i++];
            text += c == '/'   ? platform::dateSeparator()
                    : c == ':' ? platform::timeSeparator()
                               : std::string(1, c);
            continue;
        }
        i += 2;
    }
    return text;
}

std::string datePartOfFileName(std::uint8_t fileMode, const platform::DateTime& at) {
    switch (fileMode) {
        case 1:
            return formatDateTime("yyyy_mm_dd", at);
        case 2:
            return formatDateTime("yyyy_mm", at);
        default:
            return std::to_string(at.year) + "_" + std::to_string(at.month) + "_" +
                   std::to_string(at.day) + "_" + std::to_string(at.hour) + "_" +
                   std::to_string(at.minute) + "_" + std::to_string(at.second);
    }
}

std::string indentContinuationLines(const std::string& message) {
    std::string entry;
    entry.reserve(message.size());
    for (std::size_t start = 0;;) {
        const std::size_t lineEnd = message.find("\r\n", start);
        if (lineEnd == std::string::npos) {
            entry.append(message, start, std::string::npos);
            return entry;
        }
        entry.append(message, start, lineEnd + 2 - start);
        entry += ContinuationIndent;
        start = lineEnd + 2;
    }
}

}  // namespace

TZQ_File_Logger::TZQ_File_Logger() = default;

void TZQ_File_Logger::SetLogFolder(const platform::NativePath& folder) {
    LogFolder = folder;
    if (LogFolder.empty() || !platform::directoryExists(LogFolder)) {
        LogFolder = platform::tempFolder();
    }
    if (LogFolder.empty() || LogFolder.back() != '/') LogFolder += '/';
}

void TZQ_File_Logger::OpenLogFile() {
    const platform::DateTime at = platform::now();
    FileName = FilePrefix + datePartOfFileName(FileMode, at) + Extension;
    // Named before it is made: a box that sends the user to the log names the file tried, also
    // when it could not be made.
    FullFileName = LogFolder + FileName;
    // The folder may be TEMP, which others can write too: a link or another's file planted at
    // the name is never written.
    try {
        platform::OutputFile::appendingToOwnFile(FullFileName).close();
    } catch (const std::exception&) {
        throw std::runtime_error("Could not create log file " + platform::pathText(FullFileName));
    }
    Initialized = true;
}

void TZQ_File_Logger::Log(const std::string& message) {
    // A log file that cannot be created is reported to the caller like one that cannot be
    // written, so that the lost entry leaves a trace in the event log.
    if (!Initialized) OpenLogFile();
    std::string entry = indentContinuationLines(message);
    if (WithTimeStamp) entry = formatDateTime(TimeStampFormat, platform::now()) + " - " + entry;
    entry += "\r\n";
    bool opened = false;
    try {
        // Opening creates the file again when it was deleted since the last entry.
        platform::OutputFile file = platform::OutputFile::appendingToOwnFile(FullFileName);
        opened = true;
        file.write(entry);
        file.close();
    } catch (const platform::EInOutError& failure) {
        throw std::runtime_error(
            std::string(opened ? "Could not write log file " : "Could not open log file ") +
            platform::pathText(FullFileName) + ": " + std::strerror(failure.ErrorCode));
    }
}
