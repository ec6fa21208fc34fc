/*
 * Reports events to syslog under the name of a registered source. A handle is a heap object
 * holding that name, created by registration and deleted by deregistration, after which it must
 * not be used. While a recorder is set, events go there instead.
 */
#include <syslog.h>

#include "platform/EventLog.h"

namespace platform {
namespace {

struct EventSource {
    std::string ident;
};

std::vector<ReportedEvent>*& recorder() {
    static std::vector<ReportedEvent>* events = nullptr;
    return events;
}

int& openSources() {
    static int count = 0;
    return count;
}

int priorityOf(std::uint16_t eventType) {
    switch (eventType) {
        case 2:
            return LOG_WARNING;
        case 4:
            return LOG_INFO;
        case 8:
            return LOG_NOTICE;
        case 16:
            return LOG_WARNING;
        default:
            return LOG_ERR;
    }
}

}  // namespace

EventSourceHandle registerEventSource(const std::string& sourceName) {
    ++openSources();
    return new EventSource{sourceName};
}

void reportEvent(EventSourceHandle handle, std::uint16_t eventType, std::uint16_t category,
                 std::uint32_t eventID, const std::string& text) {
    if (handle == nullptr) return;
    const auto* source = static_cast<const EventSource*>(handle);
    if (recorder() != nullptr) {
        recorder()->push_back(ReportedEvent{source->ident, eventType, category, eventID, text});
        return;
    }
    // openlog may keep the name's pointer without copying it, so the log is closed again while the
    // source still exists.
    openlog(source->ident.c_str(), LOG_PID, LOG_USER);
    // Passing the text as an argument keeps a percent sign in it from being read as a format.
    syslog(priorityOf(eventType), "%s", text.c_str());
    closelog();
}

void deregisterEventSource(EventSourceHandle handle) {
    if (handle == nullptr) return;
    --openSources();
    delete static_cast<EventSource*>(handle);
}

// The vector stays the caller's and must outlive its use here.
void setEventRecorderForTesting(std::vector<ReportedEvent>* events) {
    recorder() = events;
}

int registeredEventSources() {
    return openSources();
}

}  // namespace platform
