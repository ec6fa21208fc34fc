/*
 * Makes column values for lookup tests and the texts to look up among them. Both results depend on
 * their arguments alone, so test runs repeat exactly.
 */
#include "tests/support/ValueSpreads.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace support {

std::string spreadName(ValueSpread spread) {
    switch (spread) {
        case ValueSpread::AllEqual:
            return "AllEqual";
        case ValueSpread::AllDistinct:
            return "AllDistinct";
        case ValueSpread::ManyEmpty:
            return "ManyEmpty";
        case ValueSpread::MixedCase:
            return "MixedCase";
    }
    return "Unknown";
}

std::vector<std::string> spreadValues(ValueSpread spread, int count) {
    // Thirty-seven identifiers, each written in four cases in turn.
    constexpr const char* Cases[] = {"ga-", "GA-", "Ga-", "gA-"};
    std::vector<std::string> values;
    values.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string distinct = "P-0341-0_GA-" + std::to_string(i);
        switch (spread) {
            case ValueSpread::AllEqual:
                values.push_back("P-0341-0_GA-1");
                break;
            case ValueSpread::AllDistinct:
                values.push_back(distinct);
                break;
            case ValueSpread::ManyEmpty:
                // Rows 0, 5, 10 and so on hold a value of their own; the four rows after each are
                // empty.
                values.push_back(i % 5 == 0 ? distinct : "");
                break;
            case ValueSpread::MixedCase:
                // Rows 0 to 36 give ga-0 to ga-36, row 37 gives GA-0, and row 148 starts again at
                // ga-0.
                values.push_back(Cases[(i / 37) % 4] + std::to_string(i % 37));
                break;
        }
    }
    return values;
}

std::vector<std::string> lookupTexts(const std::vector<std::string>& values) {
    std::set<std::string> texts(values.begin(), values.end());
    // Loops over a copy: in the growing set, "a" would add "a ", which would add another blank,
    // without end.
    for (const std::string& value : std::set<std::string>(texts)) {
        std::string upper = value;
        std::string lower = value;
        // The unsigned char parameter matters, as toupper is undefined for negative char values.
        std::transform(value.begin(), value.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        std::transform(value.begin(), value.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        texts.insert({upper, lower, value + " "});
    }
    // The set drops repeats, so an empty value already present stays single.
    texts.insert({"", "missing"});
    return {texts.begin(), texts.end()};
}

}  // namespace support
