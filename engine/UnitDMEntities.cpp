#include <string>

#include "engine/UnitDM.h"
#include "engine/UnitUtilities.h"

namespace {

// The two-byte UTF-8 forms that the export keeps, as character references: Latin-1's upper half,
// Greek (without the unassigned U+03A2 and the tonos capitals before U+0391) and basic Cyrillic.
bool isKeptPair(unsigned char first, unsigned char second) {
    switch (first) {
        case 0xC2:
            return second >= 0xA0 && second <= 0xBF;
        case 0xC3:
            return second >= 0x80 && second <= 0xBF;
        case 0xCE:
            return (second >= 0x91 && second <= 0xA1) || (second >= 0xA3 && second <= 0xBF);
        case 0xCF:
            return second >= 0x80 && second <= 0xA1;
        case 0xD0:
        case 0xD1:
            return second >= 0x80 && second <= 0xBF;
        default:
            return false;
    }
}

}  // namespace

std::string TDM::UTF8ToHtmlEntities(const std::string& name) {
    try {
        if (name.empty()) return {};
        std::string collected;
        collected.reserve(name.size());
        for (std::size_t i = 0; i < name.size(); ++i) {
            const auto byte = static_cast<unsigned char>(name[i]);
            if (byte == 0) continue;
            if (byte < 0x80) {
                collected += name[i];
                continue;
            }
            // Any other byte above 7F is dropped on its own; the next one is looked at afresh.
            if (i + 1 < name.size()) {
                const auto second = static_cast<unsigned char>(name[i + 1]);
                if (isKeptPair(byte, second)) {
                    const int code = ((byte & 0x1F) << 6) | (second & 0x3F);
                    collected += "&#";
                    collected += std::to_string(code);
                    collected += ';';
                    ++i;
                }
            }
        }
        // A name with nothing convertible at all (Chinese, say) keeps its own bytes.
        if (collected.empty()) return name;
        return TrimControl(collected);
    } catch (...) {
        return {};
    }
}
