#include <ctime>

#include "platform/Clock.h"

namespace platform {
namespace {

std::optional<DateTime>& fixedTime() {
    static std::optional<DateTime> fixed;
    return fixed;
}

}  // namespace

void setFixedTime(std::optional<DateTime> fixed) {
    fixedTime() = fixed;
}

DateTime now() {
    if (fixedTime()) return *fixedTime();
    std::time_t seconds = std::time(nullptr);
    std::tm local{};
    localtime_r(&seconds, &local);
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace platform
