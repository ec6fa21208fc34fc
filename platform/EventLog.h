#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The system log in place of the Windows event log. Event types are the Windows ones:
// 1 error, 2 warning, 4 information, 8 audit success, 16 audit failure.

using EventSourceHandle = void*;

// Never fails here; the handle stays valid until deregistered.
EventSourceHandle registerEventSource(const std::string& sourceName);
// One event under the handle's source; a null handle loses the event.
void reportEvent(EventSourceHandle handle, std::uint16_t eventType, std::uint16_t category,
                 std::uint32_t eventID, const std::string& text);
void deregisterEventSource(EventSourceHandle handle);

// One event as reported.
struct ReportedEvent {
    std::string sourceName;
    std::uint16_t eventType = 0;
    std::uint16_t category = 0;
    std::uint32_t eventID = 0;
    std::string text;
};

// Tests collect the events here instead of sending them to the system log; nullptr sends them.
void setEventRecorderForTesting(std::vector<ReportedEvent>* recorder);
// Sources registered and not yet deregistered.
int registeredEventSources();

}  // namespace platform
