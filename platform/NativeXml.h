#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/NativePath.h"

namespace platform {

class TNativeXml;

// A node of a loaded document; a default-made node is "nothing". All name comparisons ignore
// case. Texts are UTF-8 bytes with the document's references resolved.
class TXmlNode {
public:
    TXmlNode() = default;

    explicit operator bool() const { return node_ != nullptr; }

    // Direct element children only: text, comments and processing instructions do not count.
    // Walking an element's children by index costs one step per child, however many it has.
    int NodeCount() const;
    TXmlNode Nodes(int index) const;  // nothing outside 0 .. NodeCount() - 1
    std::string Name() const;         // as written

    // First element of that name below this node, depth first, the node itself not tested.
    TXmlNode FindNode(const std::string& name) const;
    // Empties list, then adds every element of that name below this node in document order.
    void FindNodes(const std::string& name, std::vector<TXmlNode>& list) const;
    // The same for several names in one walk: lists[i] receives the elements named names[i].
    void FindNodes(std::span<const std::string_view> names,
                   std::span<std::vector<TXmlNode>> lists) const;
    // First element below, depth first, of that name whose attribute equals value (value too
    // compared without regard to case).
    TXmlNode NodeByAttributeValue(const std::string& name, const std::string& attribute,
                                  const std::string& value) const;

    std::string ReadAttributeString(const std::string& name) const;  // "" when absent
    int ReadAttributeInteger(const std::string& name) const;         // 0 when absent or no number
    // Several attributes in one call: values[i] becomes what ReadAttributeString(names[i])
    // gives. Bit i of the result tells whether names[i] was there; names past the bits of an
    // unsigned (32) have none.
    unsigned ReadAttributeStrings(std::span<const std::string_view> names,
                                  std::span<std::string> values) const;
    // An attribute text read as ReadAttributeInteger reads it.
    static int WholeNumber(std::string_view text);

private:
    friend class TNativeXml;
    TXmlNode(const TNativeXml* document, const void* node) : document_(document), node_(node) {}
    const TNativeXml* document_ = nullptr;
    const void* node_ = nullptr;
};

// One parsed XML file.
class TNativeXml {
public:
    TNativeXml();
    ~TNativeXml();
    TNativeXml(const TNativeXml&) = delete;
    TNativeXml& operator=(const TNativeXml&) = delete;

    // Raises std::runtime_error when the file cannot be opened or parsed.
    void LoadFromFile(const NativePath& path);

    // The first top-level element; nothing when there is none.
    TXmlNode Root() const;

private:
    friend class TXmlNode;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
