#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ClientDataSet.h"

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
