/*
 * Checks that the object tables a TApplicationFile builds from a parsed document answer lookups
 * just as a search in document order would. Each test writes XML to a temporary folder, loads it
 * through TNativeXml and builds the file object from the root node. The first test takes a small
 * document full of odd cases and uses NodeByAttributeValue as its reference; the parameterized one
 * takes 600 generated values per spread and finds the expected element with its own loop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/UnitApplicationFile.h"
#include "platform/NativeXml.h"
#include "platform/TextCase.h"
#include "tests/support/TempDir.h"
#include "tests/support/ValueSpreads.h"

namespace {

using platform::TXmlNode;

// What was taken out must be what the document's own search in document order finds: the
// first element of the name (any case) below the root with that Id (attribute name and value in
// any case), nested or not, with elements lacking an Id passed over.
TEST(UnitApplicationFileTest, LookupsAgreeWithTheSearchInDocumentOrder) {
    support::TempDir folder;
    // The root bears the searched name itself, and inside are an element without an Id, one with
    // an empty Id, nested ones, Ids and names differing only in case, and a name that merely
    // begins with ComObjectRef. The eleven characters of the second Id on O-3_R-1 are cut out
    // before parsing.
    const std::string xml =
        "<ComObjectRef Id=\"root\" ObjectSize=\"root itself\">"
        "<Static><ComObjectRefs>"
        "<ComObjectRef ObjectSize=\"no id\"/>"
        "<ComObjectRef Id=\"\" ObjectSize=\"empty id\"/>"
        "<comobjectref ID=\"O-1_R-1\" ObjectSize=\"1 Bit\" readflag=\"Enabled\">"
        "<ComObjectRef Id=\"o-1_r-1\" ObjectSize=\"inner\"/>"
        "<ComObjectRef Id=\"O-2_R-1\" ObjectSize=\"nested first\"/></comobjectref>"
        "<ComObjectRef Id=\"O-2_R-1\" ObjectSize=\"later\" WriteFlag=\"Disabled\"/>"
        "<ComObjectRefX Id=\"O-3_R-1\" ObjectSize=\"other name\"/>"
        "<ComObjectRef Id=\"O-3_R-1\" Id=\"twice\" ObjectSize=\"first of two\"/>"
        "</ComObjectRefs><ComObjectTable>"
        "<ComObject Id=\"O-1\" Number=\"1\" Name=\"A &amp; B\" FunctionText=\"F\" "
        "Priority=\"Low\" ReadFlag=\"R\" WriteFlag=\"W\" ObjectSize=\"S\"/>"
        "<COMOBJECT id=\"o-1\" Number=\"2\"/>"
        "<ComObject Id=\"O-4\"><ComObject Id=\"O-5\" Name=\"inside\"/></ComObject>"
        "</ComObjectTable></Static></ComObjectRef>";
    support::writeFile(folder.file("app.xml"), xml);
    platform::TNativeXml document;
    // pugixml refuses a doubled attribute; the plain search would meet the first one anyway.
    support::writeFile(folder.file("app.xml"),
                       std::string(xml).replace(xml.find(" Id=\"twice\""), 11, ""));
    document.LoadFromFile(folder.file("app.xml"));
    const TXmlNode root = document.Root();
    const TApplicationFile file(root);

    // The list mixes Ids that exist, one spelled in another case and O-9_R-1, which no element
    // has; for that one both searches must come back empty.
    for (const char* id : {"root", "", "O-1_R-1", "o-1_R-1", "O-2_R-1", "O-3_R-1", "O-9_R-1"}) {
        const TXmlNode plain = root.NodeByAttributeValue("ComObjectRef", "Id", id);
        const TApplicationFile::ObjectRef* found = file.FindObjectRef(id);
        ASSERT_EQ(found != nullptr, static_cast<bool>(plain)) << id;
        if (!found) continue;
        EXPECT_EQ(found->ObjectSize, plain.ReadAttributeString("ObjectSize")) << id;
        EXPECT_EQ(found->ReadFlag, plain.ReadAttributeString("ReadFlag")) << id;
        EXPECT_EQ(found->WriteFlag, plain.ReadAttributeString("WriteFlag")) << id;
    }
    // Fixed values, so that two searches wrong in the same way cannot pass: O-2_R-1 must give the
    // nested element, which starts before the later sibling.
    EXPECT_EQ(file.FindObjectRef("o-1_r-1")->ObjectSize, "1 Bit");
    EXPECT_EQ(file.FindObjectRef("O-2_R-1")->ObjectSize, "nested first");
    EXPECT_EQ(file.FindObjectRef("")->ObjectSize, "empty id");

    for (const char* id : {"O-1", "o-1", "O-4", "O-5", "O-6"}) {
        const TXmlNode plain = root.NodeByAttributeValue("ComObject", "Id", id);
        const TApplicationFile::Object* found = file.FindObject(id);
        ASSERT_EQ(found != nullptr, static_cast<bool>(plain)) << id;
        if (!found) continue;
        const std::vector<std::pair<const std::string*, const char*>> values = {
            {&found->Number, "Number"},
            {&found->Name, "Name"},
            {&found->FunctionText, "FunctionText"},
            {&found->Priority, "Priority"},
            {&found->ReadFlag, "ReadFlag"},
            {&found->WriteFlag, "WriteFlag"},
            {&found->ObjectSize, "ObjectSize"}};
        for (const auto& [value, attribute] : values)
            EXPECT_EQ(*value, plain.ReadAttributeString(attribute)) << id << " " << attribute;
    }
    // The second object, with id o-1, has no Name, so this text shows that the first one won and
    // that the entity was decoded.
    EXPECT_EQ(file.FindObject("o-1")->Name, "A & B");
}

// Ids spread each way an application file can spread them, every seventh element without
// one: each lookup gives the element that a plain search in document order finds first.
class UnitApplicationFileSpreadTest : public ::testing::TestWithParam<support::ValueSpread> {};

TEST_P(UnitApplicationFileSpreadTest, LookupsAgreeWithAPlainSearchInDocumentOrder) {
    constexpr int Count = 600;
    const std::vector<std::string> ids = support::spreadValues(GetParam(), Count);
    // Leaves out 3, 10, 17 and so on, so an element's place among those with an Id differs from
    // its index.
    const auto hasId = [](int i) { return i % 7 != 3; };
    // Ids go into the XML unescaped, so a spread must not yield quotes, ampersands or less-than
    // signs.
    const auto idOf = [&](int i) { return hasId(i) ? " Id=\"" + ids[i] + "\"" : std::string(); };
    std::string xml = "<ApplicationProgram><ComObjectTable>";
    // The objects in the reverse order of the references, so that the two tables differ.
    for (int i = Count - 1; i >= 0; --i)
        xml += "<ComObject" + idOf(i) + " Number=\"o" + std::to_string(i) + "\"/>";
    xml += "</ComObjectTable><ComObjectRefs>";
    for (int i = 0; i < Count; ++i)
        xml += "<ComObjectRef" + idOf(i) + " ObjectSize=\"r" + std::to_string(i) + "\"/>";
    xml += "</ComObjectRefs></ApplicationProgram>";
    support::TempDir folder;
    support::writeFile(folder.file("app.xml"), xml);
    platform::TNativeXml document;
    document.LoadFromFile(folder.file("app.xml"));
    const TApplicationFile file(document.Root());

    for (const std::string& text : support::lookupTexts(ids)) {
        const auto holds = [&](int i) {
            return hasId(i) && platform::equalWithoutCase(ids[i], text);
        };
        int firstRef = 0;
        while (firstRef < Count && !holds(firstRef)) ++firstRef;
        // Objects were written from 599 down to 0, so the first in the document is the highest
        // matching index. If ids 5 and 9 matched the text, the reference would be r5 and the
        // object o9.
        int firstObject = Count - 1;
        while (firstObject >= 0 && !holds(firstObject)) --firstObject;

        const TApplicationFile::ObjectRef* ref = file.FindObjectRef(text);
        const TApplicationFile::Object* object = file.FindObject(text);
        // A null result becomes none, which no generated value equals, so a missing hit and a
        // wrong hit both show up.
        EXPECT_EQ(ref ? ref->ObjectSize : "none",
                  firstRef < Count ? "r" + std::to_string(firstRef) : "none")
            << '"' << text << '"';
        EXPECT_EQ(object ? object->Number : "none",
                  firstObject >= 0 ? "o" + std::to_string(firstObject) : "none")
            << '"' << text << '"';
    }
}

INSTANTIATE_TEST_SUITE_P(Spreads, UnitApplicationFileSpreadTest,
                         ::testing::ValuesIn(support::AllSpreads), support::SpreadCaseName());

}  // namespace
