/*
 * Supplies languageTexts, a table of numbered texts whose escaped breaks, apostrophes, outer
 * blanks and long runs give a localizer something to convert.
 */
#include "resources/lang/LanguageLibrary.h"

namespace {

// Texts that show each of the localizer's conversions.
constexpr LanguageText Texts[] = {
    {100, "  Hello\\nWorld  "},
    {101, "ends with a break\\n"},
    {102, "\\nstarts with a break"},
    {103, "It's Bob's"},
    {105, " \t  \r\n "},
    {106, "Upper\\Nstays"},
    {107, "\t two\\n\\nlines \r\n"},
    {108, "  \\n  "},
    {109,
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
     "aaaaaaaaaaaaaa'bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
    {122, "Test library"},
};

}  // namespace

// The span copies nothing; it points at Texts, whose static storage lasts for the whole program.
const std::span<const LanguageText> languageTexts(Texts);
