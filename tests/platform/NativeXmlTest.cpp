/*
 * Checks an XML reader by writing documents to a temporary file, loading them into TNativeXml and
 * reading them through the TXmlNode handles that start at Root. The tests cover encodings,
 * children by index, attributes as text and numbers, searches by name and lookups by attribute
 * value. Element and attribute names are matched without regard to case. What is not found comes
 * back as an empty handle, which tests false and can itself be asked again, so calls can be
 * chained without a check in between. The document is shared by the loads of one test, and a new
 * root is taken after each load.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/NativeXml.h"
#include "tests/support/TempDir.h"

namespace {

using platform::TNativeXml;
using platform::TXmlNode;

class NativeXmlTest : public ::testing::Test {
protected:
    // Loads bytes written to a file of the test's folder.
    TXmlNode load(const std::string& bytes) {
        // The same file and document serve again when a test loads twice, so the later load
        // replaces the earlier one.
        const std::string path = folder.file("doc.xml");
        support::writeFile(path, bytes);
        document.LoadFromFile(path);
        return document.Root();
    }

    // A node without the attribute adds an empty string, so the result has one entry per node.
    static std::vector<std::string> ids(const std::vector<TXmlNode>& nodes) {
        std::vector<std::string> result;
        for (const TXmlNode& node : nodes) result.push_back(node.ReadAttributeString("id"));
        return result;
    }

    support::TempDir folder;
    TNativeXml document;
};

TEST_F(NativeXmlTest, RootIsTheFirstTopLevelElementAfterBomDeclarationAndComments) {
    const TXmlNode root = load(
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- made by ETS -->\r\n"
        "<?pi data?><KnX CreatedBy=\"ETS5\"><Project /></KnX>\r\n");
    ASSERT_TRUE(root);
    EXPECT_EQ(root.Name(), "KnX");
    // Name() gives the spelling of the file, while attributes are found in any case.
    EXPECT_EQ(root.ReadAttributeString("createdby"), "ETS5");
}

TEST_F(NativeXmlTest, ChildrenAreTheElementChildrenOnly) {
    // Text, CDATA, comments and processing instructions stand between the two elements, yet
    // Receive must have index 1. Inner is a grandchild and does not count.
    const TXmlNode root = load(
        "<r><Connectors>\r\n\r\n  <Send id=\"a\"/>\r\n  <!-- note -->\r\n  <?pi x?>text"
        "<![CDATA[data]]><Receive "
        "id=\"b\"><Inner/></Receive>\r\n</Connectors><Empty>\r\n</Empty></r>");
    const TXmlNode links = root.FindNode("connectors");
    ASSERT_EQ(links.NodeCount(), 2);
    EXPECT_EQ(links.Nodes(0).Name(), "Send");
    EXPECT_EQ(links.Nodes(1).ReadAttributeString("id"), "b");
    // An index past either end gives an empty handle instead of failing.
    EXPECT_FALSE(links.Nodes(2));
    EXPECT_FALSE(links.Nodes(-1));
    // Empty holds just a line break, which is text and not a child.
    EXPECT_EQ(root.FindNode("Empty").NodeCount(), 0);
    EXPECT_FALSE(root.FindNode("Empty").Nodes(0));
    EXPECT_EQ(TXmlNode().NodeCount(), 0);
}

// Walks by index remember where they stand; any order of asking, over more elements than are
// remembered at once, must still give each element's children in document order.
TEST_F(NativeXmlTest, ChildByIndexGivesTheSameChildInAnyOrderOfWalks) {
    // Parent p gets 3 + p children, so the seven parents have 3 to 9. A child is labelled with
    // both indexes, such as 2.4, and is followed by a comment and text that a walk must step over.
    std::string xml = "<r>";
    for (int p = 0; p < 7; ++p) {
        xml += "<p>";
        for (int c = 0; c < 3 + p; ++c)
            xml += "<c n=\"" + std::to_string(p) + "." + std::to_string(c) + "\"/><!-- x -->t";
        xml += "</p>";
    }
    xml += "</r>";
    const TXmlNode root = load(xml);
    const auto expected = [](int p, int c) { return std::to_string(p) + "." + std::to_string(c); };
    // Interleaved forward walks of all parents, then backward and jumping ones.
    for (int c = 0; c < 10; ++c) {
        for (int p = 0; p < root.NodeCount(); ++p) {
            const TXmlNode parent = root.Nodes(p);
            if (c < parent.NodeCount()) {
                EXPECT_EQ(parent.Nodes(c).ReadAttributeString("n"), expected(p, c));
            } else {
                EXPECT_FALSE(parent.Nodes(c));
            }
        }
    }
    const TXmlNode last = root.Nodes(6);
    // The order repeats an index, goes back to the start and jumps both ways, so a remembered
    // position cannot simply be moved forward.
    for (int c : {8, 3, 3, 0, 5, 4, 8, 1}) {
        EXPECT_EQ(last.Nodes(c).ReadAttributeString("n"), expected(6, c)) << c;
    }
    // A question past the end must not spoil the remembered position for the next one.
    EXPECT_FALSE(last.Nodes(9));
    EXPECT_EQ(last.Nodes(2).ReadAttributeString("n"), "6.2");
    EXPECT_EQ(root.NodeCount(), 7);
}

TEST_F(NativeXmlTest, SeveralAttributesInOnePassReadAsEachAlone) {
    // ID and id are different names to XML, so the document is valid, but they are equal to a
    // search without case; the first one counts.
    const TXmlNode root =
        load("<r><e ID=\"first\" Name=\"n &amp; m\" id=\"second\" Empty=\"\" name=\"later\"/></r>");
    const TXmlNode element = root.Nodes(0);
    // Id and id ask for the same attribute, and both places must be filled from it.
    const std::string_view names[] = {"Id", "NAME", "empty", "Missing", "id"};
    // The old texts show that each value is overwritten, also for an attribute that is missing.
    std::string values[std::size(names)] = {"stale", "stale", "stale", "stale", "stale"};
    const unsigned present = element.ReadAttributeStrings(names, values);
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(values[i], element.ReadAttributeString(std::string(names[i]))) << names[i];
    }
    EXPECT_EQ(values[0], "first");
    // Bit i belongs to name i. Empty has its bit although its value is an empty string, and just
    // Missing, bit 3, is clear; the result is the way to tell the two apart.
    EXPECT_EQ(present, 0b10111u);
    // An empty node has no attributes, but the values are still cleared.
    EXPECT_EQ(TXmlNode().ReadAttributeStrings(names, values), 0u);
    EXPECT_EQ(values[0], "");
}

// Past the 32 bits of the result the names are read all the same, each from its first
// attribute; only the first 32 have a bit.
TEST_F(NativeXmlTest, SeveralAttributesReadPastTheBitsOfTheResult) {
    constexpr int Count = 40;
    std::string element = "<r><e";
    // Only even numbers get an attribute, so half of the names asked for are missing.
    for (int i = 0; i < Count; i += 2)
        element += " a" + std::to_string(i) + "=\"v" + std::to_string(i) + "\"";
    // A second spelling of a34 comes last and must not replace v34.
    element += " A34=\"second\"/></r>";
    const TXmlNode node = load(element).Nodes(0);
    std::vector<std::string> names;
    // The names run backward, so values[i] belongs to number 39 - i: values[5] to A34, values[38]
    // to the missing A1 and values[39] to A0.
    for (int i = Count - 1; i >= 0; --i) names.push_back("A" + std::to_string(i));
    const std::vector<std::string_view> views(names.begin(), names.end());
    std::vector<std::string> values(names.size(), "stale");
    const unsigned present = node.ReadAttributeStrings(views, values);
    unsigned expected = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(values[i], node.ReadAttributeString(names[i])) << names[i];
        // The limit also keeps the shift valid, as shifting a 32-bit value by 32 or more is
        // undefined. A non-empty value can stand for presence here because no attribute in this
        // document is empty.
        if (i < 32 && !values[i].empty()) expected |= 1u << i;
    }
    EXPECT_EQ(values[5], "v34") << "the first of two spellings";
    EXPECT_EQ(values[39], "v0");
    EXPECT_EQ(values[38], "");
    EXPECT_EQ(present, expected);
}

TEST_F(NativeXmlTest, FindNodeSearchesDepthFirstBelowTheNode) {
    const TXmlNode root = load(
        "<x id=\"root\"><a id=\"a\"><b><X id=\"deep\"/></b></a><x id=\"second\"><x "
        "id=\"third\"/></x></x>");
    // The search goes down into a before it reaches the next child of the root, so deep comes
    // before second although it lies lower. The root has the name too but is not a candidate.
    EXPECT_EQ(root.FindNode("x").ReadAttributeString("id"), "deep");
    EXPECT_EQ(root.FindNode("X").ReadAttributeString("id"), "deep");
    const TXmlNode second = root.Nodes(1);
    EXPECT_EQ(second.FindNode("x").ReadAttributeString("id"), "third");  // itself not tested
    EXPECT_FALSE(root.FindNode("a").FindNode("a"));
    EXPECT_FALSE(root.FindNode("missing"));
    EXPECT_FALSE(TXmlNode().FindNode("x"));
}

TEST_F(NativeXmlTest, FindNodesListsOuterBeforeInnerInDocumentOrder) {
    const TXmlNode root = load(
        "<r><Line id=\"1\"><Line id=\"2\"/><d><LINE id=\"3\"/></d></Line><Line id=\"4\"/></r>");
    // The list starts with a node in it to show that a search replaces the content and does not
    // append.
    std::vector<TXmlNode> list = {root};
    root.FindNodes("line", list);
    EXPECT_EQ(ids(list), (std::vector<std::string>{"1", "2", "3", "4"}));
    // The same list is used again, now for the subtree of d alone.
    root.FindNode("d").FindNodes("Line", list);
    EXPECT_EQ(ids(list), (std::vector<std::string>{"3"}));
    root.FindNodes("missing", list);
    EXPECT_TRUE(list.empty());
}

// One walk for several names lists what a walk per name lists, nested elements and names
// that begin alike included.
TEST_F(NativeXmlTest, FindNodesForSeveralNamesListsWhatOneWalkPerNameLists) {
    // ComObjectRefs begins like both names but equals neither, so id 6 may appear in no list.
    // Elements nested in a match are still searched, as 2 and 3 are inside 1.
    const TXmlNode root = load(
        "<r><ComObjectRef id=\"1\"><comobject id=\"2\"/><ComObjectRef id=\"3\"/></ComObjectRef>"
        "<x><COMOBJECT id=\"4\"><ComObject id=\"5\"/></COMOBJECT></x><ComObjectRefs id=\"6\"/>"
        "</r>");
    const std::string_view names[] = {"ComObjectRef", "ComObject", "missing"};
    // One list per name, at the same index; the root in them must be gone after the search.
    std::vector<TXmlNode> lists[3] = {{root}, {root}, {root}};
    root.FindNode("x").FindNodes(names, lists);
    EXPECT_EQ(ids(lists[1]), (std::vector<std::string>{"4", "5"}));
    root.FindNodes(names, lists);
    for (std::size_t i = 0; i < std::size(names); ++i) {
        std::vector<TXmlNode> alone;
        root.FindNodes(std::string(names[i]), alone);
        EXPECT_EQ(ids(lists[i]), ids(alone)) << names[i];
    }
    EXPECT_EQ(ids(lists[0]), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(ids(lists[1]), (std::vector<std::string>{"2", "4", "5"}));
    EXPECT_TRUE(lists[2].empty());
    // An empty node still clears what the previous search left.
    TXmlNode().FindNodes(names, lists);
    EXPECT_TRUE(lists[0].empty());
}

TEST_F(NativeXmlTest, NodeByAttributeValueFindsTheFirstMatchIgnoringCase) {
    const TXmlNode root = load(
        "<r><Project Id=\"p-1\" n=\"1\"/><PROJECT ID=\"P-1\" n=\"2\"/><Project n=\"no id\"/>"
        "<Project Id=\"\" n=\"empty\"/><group><Project id=\"P-2\" n=\"3\"/></group></r>");
    // The value is compared without case as well, so p-1 answers P-1 and, being first in the
    // document, wins over the exact spelling in the second project.
    EXPECT_EQ(root.NodeByAttributeValue("project", "id", "P-1").ReadAttributeString("n"), "1");
    EXPECT_EQ(root.NodeByAttributeValue("Project", "Id", "p-2").ReadAttributeString("n"), "3");
    // An empty value matches an attribute that is present and empty; the earlier project without
    // an Id is passed over.
    EXPECT_EQ(root.NodeByAttributeValue("Project", "Id", "").ReadAttributeString("n"), "empty");
    EXPECT_FALSE(root.NodeByAttributeValue("Project", "Id", "P-3"));
    EXPECT_FALSE(root.NodeByAttributeValue("Project", "Other", "1"));
    // The element with this Id is a Project inside the group, so the name group does not match it.
    EXPECT_FALSE(root.NodeByAttributeValue("group", "Id", "P-2"));
    // A search from an inner node sees that node's subtree alone.
    EXPECT_FALSE(root.FindNode("group").NodeByAttributeValue("Project", "Id", "P-1"));
    EXPECT_EQ(root.FindNode("group")
                  .NodeByAttributeValue("Project", "Id", "P-2")
                  .ReadAttributeString("n"),
              "3");
}

// The lookups by value must give what a plain depth-first search gives, from any node, however
// often they are asked and in whatever order.
TEST_F(NativeXmlTest, NodeByAttributeValueAgreesWithThePlainSearch) {
    std::string xml = "<r>";
    // Numbers repeat after 17 elements with a changing case of the letter: element 0 has O-0 and
    // element 17 has o-0. Each fourth element also holds an inner one numbered modulo 5, so
    // matches compete across levels and the first in document order must win.
    for (int i = 0; i < 60; ++i) {
        const std::string id = (i % 3 == 0 ? "O-" : "o-") + std::to_string(i % 17);
        xml += "<ComObject Id=\"" + id + "\" n=\"" + std::to_string(i) + "\">";
        if (i % 4 == 0)
            xml += "<ComObject ID=\"O-" + std::to_string(i % 5) + "\" n=\"in" + std::to_string(i) +
                   "\"/>";
        xml += "</ComObject>";
    }
    xml += "</r>";
    const TXmlNode root = load(xml);
    std::vector<TXmlNode> all;
    root.FindNodes("ComObject", all);
    // Inner elements are listed too, so all[0] is n=0, which holds in0, while all[4] and all[8]
    // are n=3 and n=6, which hold nothing. They search an almost empty or empty subtree of the
    // same document.
    std::vector<TXmlNode> tops = {root, all[0], all[4], all[8]};
    // The second round asks again after lookups from the other nodes and must get the same
    // answers.
    for (int round = 0; round < 2; ++round) {
        for (const TXmlNode& top : tops) {
            std::vector<TXmlNode> below;
            top.FindNodes("ComObject", below);
            // The ids end at 16, so 17 to 19 find nothing; expected stays empty, which is also
            // what an empty handle reads as.
            for (int k = 0; k < 20; ++k) {
                const std::string value = "O-" + std::to_string(k);
                std::string expected;
                for (const TXmlNode& node : below) {
                    std::string id = node.ReadAttributeString("id");
                    // The letter is the one part of an id whose case varies, so raising it is
                    // enough to compare without case.
                    if (id.size() > 0) id[0] = 'O';
                    if (id == value) {
                        expected = node.ReadAttributeString("n");
                        break;
                    }
                }
                EXPECT_EQ(
                    top.NodeByAttributeValue("comobject", "iD", value).ReadAttributeString("n"),
                    expected)
                    << value << " below " << top.ReadAttributeString("n");
            }
        }
    }
}

TEST_F(NativeXmlTest, AttributeTextResolvesReferencesToUtf8) {
    // The decimal 233 and the hexadecimal E9 are the same letter and both become C3 A9; 3b1
    // becomes CE B1. In the last value the c is written as an escape, since a plain c would be
    // taken into the hex escape before it.
    const TXmlNode root = load(
        "<r Name=\"a &amp; b &lt;c&gt; &quot;q&quot; &apos;s&apos; &#233;&#xE9; &#x3b1;\" "
        "Tab=\"x\ty\" Blank=\"\" Raw=\"K\xC3\xBC\x63he\"/>");
    EXPECT_EQ(root.ReadAttributeString("name"), "a & b <c> \"q\" 's' \xC3\xA9\xC3\xA9 \xCE\xB1");
    // The tab stays a tab; it is not turned into a space.
    EXPECT_EQ(root.ReadAttributeString("Tab"), "x\ty");
    EXPECT_EQ(root.ReadAttributeString("Raw"), "K\xC3\xBC\x63he");
    EXPECT_EQ(root.ReadAttributeString("Blank"), "");
    EXPECT_EQ(root.ReadAttributeString("Missing"), "");
}

TEST_F(NativeXmlTest, AttributeNumberIsAWholeDecimalNumberOrZero) {
    // The whole text has to be a number with at most one sign, so 12a gives 0 and not 12. A number
    // outside the range of int also gives 0 and is not clamped. The smallest int is written as a
    // subtraction because 2147483648 does not fit an int literal.
    const struct {
        const char* text;
        int number;
    } cases[] = {{"42", 42},
                 {"-7", -7},
                 {"+5", 5},
                 {"+-5", 0},
                 {"-+5", 0},
                 {"++5", 0},
                 {"0", 0},
                 {"63488", 63488},
                 {"", 0},
                 {"12a", 0},
                 {"1.5", 0},
                 {" 5", 0},
                 {"0x10", 0},
                 {"2147483647", 2147483647},
                 {"2147483648", 0},
                 {"-", 0},
                 {"-2147483648", -2147483647 - 1}};
    std::string xml = "<r>";
    for (const auto& c : cases) xml += "<v RangeStart=\"" + std::string(c.text) + "\"/>";
    // The extra element has no attribute at all and is read after the table, also as 0.
    xml += "<v/></r>";
    const TXmlNode root = load(xml);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        EXPECT_EQ(root.Nodes(i).ReadAttributeInteger("rangestart"), cases[i].number)
            << "'" << cases[i].text << "'";
    }
    EXPECT_EQ(root.Nodes(static_cast<int>(std::size(cases))).ReadAttributeInteger("RangeStart"), 0);
}

// The whole file is parsed, however large, and a document in UTF-16 reads back as UTF-8 texts.
TEST_F(NativeXmlTest, ReadsTheWholeFileInEachUnicodeEncoding) {
    std::string xml = "<r>";
    // These elements come to more than 100,000 bytes, so a reader that stopped after a first block
    // would miss the last ones.
    for (int i = 0; i < 5000; ++i) xml += "<ComObject Id=\"O-" + std::to_string(i) + "\"/>";
    xml += "<ComObject Id=\"O-K\xC3\xBC\" Name=\"Stra\xC3\x9F\x65\"/></r>";
    const auto utf16 = [&](bool bigEndian) {
        // Every character of the document is below U+0100, so a byte of UTF-16 is a Latin-1 one.
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (std::size_t i = 0; i < xml.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(xml[i]);
            // Joins a two-byte UTF-8 character into one value and steps over its second byte: C3
            // BC gives C0 from the first byte and 3C from the second, together FC.
            if (c >= 0xC0) c = static_cast<unsigned char>(((c & 0x1F) << 6) | (xml[++i] & 0x3F));
            // The pair is built from a list of characters because a C string would end at the zero
            // byte.
            bytes += bigEndian ? std::string{'\0', static_cast<char>(c)}
                               : std::string{static_cast<char>(c), '\0'};
        }
        return bytes;
    };
    for (const std::string& bytes : {xml, utf16(false), utf16(true)}) {
        const TXmlNode root = load(bytes);
        ASSERT_TRUE(root) << bytes.size();
        // The 5000 numbered elements and the one with the umlaut.
        EXPECT_EQ(root.NodeCount(), 5001);
        EXPECT_TRUE(root.NodeByAttributeValue("ComObject", "Id", "o-4999"));
        EXPECT_EQ(
            root.NodeByAttributeValue("ComObject", "Id", "O-K\xC3\xBC").ReadAttributeString("Name"),
            "Stra\xC3\x9F\x65");
    }
}

TEST_F(NativeXmlTest, AFileThatCannotBeOpenedOrParsedRaises) {
    EXPECT_THROW(document.LoadFromFile(folder.file("missing.xml")), std::runtime_error);
    // A closing tag that does not match, an attribute value without its end quote and an element
    // left open.
    for (const char* broken : {"<a><b></a>", "<a attr=\"x></a>", "<a>"}) {
        support::writeFile(folder.file("broken.xml"), broken);
        // A new document for each text, so a failed load cannot influence the next.
        TNativeXml fresh;
        EXPECT_THROW(fresh.LoadFromFile(folder.file("broken.xml")), std::runtime_error) << broken;
    }
}

TEST_F(NativeXmlTest, AFileWithoutElementsLoadsWithoutRoot) {
    // Having no element is not an error: nothing is thrown, even for an empty file, and the root
    // is an empty handle.
    for (const char* bytes : {"", "\xEF\xBB\xBF", "<?xml version=\"1.0\"?>\r\n<!-- none -->"}) {
        EXPECT_FALSE(load(bytes)) << bytes;
    }
}

TEST_F(NativeXmlTest, LoadingAgainReplacesTheDocumentAndItsLookups) {
    TXmlNode root = load("<r><Manufacturer Id=\"M-1\" Name=\"First\"/></r>");
    // This lookup has to come before the second load, so that anything remembered for M-1 is there
    // to go stale.
    EXPECT_EQ(root.NodeByAttributeValue("Manufacturer", "Id", "M-1").ReadAttributeString("Name"),
              "First");
    // The same Id with another Name: an answer kept from the first document would read First.
    root = load("<r><Manufacturer Id=\"M-1\" Name=\"Second\"/></r>");
    EXPECT_EQ(root.NodeByAttributeValue("Manufacturer", "Id", "M-1").ReadAttributeString("Name"),
              "Second");
}

}  // namespace
