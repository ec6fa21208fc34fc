/*
 * Copies the attributes of the ComObjectRef and ComObject elements into two hash maps and answers
 * lookups from those copies. The constructor searches the tree with one call and collect fills
 * each map; both lookups go through findIn. Attribute lists and struct members are tied by
 * position alone, so a change to one list needs the same change in its lambda.
 */
#include "engine/UnitApplicationFile.h"

#include <array>
#include <vector>

namespace {

using platform::TXmlNode;

// Every element of a list with an Id, keyed by it; the first in document order keeps a key.
// attributes lists "Id" first, then what fill takes in order.
template <class Map, std::size_t N, class Fill>
void collect(const std::vector<TXmlNode>& elements,
             const std::array<std::string_view, N>& attributes, Map& map, Fill&& fill) {
    std::array<std::string, N> values;
    map.reserve(elements.size());
    for (const TXmlNode& element : elements) {
        // Bit 0 answers for the first attribute, "Id"; an element without it cannot be looked up
        // and is left out.
        if ((element.ReadAttributeStrings(attributes, values) & 1u) == 0) continue;
        // fill runs even for a repeated Id, and its result is then dropped. It must leave
        // values[0] alone, which is the key.
        map.try_emplace(std::move(values[0]), fill(values));
    }
}

// The entry of id, or nullptr.
template <class Map>
const typename Map::mapped_type* findIn(const Map& map, std::string_view id) {
    const auto found = map.find(id);
    return found == map.end() ? nullptr : &found->second;
}

}  // namespace

const TApplicationFile::ObjectRef* TApplicationFile::FindObjectRef(std::string_view id) const {
    return findIn(objectRefs_, id);
}

const TApplicationFile::Object* TApplicationFile::FindObject(std::string_view id) const {
    return findIn(objects_, id);
}

TApplicationFile::TApplicationFile(const TXmlNode& root) {
    constexpr std::string_view names[] = {"ComObjectRef", "ComObject"};
    std::vector<TXmlNode> found[std::size(names)];
    root.FindNodes(names, found);
    collect(found[0], std::array<std::string_view, 4>{"Id", "ObjectSize", "ReadFlag", "WriteFlag"},
            objectRefs_, [](std::array<std::string, 4>& v) {
                return ObjectRef{std::move(v[1]), std::move(v[2]), std::move(v[3])};
            });
    collect(found[1],
            std::array<std::string_view, 8>{"Id", "Number", "Name", "FunctionText", "Priority",
                                            "ReadFlag", "WriteFlag", "ObjectSize"},
            objects_, [](std::array<std::string, 8>& v) {
                return Object{std::move(v[1]), std::move(v[2]), std::move(v[3]), std::move(v[4]),
                              std::move(v[5]), std::move(v[6]), std::move(v[7])};
            });
}
