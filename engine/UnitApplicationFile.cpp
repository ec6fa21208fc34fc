#include "engine/UnitApplicationFile.h"

#include <array>
#include <vector>

namespace {

using platform::TXmlNode;

// Every element of that name below root with an Id, keyed by it; the first in document order
// keeps a key. attributes lists "Id" first, then what fill takes in order.
template <class Map, std::size_t N, class Fill>
void collect(const TXmlNode& root, const char* name,
             const std::array<std::string_view, N>& attributes, Map& map, Fill&& fill) {
    std::vector<TXmlNode> elements;
    root.FindNodes(name, elements);
    std::array<std::string, N> values;
    for (const TXmlNode& element : elements) {
        if ((element.ReadAttributeStrings(attributes, values) & 1u) == 0) continue;
        if (map.contains(values[0])) continue;
        map.emplace(std::move(values[0]), fill(values));
    }
}

}  // namespace

TApplicationFile::TApplicationFile(const TXmlNode& root) {
    collect(root, "ComObjectRef",
            std::array<std::string_view, 4>{"Id", "ObjectSize", "ReadFlag", "WriteFlag"},
            objectRefs_, [](std::array<std::string, 4>& v) {
                return ObjectRef{std::move(v[1]), std::move(v[2]), std::move(v[3])};
            });
    collect(root, "ComObject",
            std::array<std::string_view, 8>{"Id", "Number", "Name", "FunctionText", "Priority",
                                            "ReadFlag", "WriteFlag", "ObjectSize"},
            objects_, [](std::array<std::string, 8>& v) {
                return Object{std::move(v[1]), std::move(v[2]), std::move(v[3]), std::move(v[4]),
                              std::move(v[5]), std::move(v[6]), std::move(v[7])};
            });
}

const TApplicationFile::ObjectRef* TApplicationFile::FindObjectRef(std::string_view id) const {
    const auto found = objectRefs_.find(id);
    return found == objectRefs_.end() ? nullptr : &found->second;
}

const TApplicationFile::Object* TApplicationFile::FindObject(std::string_view id) const {
    const auto found = objects_.find(id);
    return found == objects_.end() ? nullptr : &found->second;
}
