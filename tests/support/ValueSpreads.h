#pragma once

#include <string>
#include <vector>

namespace support {

// How the values of a looked-up column are spread over its rows: the cases a lookup table
// must answer alike, whether every value is shared, none is, most are empty or values differ
// in case alone.
enum class ValueSpread { AllEqual, AllDistinct, ManyEmpty, MixedCase };

inline constexpr ValueSpread AllSpreads[] = {ValueSpread::AllEqual, ValueSpread::AllDistinct,
                                             ValueSpread::ManyEmpty, ValueSpread::MixedCase};

// The name of a spread, for test and benchmark names.
std::string spreadName(ValueSpread spread);

// Names the cases of a test table over spreads.
struct SpreadCaseName {
    template <class Info>
    std::string operator()(const Info& info) const {
        return spreadName(info.param);
    }
};

// count values of that spread, in the order of the rows that hold them.
std::vector<std::string> spreadValues(ValueSpread spread, int count);

// What to look up in a table of those values: each distinct one in its own case and in upper
// and lower case, the empty text, a value with a blank added and one that is missing.
std::vector<std::string> lookupTexts(const std::vector<std::string>& values);

}  // namespace support
