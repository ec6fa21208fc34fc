#include "platform/NativeXml.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <pugixml.hpp>
#include <span>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "platform/NativePath.h"
#include "platform/SharedReadFile.h"
#include "platform/TextCase.h"

namespace platform {
namespace {

using Node = pugi::xml_node_struct*;

// A pugixml name against a wanted one, without measuring the written name first.
bool sameName(const char* written, std::string_view wanted) {
    std::size_t i = 0;
    for (; written[i] != '\0'; ++i) {
        if (i == wanted.size() || asciiLower(written[i]) != asciiLower(wanted[i])) return false;
    }
    return i == wanted.size();
}

bool isElement(const pugi::xml_node& node) {
    return node.type() == pugi::node_element;
}

// Every element below top (top itself not tested) bearing one of names, depth first in
// document order, with the place of its name; visit returns False to stop. The library walks
// the tree itself, and the names are tested before the kind of node, so most nodes cost one
// call.
template <class Visit>
void walkNamed(pugi::xml_node top, std::span<const std::string_view> names, Visit&& visit) {
    struct Walker : pugi::xml_tree_walker {
        Walker(std::span<const std::string_view> names, Visit& visit)
            : names(names), visit(visit) {}
        bool for_each(pugi::xml_node& node) override {
            const char* written = node.name();
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (sameName(written, names[i]) && isElement(node) && !visit(node, i)) return false;
            }
            return true;
        }
        std::span<const std::string_view> names;
        Visit& visit;
    } walker(names, visit);
    top.traverse(walker);
}

template <class Visit>
void walkNamed(pugi::xml_node top, std::string_view name, Visit&& visit) {
    walkNamed(top, std::span<const std::string_view>(&name, 1),
              [&](const pugi::xml_node& element, std::size_t) { return visit(element); });
}

pugi::xml_attribute findAttribute(const pugi::xml_node& element, const std::string& name) {
    for (pugi::xml_attribute attribute : element.attributes()) {
        if (sameName(attribute.name(), name)) return attribute;
    }
    return {};
}

// ReadAttributeStrings for at most as many names as an unsigned has bits, in one pass over the
// element's attributes: bit i tells whether names[i] was there.
unsigned readAttributes(const pugi::xml_node& element, std::span<const std::string_view> names,
                        std::span<std::string> values) {
    unsigned present = 0;
    const unsigned all =
        names.size() == std::numeric_limits<unsigned>::digits ? ~0u : (1u << names.size()) - 1;
    for (pugi::xml_attribute attribute : element.attributes()) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (present & (1u << i) || !sameName(attribute.name(), names[i])) continue;
            values[i] = attribute.value();
            present |= 1u << i;
        }
        if (present == all) break;
    }
    return present;
}

// Only the literal bytes and the references are turned into text: attribute values keep their
// tabs and line breaks as the names and function texts of the archive hold them.
constexpr unsigned ParseOptions = pugi::parse_cdata | pugi::parse_escapes;

// One buffer for the whole file. Its size is only the first guess: a file that grows while it
// is read is read to its end.
std::unique_ptr<char[]> readWholeFile(const NativePath& path, std::size_t& size) {
    SharedReadFile file(path);
    std::error_code unknown;
    const std::uintmax_t expected = std::filesystem::file_size(path, unknown);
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

    // Per subtree root, element name and attribute name: value to the first such element in
    // document order, all compared without regard to case. Archive readers look objects up by
    // Id for every reference of an export; the document never changes once loaded, so the keys
    // can point into its texts.
    using ValueIndex = std::unordered_map<std::string_view, Node, CaselessHash, CaselessEqual>;
    struct AttributeIndex {
        std::string name;
        std::string attribute;
        ValueIndex values;
    };
    mutable std::unordered_map<Node, std::vector<AttributeIndex>> attributeIndexes;

    // Where the last child-by-index walks of a few elements stand, so that walking an
    // element's children by index costs one step per child. The least recently used gives way.
    struct ChildCursor {
        Node parent = nullptr;
        int count = -1;  // element children, once counted
        int index = -1;
        Node child = nullptr;
        unsigned long long used = 0;
    };
    mutable std::array<ChildCursor, 4> cursors;
    mutable unsigned long long uses = 0;

    ChildCursor& cursorOf(Node parent) const {
        ChildCursor* oldest = &cursors[0];
        for (ChildCursor& cursor : cursors) {
            if (cursor.parent == parent) {
                cursor.used = ++uses;
                return cursor;
            }
            if (cursor.used < oldest->used) oldest = &cursor;
        }
        *oldest = ChildCursor{parent, -1, -1, nullptr, ++uses};
        return *oldest;
    }

    Node findByAttribute(const pugi::xml_node& top, const std::string& name,
                         const std::string& attribute, const std::string& value) const {
        std::vector<AttributeIndex>& indexes = attributeIndexes[top.internal_object()];
        auto index = std::find_if(indexes.begin(), indexes.end(), [&](const AttributeIndex& each) {
            return equalWithoutCase(each.name, name) && equalWithoutCase(each.attribute, attribute);
        });
        if (index == indexes.end()) {
            index =
                indexes.insert(indexes.end(), {name, attribute, indexBelow(top, name, attribute)});
        }
        const auto found = index->values.find(value);
        return found == index->values.end() ? nullptr : found->second;
    }

    static ValueIndex indexBelow(const pugi::xml_node& top, const std::string& name,
                                 const std::string& attribute) {
        ValueIndex values;
        walkNamed(top, name, [&](const pugi::xml_node& element) {
            if (const pugi::xml_attribute found = findAttribute(element, attribute))
                values.emplace(found.value(), element.internal_object());
            return true;
        });
        return values;
    }
};

namespace {

pugi::xml_node asPugi(const void* node) {
    return pugi::xml_node(static_cast<Node>(const_cast<void*>(node)));
}

}  // namespace

namespace {

pugi::xml_node nextElement(pugi::xml_node node) {
    while (node && !isElement(node)) node = node.next_sibling();
    return node;
}

}  // namespace

int TXmlNode::NodeCount() const {
    if (!node_) return 0;
    TNativeXml::Impl::ChildCursor& cursor =
        document_->impl_->cursorOf(asPugi(node_).internal_object());
    if (cursor.count < 0) {
        cursor.count = 0;
        for (pugi::xml_node child : asPugi(node_).children()) {
            if (isElement(child)) ++cursor.count;
        }
    }
    return cursor.count;
}

TXmlNode TXmlNode::Nodes(int index) const {
    if (!node_ || index < 0) return {};
    TNativeXml::Impl::ChildCursor& cursor =
        document_->impl_->cursorOf(asPugi(node_).internal_object());
    int at = 0;
    pugi::xml_node child = nextElement(asPugi(node_).first_child());
    // Onwards from where the last walk stood, else from the first child.
    if (cursor.index >= 0 && cursor.index <= index) {
        at = cursor.index;
        child = pugi::xml_node(cursor.child);
    }
    for (; child && at < index; ++at) child = nextElement(child.next_sibling());
    if (!child) return {};
    cursor.index = at;
    cursor.child = child.internal_object();
    return TXmlNode(document_, cursor.child);
}

std::string TXmlNode::Name() const {
    return node_ ? asPugi(node_).name() : std::string();
}

TXmlNode TXmlNode::FindNode(const std::string& name) const {
    TXmlNode found;
    if (!node_) return found;
    walkNamed(asPugi(node_), name, [&](const pugi::xml_node& element) {
        found = TXmlNode(document_, element.internal_object());
        return false;
    });
    return found;
}

void TXmlNode::FindNodes(const std::string& name, std::vector<TXmlNode>& list) const {
    const std::string_view names[] = {name};
    FindNodes(names, std::span<std::vector<TXmlNode>>(&list, 1));
}

void TXmlNode::FindNodes(std::span<const std::string_view> names,
                         std::span<std::vector<TXmlNode>> lists) const {
    for (std::vector<TXmlNode>& list : lists) list.clear();
    if (!node_) return;
    walkNamed(asPugi(node_), names, [&](const pugi::xml_node& element, std::size_t at) {
        lists[at].push_back(TXmlNode(document_, element.internal_object()));
        return true;
    });
}

TXmlNode TXmlNode::NodeByAttributeValue(const std::string& name, const std::string& attribute,
                                        const std::string& value) const {
    if (!node_) return {};
    const Node found = document_->impl_->findByAttribute(asPugi(node_), name, attribute, value);
    return found ? TXmlNode(document_, found) : TXmlNode();
}

std::string TXmlNode::ReadAttributeString(const std::string& name) const {
    if (!node_) return {};
    const pugi::xml_attribute attribute = findAttribute(asPugi(node_), name);
    return attribute ? attribute.value() : std::string();
}

unsigned TXmlNode::ReadAttributeStrings(std::span<const std::string_view> names,
                                        std::span<std::string> values) const {
    for (std::string& value : values) value.clear();
    if (!node_) return 0;
    unsigned present = 0;
    // As many names at a time as the bits of an unsigned tell apart, each lot in one pass.
    constexpr std::size_t Lot = std::numeric_limits<unsigned>::digits;
    for (std::size_t from = 0; from < names.size(); from += Lot) {
        const std::size_t count = std::min(Lot, names.size() - from);
        const unsigned found =
            readAttributes(asPugi(node_), names.subspan(from, count), values.subspan(from, count));
        if (from == 0) present = found;
    }
    return present;
}

int TXmlNode::ReadAttributeInteger(const std::string& name) const {
    return WholeNumber(ReadAttributeString(name));
}

int TXmlNode::WholeNumber(std::string_view text) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes a minus sign only; a plus sign is taken before digits alone.
    if (first != last && *first == '+' && (last - first == 1 || first[1] != '-')) ++first;
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last && first != last ? value : 0;
}

TNativeXml::TNativeXml() : impl_(std::make_unique<Impl>()) {}

TNativeXml::~TNativeXml() = default;

void TNativeXml::LoadFromFile(const NativePath& path) {
    std::size_t size = 0;
    std::unique_ptr<char[]> text = readWholeFile(path, size);
    impl_->attributeIndexes.clear();
    impl_->cursors = {};
    impl_->document.reset();
    impl_->text = std::move(text);
    const pugi::xml_parse_result result = impl_->document.load_buffer_inplace(
        impl_->text.get(), size, ParseOptions, pugi::encoding_auto);
    // A file without any element is a document without a root, not a broken file.
    if (!result && result.status != pugi::status_no_document_element) {
        throw std::runtime_error("Error in XML file \"" + pathText(path) + "\" at byte " +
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
