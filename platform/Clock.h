#pragma once

#include <functional>
#include <optional>

namespace platform {

// Local date and time, as the program reads them from the clock.
struct DateTime {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;
    int hour = 0;  // 0 to 23
    int minute = 0;
    int second = 0;
};

DateTime now();

// Tests fix the clock; std::nullopt gives the real clock back.
void setFixedTime(std::optional<DateTime> fixed);
// Tests that act at the moment the program reads the clock give the reading here; nullptr gives
// the real clock back.
void setClockForTesting(std::function<DateTime()> clock);

}  // namespace platform
