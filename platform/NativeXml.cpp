#include "platform/NativeXml.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

#include "platform/Cp1252.h"
#include "platform/SharedReadFile.h"

namespace platform {
namespace {

using Node = pugi::xml_node_struct*;

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerCase(const char* text) {
    std::string lowered(text);
    for (char& c : lowered) c = lowerAscii(c);
    return lowered;
}

bool sameName(const char* written, const std::string& wanted) {
    std::size_t i = 0;
    for (; written[i] != '\0'; ++i) {
        if (i == wanted.size() || lowerAscii(written[i]) != lowerAscii(wanted[i])) return false;
    }
    return i == wanted.size();
}

bool isElement(const pugi::xml_node& node) {
    return node.type() == pugi::node_element;
}

// Depth first in document order below top (top itself not visited); visit returns False to stop.
template <class Visit>
void walkBelow(const pugi::xml_node& top, Visit&& visit) {
    pugi::xml_node node = top.first_child();
    while (node) {
        if (isElement(node) && !visit(node)) return;
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != top && !node.next_sibling()) node = node.parent();
        if (node == top) return;
        node = node.next_sibling();
    }
}

pugi::xml_attribute findAttribute(const pugi::xml_node& element, const std::string& name) {
    for (pugi::xml_attribute attribute : element.attributes()) {
        if (sameName(attribute.name(), name)) return attribute;
    }
    return {};
}

// Only the literal bytes and the references are turned into text: attribute values keep their
// tabs and line breaks as the names and function texts of the archive hold them.
constexpr unsigned ParseOptions = pugi::parse_cdata | pugi::parse_escapes;

// One buffer for the whole file. Its size is only the first guess: a file that grows while it
// is read is read to its end.
std::unique_ptr<char[]> readWholeFile(const std::string& path, std::size_t& size) {
    SharedReadFile file(path);
    std::error_code unknown;
    const std::uintmax_t expected = std::filesystem::file_size(nativePath(path), unknown);
    // One byte more, so that the read that finds the end needs no larger buffer.
    std::size_t capacity = unknown ? 65536 : static_cast<std::size_t>(expected) + 1;
    auto text = std::make_unique_for_overwrite<char[]>(capacity);
    size = 0;
    for (;;) {
        if (size == capacity) {
            capacity *= 2;
            auto larger = std::make_unique_for_overwrite<char[]>(capacity);
            std::memcpy(larger.get(), text.get(), size);
            text = std::move(larger);
        }
        const std::size_t got = file.read(text.get() + size, capacity - size);
        if (got == 0) return text;
        size += got;
    }
}

}  // namespace

struct TNativeXml::Impl {
    // Parsed in place: the document's names and values point into text.
    std::unique_ptr<char[]> text;
    pugi::xml_document document;

    // Per subtree root, element name and attribute name (both lower case): lower-cased value to
    // the first such element in document order. Archive readers look objects up by Id tens of
    // thousands of times per export; the document never changes once loaded.
    using Key = std::tuple<Node, std::string, std::string>;
    mutable std::map<Key, std::unordered_map<std::string, Node>> attributeIndexes;

    const std::unordered_map<std::string, Node>& attributeIndex(
        const pugi::xml_node& top, const std::string& name, const std::string& attribute) const {
        Key key{top.internal_object(), lowerCase(name.c_str()), lowerCase(attribute.c_str())};
        auto found = attributeIndexes.find(key);
        if (found != attributeIndexes.end()) return found->second;
        std::unordered_map<std::string, Node> index;
        walkBelow(top, [&](const pugi::xml_node& element) {
            if (sameName(element.name(), name)) {
                if (pugi::xml_attribute value = findAttribute(element, attribute)) {
                    index.emplace(lowerCase(value.value()), element.internal_object());
                }
            }
            return true;
        });
        return attributeIndexes.emplace(std::move(key), std::move(index)).first->second;
    }
};

namespace {

pugi::xml_node asPugi(const void* node) {
    return pugi::xml_node(static_cast<Node>(const_cast<void*>(node)));
}

}  // namespace

int TXmlNode::NodeCount() const {
    int count = 0;
    if (!node_) return count;
    for (pugi::xml_node child : asPugi(node_).children()) {
        if (isElement(child)) ++count;
    }
    return count;
}

TXmlNode TXmlNode::Nodes(int index) const {
    if (!node_ || index < 0) return {};
    for (pugi::xml_node child : asPugi(node_).children()) {
        if (isElement(child) && index-- == 0) return TXmlNode(document_, child.internal_object());
    }
    return {};
}

std::string TXmlNode::Name() const {
    return node_ ? asPugi(node_).name() : std::string();
}

TXmlNode TXmlNode::FindNode(const std::string& name) const {
    TXmlNode found;
    if (!node_) return found;
    walkBelow(asPugi(node_), [&](const pugi::xml_node& element) {
        if (!sameName(element.name(), name)) return true;
        found = TXmlNode(document_, element.internal_object());
        return false;
    });
    return found;
}

void TXmlNode::FindNodes(const std::string& name, std::vector<TXmlNode>& list) const {
    list.clear();
    if (!node_) return;
    walkBelow(asPugi(node_), [&](const pugi::xml_node& element) {
        if (sameName(element.name(), name))
            list.push_back(TXmlNode(document_, element.internal_object()));
        return true;
    });
}

TXmlNode TXmlNode::NodeByAttributeValue(const std::string& name, const std::string& attribute,
                                        const std::string& value) const {
    if (!node_) return {};
    const auto& index = document_->impl_->attributeIndex(asPugi(node_), name, attribute);
    const auto found = index.find(lowerCase(value.c_str()));
    return found == index.end() ? TXmlNode() : TXmlNode(document_, found->second);
}

std::string TXmlNode::ReadAttributeString(const std::string& name) const {
    if (!node_) return {};
    const pugi::xml_attribute attribute = findAttribute(asPugi(node_), name);
    return attribute ? attribute.value() : std::string();
}

int TXmlNode::ReadAttributeInteger(const std::string& name) const {
    const std::string text = ReadAttributeString(name);
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;  // from_chars takes a minus sign only
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last && first != last ? value : 0;
}

TNativeXml::TNativeXml() : impl_(std::make_unique<Impl>()) {}

TNativeXml::~TNativeXml() = default;

void TNativeXml::LoadFromFile(const std::string& path) {
    std::size_t size = 0;
    std::unique_ptr<char[]> text = readWholeFile(path, size);
    impl_->attributeIndexes.clear();
    impl_->document.reset();
    impl_->text = std::move(text);
    const pugi::xml_parse_result result = impl_->document.load_buffer_inplace(
        impl_->text.get(), size, ParseOptions, pugi::encoding_auto);
    // A file without any element is a document without a root, not a broken file.
    if (!result && result.status != pugi::status_no_document_element) {
        throw std::runtime_error("Error in XML file \"" + path + "\" at byte " +
                                 std::to_string(result.offset) + ": " + result.description());
    }
}

TXmlNode TNativeXml::Root() const {
    for (pugi::xml_node child : impl_->document.children()) {
        if (isElement(child)) return TXmlNode(this, child.internal_object());
    }
    return {};
}

}  // namespace platform
