#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/ClientDataSet.h"
#include "tests/support/ValueSpreads.h"

namespace {

using platform::EDatabaseError;
using platform::TClientDataSet;
using platform::TFieldKind;

// A group table in the archive path's shape, in the case the producers define it.
class ClientDataSetTest : public ::testing::Test {
protected:
    ClientDataSetTest() {
        set.AddFieldDef("IDXML", TFieldKind::String, 255);
        set.AddFieldDef("Ets_name", TFieldKind::WideString, 255);
        set.AddFieldDef("object_subgroups_text", TFieldKind::String, 500);
        set.AddFieldDef("export", TFieldKind::Boolean);
        set.CreateDataSet();
    }

    void add(const std::string& id) {
        set.Insert();
        set.SetFieldAsString("IDXML", id);
        set.Post();
    }

    // The IDXML values from the current row to the end.
    std::vector<std::string> walk() {
        std::vector<std::string> ids;
        for (; !set.Eof(); set.Next()) ids.push_back(set.FieldAsString("IDXML"));
        return ids;
    }

    std::vector<std::string> all() {
        set.First();
        return walk();
    }

    TClientDataSet set;
};

TEST_F(ClientDataSetTest, InsertPlacesTheNewRowBeforeTheCurrentOne) {
    EXPECT_TRUE(set.Eof());
    add("A");
    EXPECT_FALSE(set.Eof());
    EXPECT_EQ(set.FieldAsString("IDXML"), "A");
    add("B");
    EXPECT_EQ(set.FieldAsString("IDXML"), "B");
    add("C");
    // The producers never move the cursor: the last row added is current and first.
    EXPECT_EQ(walk(), (std::vector<std::string>{"C", "B", "A"}));

    ASSERT_TRUE(set.Locate("IDXML", "A"));
    add("X");
    EXPECT_EQ(set.FieldAsString("IDXML"), "X");
    EXPECT_EQ(walk(), (std::vector<std::string>{"X", "A"}));
    EXPECT_EQ(all(), (std::vector<std::string>{"C", "B", "X", "A"}));
    EXPECT_EQ(set.RecordCount(), 4);

    // Past the end there is no current row; the new row goes after the last one.
    add("Z");
    EXPECT_EQ(all(), (std::vector<std::string>{"C", "B", "X", "A", "Z"}));
}

TEST_F(ClientDataSetTest, LocateFindsTheFirstExactMatchInSetOrder) {
    for (const char* id : {"GA-1", "dup", "GA-2", "dup", "GA-3"}) add(id);
    ASSERT_TRUE(set.Locate("IDXML", "dup"));
    set.Edit();
    set.SetFieldAsString("Ets_name", "located");
    set.Post();
    EXPECT_EQ(all(), (std::vector<std::string>{"GA-3", "dup", "GA-2", "dup", "GA-1"}));
    set.First();
    set.Next();
    EXPECT_EQ(set.FieldAsString("Ets_name"), "located");
    set.Next();
    set.Next();
    EXPECT_EQ(set.FieldAsString("Ets_name"), "");

    set.First();
    set.Next();
    set.Next();
    for (const char* missing : {"DUP", "dup ", "du", "GA-"}) {
        EXPECT_FALSE(set.Locate("IDXML", missing)) << missing;
        EXPECT_EQ(set.FieldAsString("IDXML"), "GA-2") << "cursor moved for " << missing;
    }
    EXPECT_TRUE(set.Locate("idxml", "GA-1"));
    EXPECT_EQ(set.FieldAsString("IDXML"), "GA-1");
}

TEST_F(ClientDataSetTest, LocateFollowsChangesOfTheSearchedColumn) {
    for (const char* id : {"a", "b", "c"}) add(id);
    ASSERT_TRUE(set.Locate("IDXML", "c"));  // builds the index
    ASSERT_TRUE(set.Locate("IDXML", "b"));
    set.Edit();
    set.SetFieldAsString("IDXML", "c");
    set.SetFieldAsString("Ets_name", "edited");
    set.Post();
    ASSERT_TRUE(set.Locate("IDXML", "c"));
    EXPECT_EQ(set.FieldAsString("Ets_name"), "") << "the row that was c first is still first";
    set.Next();
    EXPECT_EQ(set.FieldAsString("Ets_name"), "edited");
    EXPECT_FALSE(set.Locate("IDXML", "b"));

    ASSERT_TRUE(set.Locate("IDXML", "a"));
    add("b");  // in the middle: every later row moves one place on
    ASSERT_TRUE(set.Locate("IDXML", "a"));
    set.Next();
    EXPECT_TRUE(set.Eof());
    ASSERT_TRUE(set.Locate("IDXML", "b"));
    set.Next();
    EXPECT_EQ(set.FieldAsString("IDXML"), "a");
}

// One row given value after value: the index, made anew as the values it left pile up,
// still finds the first row of each value and none of the values left.
TEST_F(ClientDataSetTest, LocateFollowsManyChangesOfOneRow) {
    for (const char* id : {"v1", "b", "z"}) add(id);  // set order z, b, v1
    for (int change = 0; change < 50; ++change) {
        const std::string id = "v" + std::to_string(change);
        set.First();
        set.Next();
        set.Edit();
        set.SetFieldAsString("IDXML", id);
        set.SetFieldAsString("Ets_name", "changed");
        set.Post();
        set.First();
        ASSERT_TRUE(set.Locate("IDXML", id)) << id;
        EXPECT_EQ(set.FieldAsString("Ets_name"), "changed") << id;
    }
    for (int change = 0; change < 49; ++change) {
        const std::string id = "v" + std::to_string(change);
        set.First();
        EXPECT_EQ(set.Locate("IDXML", id), id == "v1") << id;
        EXPECT_EQ(set.FieldAsString("Ets_name"), "") << id;
    }
    EXPECT_EQ(all(), (std::vector<std::string>{"z", "v49", "v1"}));
}

// Many front inserts, edits of the searched column and searches, checked against a plain scan.
TEST_F(ClientDataSetTest, LocateAgreesWithAScanOverManyChanges) {
    std::vector<std::string> expected;  // set order
    for (int i = 0; i < 3000; ++i) {
        const std::string id = "G" + std::to_string(i % 700);
        add(id);
        expected.insert(expected.begin(), id);
        if (i % 7 == 0) {
            const std::string target = "G" + std::to_string((i * 31) % 700);
            const auto first = std::find(expected.begin(), expected.end(), target);
            ASSERT_EQ(set.Locate("IDXML", target), first != expected.end()) << target;
            if (first == expected.end()) continue;
            set.Edit();
            set.SetFieldAsString("IDXML", target + "x");
            set.Post();
            *first = target + "x";
            set.First();  // the producers insert at the front again
        }
    }
    EXPECT_EQ(all(), expected);
}

// Locate over tables whose values are spread each way an archive can spread them, checked
// against a walk in set order once the index is made and after edits and inserts it follows.
class ClientDataSetLocateTest : public ClientDataSetTest,
                                public ::testing::WithParamInterface<support::ValueSpread> {
protected:
    static constexpr int Rows = 600;

    ClientDataSetLocateTest() : values(support::spreadValues(GetParam(), Rows)) {
        for (std::size_t i = 0; i < values.size(); ++i) add(values[i], "r" + std::to_string(i));
    }

    void add(const std::string& id, const std::string& serial) {
        set.Insert();
        set.SetFieldAsString("IDXML", id);
        set.SetFieldAsString("Ets_name", serial);
        set.Post();
    }

    // Each lookup text located, and the row found compared with the first one a walk finds;
    // where none holds the text, the cursor stays on the first row.
    void expectLocateAgreesWithAWalk() {
        std::vector<std::pair<std::string, std::string>> rows;  // IDXML and serial, set order
        for (set.First(); !set.Eof(); set.Next())
            rows.emplace_back(set.FieldAsString("IDXML"), set.FieldAsString("Ets_name"));
        for (const std::string& text : support::lookupTexts(values)) {
            const auto first = std::find_if(rows.begin(), rows.end(),
                                            [&](const auto& row) { return row.first == text; });
            set.First();
            ASSERT_EQ(set.Locate("IDXML", text), first != rows.end()) << '"' << text << '"';
            const std::string& expected = first != rows.end() ? first->second : rows[0].second;
            EXPECT_EQ(set.FieldAsString("Ets_name"), expected) << '"' << text << '"';
        }
    }

    // Gives every step-th row in set order the IDXML that valueAt gives for its place.
    template <class ValueAt>
    void editEvery(int step, ValueAt&& valueAt) {
        int place = 0;
        for (set.First(); !set.Eof(); set.Next(), ++place) {
            if (place % step != 0) continue;
            set.Edit();
            set.SetFieldAsString("IDXML", valueAt(place));
            set.Post();
        }
    }

    const std::vector<std::string> values;
};

TEST_P(ClientDataSetLocateTest, FindsTheFirstRowInSetOrder) {
    expectLocateAgreesWithAWalk();

    // Edits of the searched column: every third row takes another value of the table or the
    // empty one, then every sixth, edited already, moves on to a third value.
    editEvery(3, [&](int place) {
        return place % 2 == 0 ? values[(place * 7 + 3) % Rows] : std::string();
    });
    expectLocateAgreesWithAWalk();
    editEvery(6, [&](int place) { return values[(place * 13 + 5) % Rows]; });
    expectLocateAgreesWithAWalk();

    // New rows in front, as the producers add them, and one in the middle.
    set.First();
    for (int i = 0; i < 20; ++i) add(values[(i * 11) % Rows], "front" + std::to_string(i));
    ASSERT_TRUE(set.Locate("IDXML", values[Rows / 2]));
    add(values[0], "middle");
    expectLocateAgreesWithAWalk();
}

INSTANTIATE_TEST_SUITE_P(Spreads, ClientDataSetLocateTest, ::testing::ValuesIn(support::AllSpreads),
                         support::SpreadCaseName());

TEST_F(ClientDataSetTest, ColumnsAreFoundWithoutRegardToCase) {
    set.Insert();
    set.SetFieldAsString("ets_NAME", "Living room");
    set.SetFieldAsBoolean("EXPORT", true);
    set.Post();
    EXPECT_EQ(set.FieldAsString("ETS_NAME"), "Living room");
    EXPECT_TRUE(set.FieldAsBoolean("Export"));
    EXPECT_THROW(set.FieldAsString("LINE_ADDRESS"), EDatabaseError);
    EXPECT_THROW(set.Locate("Line_Address", "1"), EDatabaseError);
}

// A walk reads through column references resolved on the first read; edits that make one
// value longer or shorter leave the values beside it as they were.
TEST_F(ClientDataSetTest, FieldReferencesReadEveryRowOfAWalk) {
    for (const char* id : {"a", "bb", "ccc"}) {
        set.Insert();
        set.SetFieldAsString("object_subgroups_text", std::string("1/0/") + id);
        set.SetFieldAsBoolean("export", true);
        set.SetFieldAsString("IDXML", id);
        set.Post();
    }
    ASSERT_TRUE(set.Locate("IDXML", "bb"));
    set.Edit();
    set.SetFieldAsString("Ets_name", "a much longer name than before");
    set.SetFieldAsString("Ets_name", "short");
    set.SetFieldAsString("object_subgroups_text", "");
    set.Post();

    platform::TFieldRef id("idxml"), name("ETS_NAME"), subgroups("Object_Subgroups_Text"),
        missing("LINE_ADDRESS");
    std::vector<std::string> rows;
    for (set.First(); !set.Eof(); set.Next()) {
        rows.push_back(std::string(set.FieldText(id)) + "|" + std::string(set.FieldText(name)) +
                       "|" + std::string(set.FieldText(subgroups)) + "|" +
                       set.FieldAsString("export"));
    }
    EXPECT_EQ(rows,
              (std::vector<std::string>{"ccc||1/0/ccc|True", "bb|short||True", "a||1/0/a|True"}));
    set.First();
    EXPECT_THROW(set.FieldText(missing), EDatabaseError);
    EXPECT_TRUE(set.Locate("IDXML", "bb"));
}

TEST_F(ClientDataSetTest, TextColumnsCutStoredValuesToTheirWidth) {
    set.Insert();
    set.SetFieldAsString("IDXML", std::string(300, 'i'));
    set.SetFieldAsString("Ets_name", std::string(256, 'n'));
    set.SetFieldAsString("object_subgroups_text", std::string(600, 's'));
    set.Post();
    EXPECT_EQ(set.FieldAsString("IDXML"), std::string(255, 'i'));
    EXPECT_EQ(set.FieldAsString("Ets_name"), std::string(255, 'n'));
    EXPECT_EQ(set.FieldAsString("object_subgroups_text"), std::string(500, 's'));
}

TEST_F(ClientDataSetTest, ValuesReadAsTheKindAskedFor) {
    set.Insert();
    set.Post();
    EXPECT_EQ(set.FieldAsString("IDXML"), "");
    EXPECT_EQ(set.FieldAsString("export"), "");
    EXPECT_FALSE(set.FieldAsBoolean("export"));
    EXPECT_THROW(set.FieldAsInteger("IDXML"), EDatabaseError);

    struct Case {
        const char* text;
        bool number;
        std::int32_t value;
    };
    for (const Case& c :
         {Case{"42", true, 42}, Case{"-7", true, -7}, Case{"0", true, 0}, Case{"1/0/1", false, 0},
          Case{"12 ", false, 0}, Case{"abc", false, 0}, Case{"2147483648", false, 0}}) {
        set.Edit();
        set.SetFieldAsString("IDXML", c.text);
        set.Post();
        if (c.number) {
            EXPECT_EQ(set.FieldAsInteger("IDXML"), c.value) << c.text;
        } else {
            EXPECT_THROW(set.FieldAsInteger("IDXML"), EDatabaseError) << c.text;
        }
    }

    set.Edit();
    set.SetFieldAsBoolean("export", false);
    set.Post();
    EXPECT_FALSE(set.FieldAsBoolean("export"));
    EXPECT_EQ(set.FieldAsString("export"), "False");
    set.Edit();
    set.SetFieldAsString("export", "True");
    set.Post();
    EXPECT_TRUE(set.FieldAsBoolean("export"));
    set.Edit();
    set.SetFieldAsString("IDXML", "maybe");
    set.Post();
    EXPECT_THROW(set.FieldAsBoolean("IDXML"), EDatabaseError);
}

TEST_F(ClientDataSetTest, MisuseRaises) {
    EXPECT_THROW(set.FieldAsString("IDXML"), EDatabaseError) << "no current row";
    EXPECT_THROW(set.Edit(), EDatabaseError);
    EXPECT_THROW(set.Post(), EDatabaseError);
    EXPECT_THROW(set.SetFieldAsString("IDXML", "x"), EDatabaseError);

    TClientDataSet undefined;
    EXPECT_THROW(undefined.CreateDataSet(), EDatabaseError);
    EXPECT_TRUE(undefined.Eof());
    EXPECT_THROW(undefined.Insert(), EDatabaseError);

    TClientDataSet twice;
    twice.AddFieldDef("IDXML", TFieldKind::String, 255);
    twice.AddFieldDef("IdXml", TFieldKind::String, 255);
    EXPECT_THROW(twice.CreateDataSet(), EDatabaseError);
}

}  // namespace
