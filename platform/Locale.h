#pragma once

#include <optional>
#include <string>

namespace platform {

// The user's regional settings, from the process locale; texts are Windows-1252.

// Between day, month and year of a short date ("/" when the locale shows none).
std::string dateSeparator();
// Between hours and minutes of a short time (":" when the locale shows none).
std::string timeSeparator();
// The abbreviated name of month 1 to 12 ("Jan" in English, "gen" in Italian).
std::string shortMonthName(int month);

// The name of the user's locale ("de_DE"): the desktop sorts names and speaks in it.
std::string localeName();

// Tests use a named locale ("it_IT", "de_DE"); nullopt gives the process locale back.
void setLocaleForTesting(std::optional<std::string> name);

}  // namespace platform
