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
    for (const TXmlNode& element : elements) {
        if ((element.ReadAttributeStrings(attributes, values) & 1u) == 0) continue;
        map.add(values[0], fill(values));
    }
}

}  // namespace

template <class Value>
bool TApplicationFile::ById<Value>::add(std::string_view id, Value&& value) {
    const std::size_t hash = platform::CaselessHash{}(id);
    if (!slots_.empty() && slots_[slotOf(id, hash)].entry != 0) return false;
    if ((entries_.size() + 1) * 2 > slots_.size()) grow();
    slots_[slotOf(id, hash)] = {hash, static_cast<std::uint32_t>(entries_.size() + 1)};
    entries_.push_back({static_cast<std::uint32_t>(ids_.size()),
                        static_cast<std::uint32_t>(id.size()), std::move(value)});
    ids_ += id;
    return true;
}

template <class Value>
const Value* TApplicationFile::ById<Value>::find(std::string_view id) const {
    if (slots_.empty()) return nullptr;
    const Slot& slot = slots_[slotOf(id, platform::CaselessHash{}(id))];
    return slot.entry == 0 ? nullptr : &entries_[slot.entry - 1].value;
}

// The slot holding that Id, else the free slot where it would go.
template <class Value>
std::size_t TApplicationFile::ById<Value>::slotOf(std::string_view id, std::size_t hash) const {
    for (std::size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
        const Slot& slot = slots_[at];
        if (slot.entry == 0) return at;
        const Entry& entry = entries_[slot.entry - 1];
        if (slot.hash == hash &&
            platform::equalWithoutCase(std::string_view(ids_).substr(entry.start, entry.size), id))
            return at;
    }
}

template <class Value>
void TApplicationFile::ById<Value>::grow() {
    std::vector<Slot> old(slots_.empty() ? 16 : slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old) {
        if (slot.entry == 0) continue;
        std::size_t at = slot.hash & (slots_.size() - 1);
        while (slots_[at].entry != 0) at = (at + 1) & (slots_.size() - 1);
        slots_[at] = slot;
    }
}

const TApplicationFile::ObjectRef* TApplicationFile::FindObjectRef(std::string_view id) const {
    return objectRefs_.find(id);
}

const TApplicationFile::Object* TApplicationFile::FindObject(std::string_view id) const {
    return objects_.find(id);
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
