/*
 * Checks TLocalizer from the raw text of a language library up to a language switch made through
 * dm(). SetLanguage() points the localizer at a library, and GetString() converts that library's
 * text, giving an empty string where there is none. The shipped libraries are then held to rules
 * their callers depend on, such as placeholders and filter parts. The last fixture covers the
 * switch itself, where the localizer, the stored code and the message box must agree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/UnitConstants.h"
#include "engine/UnitDM.h"
#include "engine/UnitLocalizer.h"
#include "engine/UnitUtilities.h"
#include "platform/Registry.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LanguageLibraries.h"

namespace {

struct Conversion {
    int id;
    std::string text;
};

// The test library langTST.dll holds texts made to show each conversion.
class UnitLocalizerConversionTest : public support::EngineFixture,
                                    public ::testing::WithParamInterface<Conversion> {
protected:
    UnitLocalizerConversionTest() {
        // The library has to be in the program folder before the localizer is pointed at it.
        support::linkLanguageLibrary("TST", programFolder.path());
        localizer.SetLanguage("TST");
    }
    TLocalizer localizer;
};

TEST_P(UnitLocalizerConversionTest, ConvertsTheLoadedText) {
    EXPECT_EQ(localizer.GetString(GetParam().id), GetParam().text);
}

// Apostrophes come back doubled, also at the very end of text 109, which grows to 256 characters.
// Texts 101 and 102 have no line break at their edges, while 105 keeps its blanks. Text 104 and
// the ID -1 both give an empty string, just like the empty text 108.
INSTANTIATE_TEST_SUITE_P(
    Texts, UnitLocalizerConversionTest,
    ::testing::Values(Conversion{100, "Hello\r\nWorld"}, Conversion{101, "ends with a break"},
                      Conversion{102, "starts with a break"}, Conversion{103, "It''s Bob''s"},
                      Conversion{105, " \t  \r\n "}, Conversion{106, "Upper\\Nstays"},
                      Conversion{107, "two\r\n\r\nlines"}, Conversion{108, ""},
                      Conversion{109, std::string(254, 'a') + "''"}, Conversion{104, ""},
                      Conversion{-1, ""}));

using UnitLocalizerTest = support::EngineFixture;

TEST_F(UnitLocalizerTest, StartsWithEnglishAndPointsAtTheCodesLibrary) {
    TLocalizer localizer;
    EXPECT_EQ(localizer.LibraryFileName, "LangENG.dll");
    EXPECT_TRUE(localizer.LibraryAvailable());
    EXPECT_EQ(localizer.GetString(119), "Version");
    EXPECT_TRUE(localizer.SetLanguage("ITA"));
    EXPECT_EQ(localizer.LibraryFileName, "langITA.dll");
    EXPECT_EQ(localizer.GetString(121), "Lingua");
    // An unknown code is not replaced by English: the localizer loses its texts, and 119,
    // "Version" a moment ago, becomes empty.
    localizer.SetLanguage("XYZ");
    EXPECT_FALSE(localizer.LibraryAvailable());
    EXPECT_EQ(localizer.GetString(119), "");
}

// Every text of every library: present where used, absent where not, in the agreed shapes.
TEST_F(UnitLocalizerTest, EveryLanguageHoldsItsTexts) {
    for (const std::string_view code : LanguageCodes) {
        TLocalizer localizer;
        localizer.SetLanguage(std::string(code));
        ASSERT_TRUE(localizer.LibraryAvailable()) << code;
        for (int id = 100; id <= 123; ++id) {
            const std::string text = localizer.GetString(id);
            // These two IDs must stay without text in every language; a text added there fails the
            // test.
            if (id == 104 || id == 120) {
                EXPECT_EQ(text, "") << code << " " << id;
                continue;
            }
            EXPECT_NE(text, "") << code << " " << id;
            // GetString() doubles a plain apostrophe, so a library text containing one would reach
            // the user with two. Texts have to use the typographic one instead.
            EXPECT_EQ(text.find("''"), std::string::npos) << code << " " << id;
        }
        const std::string question = localizer.GetString(112);
        EXPECT_NE(question.find("%s"), std::string::npos) << code;
        // Equal first and last positions mean a single "%s". The same comparison for '%' below
        // rules out any other placeholder, which a formatting call would have no argument for.
        EXPECT_EQ(question.find("%s"), question.rfind("%s")) << code;
        EXPECT_NE(question.find("\r\n"), std::string::npos) << code;
        EXPECT_EQ(question.find('%'), question.rfind('%')) << code;
        TArrayOfString filter;
        SplitString(localizer.GetString(105), '|', filter);
        // The filter consists of label and pattern pairs separated by '|', so two pairs make four
        // parts with the patterns at 1 and 3.
        ASSERT_EQ(filter.size(), 4u) << code;
        EXPECT_NE(filter[1].find("*.db"), std::string::npos) << code;
        EXPECT_EQ(filter[3], "*.knxproj") << code;
    }
}

TEST_F(UnitLocalizerTest, TextsAreWindows1252) {
    TLocalizer localizer;
    localizer.SetLanguage("DEU");
    // The literal is split because "f" is a hex digit: written together, the escape would read on
    // as \xF6ff.
    EXPECT_EQ(localizer.GetString(100),
              "ETS-Projekt \xF6"
              "ffnen");
    localizer.SetLanguage("FRA");
    // 92 is the typographic apostrophe in Windows-1252, so it is not doubled.
    EXPECT_EQ(localizer.GetString(111), "Impossible d\x92ouvrir le projet ETS.");
}

class TDMSetLanguageTest : public support::EngineFixture {
protected:
    // The base fixture has already made the first start by now, so its write of LastLang is not
    // recorded and the counts below cover the switches alone.
    TDMSetLanguageTest() { platform::setRegistryWriteRecorderForTesting(&writes); }
    ~TDMSetLanguageTest() override { platform::setRegistryWriteRecorderForTesting(nullptr); }
    std::vector<platform::RegistryWrite> writes;
};

TEST_F(TDMSetLanguageTest, SwitchStoresTheCode) {
    ASSERT_EQ(dm().LanguageCode, "ENG");
    EXPECT_TRUE(dm().SetLanguage("DEU"));
    EXPECT_EQ(dm().LanguageCode, "DEU");
    EXPECT_EQ(dm().Localizer->LibraryFileName, "langDEU.dll");
    EXPECT_EQ(dm().Localizer->GetString(121), "Sprache");
    EXPECT_EQ(storedSetting("LastLang"), "DEU");
    EXPECT_TRUE(messageBoxes.empty());
    // The current language once more rewrites the same code.
    EXPECT_TRUE(dm().SetLanguage("DEU"));
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1].name, "LastLang");
    EXPECT_EQ(writes[1].value, "DEU");
}

TEST_F(TDMSetLanguageTest, FailedSwitchKeepsThePreviousLanguageAndSaysSo) {
    ASSERT_TRUE(dm().SetLanguage("ITA"));
    // Drops the write made by the successful switch, so the failed one can be shown to store
    // nothing.
    writes.clear();
    EXPECT_FALSE(dm().SetLanguage("ESP"));
    EXPECT_EQ(dm().LanguageCode, "ITA");
    EXPECT_EQ(dm().Localizer->LibraryFileName, "langITA.dll");
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(storedSetting("LastLang"), "ITA");
    ASSERT_EQ(messageBoxes.size(), 1u);
    // A separate localizer supplies the expected text, which shows that the failure is reported in
    // the language still in use, not in the one asked for.
    TLocalizer italian;
    italian.SetLanguage("ITA");
    EXPECT_EQ(messageBoxes[0].text, italian.GetString(122));
    EXPECT_NE(messageBoxes[0].text, "");
    EXPECT_EQ(messageBoxes[0].caption, "Melvarin");
    EXPECT_EQ(messageBoxes[0].buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(messageBoxes[0].icon, platform::MessageIcon::None);
}

TEST_F(TDMSetLanguageTest, StoredCodeWithoutLibraryGivesEmptyTextsAndAnEmptyBox) {
    WriteRegistryString(std::string(SettingsKey), "LastLang", "XYZ", TRootKey::HKEY_CURRENT_USER,
                        true);
    // A start accepts the stored code without checking for its library; LanguageCode keeps "XYZ"
    // and no box appears.
    recreateDM();
    EXPECT_EQ(dm().LanguageCode, "XYZ");
    EXPECT_EQ(dm().Localizer->LibraryFileName, "langXYZ.dll");
    EXPECT_EQ(dm().Localizer->GetString(100), "");
    EXPECT_FALSE(dm().SetLanguage("QQQ"));
    ASSERT_EQ(messageBoxes.size(), 1u);
    // The box takes its text from the current language, which has none here, so it is shown empty.
    // Switching to an existing language afterwards must still work.
    EXPECT_EQ(messageBoxes[0].text, "");
    EXPECT_TRUE(dm().SetLanguage("ENG"));
    EXPECT_EQ(dm().Localizer->GetString(119), "Version");
}

}  // namespace
