#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/UnitApplicationFile.h"
#include "platform/NativeXml.h"
#include "tests/support/TempDir.h"

namespace {

using platform::TXmlNode;

// What was taken out must be what the document's own search in document order finds: the
// first element of the name (any case) below the root with that Id (attribute name and value in
// any case), nested or not, with elements lacking an Id passed over.
TEST(UnitApplicationFileTest, LookupsAgreeWithTheSearchInDocumentOrder) {
    support::TempDir folder;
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

    for (const char* id : {"root", "", "O-1_R-1", "o-1_R-1", "O-2_R-1", "O-3_R-1", "O-9_R-1"}) {
        const TXmlNode plain = root.NodeByAttributeValue("ComObjectRef", "Id", id);
        const TApplicationFile::ObjectRef* found = file.FindObjectRef(id);
        ASSERT_EQ(found != nullptr, static_cast<bool>(plain)) << id;
        if (!found) continue;
        EXPECT_EQ(found->ObjectSize, plain.ReadAttributeString("ObjectSize")) << id;
        EXPECT_EQ(found->ReadFlag, plain.ReadAttributeString("ReadFlag")) << id;
        EXPECT_EQ(found->WriteFlag, plain.ReadAttributeString("WriteFlag")) << id;
    }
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
    EXPECT_EQ(file.FindObject("o-1")->Name, "A & B");
}

}  // namespace
