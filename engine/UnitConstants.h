#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Source kinds, the values of TDM::DBKind.
inline constexpr std::uint8_t DBKindWatcom = 0;
inline constexpr std::uint8_t DBKindSybase8 = 1;
inline constexpr std::uint8_t DBKindUnknown = 2;
inline constexpr std::uint8_t DBKindOpenError = 3;
inline constexpr std::uint8_t DBKindKnxProj = 4;

inline constexpr std::string_view WatcomBanner = "WATCOM International Corp.";
inline constexpr std::string_view SybaseBanner = "Sybase Inc., Copyright (c)2000 8.0";
// A further line is read while at most this many have been read: 101 lines at most.
inline constexpr int MaxBannerLines = 100;

inline constexpr int DBTypeMySQL = 0;
inline constexpr int DBTypeSQLite = 1;
inline constexpr std::string_view ExportExtMySQL = "kvra";
inline constexpr std::string_view ExportExtSQLite = "kvraL";

inline constexpr std::array<std::string_view, 4> LanguageCodes = {"ITA", "DEU", "ENG", "FRA"};

// The settings key under the current user's settings root.
inline constexpr std::string_view SettingsKey = "\\Software\\Melvarin\\Settings\\";
