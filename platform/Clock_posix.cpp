/*
 * Gives the local date and time from the system clock, unless a static slot holds a replacement
 * function. A fixed time goes through that slot too, as a function returning its own copy.
 */
#include <ctime>
#include <utility>

#include "platform/Clock.h"

namespace platform {
namespace {

std::function<DateTime()>& testClock() {
    static std::function<DateTime()> clock;
    return clock;
}

}  // namespace

void setFixedTime(std::optional<DateTime> fixed) {
    setClockForTesting(fixed ? std::function<DateTime()>([at = *fixed] { return at; }) : nullptr);
}

void setClockForTesting(std::function<DateTime()> clock) {
    testClock() = std::move(clock);
}

DateTime now() {
    if (testClock()) return testClock()();
    std::time_t seconds = std::time(nullptr);
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1.
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace platform
