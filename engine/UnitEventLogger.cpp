#include "engine/UnitEventLogger.h"

#include "platform/EventLog.h"

namespace {

const std::string Frame = "\r\n" + std::string(76, '-') + "\r\n";

// Windows event types by kind; any other kind is an error.
std::uint16_t eventTypeOf(std::uint8_t kind) {
    switch (kind) {
        case 1:
            return 2;  // warning
        case 2:
            return 4;  // information
        case 3:
            return 8;  // audit success
        case 4:
            return 16;  // audit failure
        default:
            return 1;  // error
    }
}

}  // namespace

TZQ_EventLogger::TZQ_EventLogger(const std::string& sourceName) : SourceName(sourceName) {}

TZQ_EventLogger::~TZQ_EventLogger() {
    if (EventSourceHandle != nullptr) platform::deregisterEventSource(EventSourceHandle);
}

void TZQ_EventLogger::WriteEvent(const std::string& message, std::uint8_t kind,
                                 std::uint16_t category, std::uint32_t eventID) {
    const std::string eventString = Frame + message + Frame;
    // A source that could not be registered loses the event; the next one tries again.
    if (EventSourceHandle == nullptr) {
        EventSourceHandle = platform::registerEventSource(SourceName);
    }
    platform::reportEvent(EventSourceHandle, eventTypeOf(kind), category, eventID, eventString);
}

void TZQ_EventLogger::LogError(const std::string& message) {
    WriteEvent(message, 0, 0, 0);
}
