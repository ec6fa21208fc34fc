#pragma once

#include <cstdint>
#include <string>

// Writes framed messages to the system's event log under one event source.
class TZQ_EventLogger {
public:
    explicit TZQ_EventLogger(const std::string& sourceName);
    ~TZQ_EventLogger();
    TZQ_EventLogger(const TZQ_EventLogger&) = delete;
    TZQ_EventLogger& operator=(const TZQ_EventLogger&) = delete;

    std::string SourceName;

    // Kind 0 error, 1 warning, 2 information, 3 audit success, 4 audit failure, other error.
    void WriteEvent(const std::string& message, std::uint8_t kind, std::uint16_t category,
                    std::uint32_t eventID);
    void LogError(const std::string& message);

private:
    void* EventSourceHandle = nullptr;
};
