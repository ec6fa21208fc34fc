#include "platform/ClientDataSet.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/TextCase.h"

namespace platform {

namespace {

struct FieldDef {
    std::string name;
    TFieldKind kind;
    int size;
};

enum class State { Closed, Browse, Insert, Edit };

// Texts as the callers give them, looked up without a copy.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
        return std::hash<std::string_view>{}(name);
    }
};

// Rows are laid out as the offsets of the values (four bytes each: where the first value
// starts, then where each value ends), then the values one after another. Offsets count from
// the row's first byte, so the first offset tells how many columns the row has.
std::uint32_t offsetIn(const char* row, std::size_t at) {
    std::uint32_t value;
    std::memcpy(&value, row + at * sizeof value, sizeof value);
    return value;
}

std::string_view valueIn(const char* row, std::size_t column) {
    const std::uint32_t start = offsetIn(row, column);
    return std::string_view(row + start, offsetIn(row, column + 1) - start);
}

std::size_t sizeOf(const char* row) {
    return offsetIn(row, offsetIn(row, 0) / sizeof(std::uint32_t) - 1);
}

// A stored row: one allocation of exactly its size, rather than one string per value.
class Row {
public:
    explicit Row(std::string_view bytes) { assign(bytes); }

    std::string_view operator[](std::size_t column) const { return valueIn(bytes_.get(), column); }
    std::string_view bytes() const { return std::string_view(bytes_.get(), sizeOf(bytes_.get())); }

    void assign(std::string_view bytes) {
        if (!bytes_ || sizeOf(bytes_.get()) != bytes.size())
            bytes_ = std::make_unique_for_overwrite<char[]>(bytes.size());
        std::memcpy(bytes_.get(), bytes.data(), bytes.size());
    }

private:
    std::unique_ptr<char[]> bytes_;
};

// The row being inserted or edited, in the same layout; it keeps its capacity from row to row.
class RowBuffer {
public:
    void reset(std::size_t columns) {
        bytes_.assign((columns + 1) * sizeof(std::uint32_t), '\0');
        for (std::size_t at = 0; at <= columns; ++at) setOffset(at, bytes_.size());
    }
    void load(const Row& row) { bytes_.assign(row.bytes()); }

    std::string_view operator[](std::size_t column) const { return valueIn(bytes_.data(), column); }
    std::string_view bytes() const { return bytes_; }

    void set(std::size_t column, std::string_view value) {
        const std::uint32_t start = offsetIn(bytes_.data(), column);
        const std::uint32_t oldEnd = offsetIn(bytes_.data(), column + 1);
        bytes_.replace(start, oldEnd - start, value);
        const auto shift = static_cast<std::int64_t>(value.size()) - (oldEnd - start);
        const std::size_t offsets = offsetIn(bytes_.data(), 0) / sizeof(std::uint32_t);
        for (std::size_t later = column + 1; later < offsets; ++later)
            setOffset(later, static_cast<std::size_t>(offsetIn(bytes_.data(), later) + shift));
    }

private:
    void setOffset(std::size_t at, std::size_t value) {
        const auto offset = static_cast<std::uint32_t>(value);
        std::memcpy(bytes_.data() + at * sizeof offset, &offset, sizeof offset);
    }

    std::string bytes_;
};

// Where each value of one column stands, for Locate: the rows that held the value when they
// were stored, by physical index. Rows come in at the back of the table, so the rows added
// with a value are ascending, the last of them kept beside the others; a row that an Edit
// gives the value joins `edited`, a max-heap. An entry whose row has taken another value since
// is dropped when it comes to the top, so each entry costs its removal once, however many rows
// share a value. The values and the table's nodes lie in one arena that goes with the index.
class ValueIndex {
public:
    ValueIndex() = default;
    ValueIndex(const ValueIndex&) = delete;
    ValueIndex& operator=(const ValueIndex&) = delete;

    // The row at, the last of the table, holds value.
    void append(std::string_view value, std::size_t at) {
        Holders& holders = holdersOf(value);
        if (holders.newest != None) holders.older.push_back(holders.newest);
        holders.newest = at;
        ++entries_;
    }

    // An Edit gave the row at value.
    void change(std::string_view value, std::size_t at) {
        std::vector<std::size_t>& edited = holdersOf(value).edited;
        edited.push_back(at);
        std::push_heap(edited.begin(), edited.end());
        ++entries_;
    }

    // The largest physical index of a row holding value, that is its first row in set order;
    // holds(at) tells whether the row at still holds it.
    template <class Holds>
    std::optional<std::size_t> first(std::string_view value, Holds&& holds) {
        const auto found = byValue_.find(value);
        if (found == byValue_.end()) return std::nullopt;
        Holders& holders = found->second;
        for (; holders.newest != None && !holds(holders.newest); --entries_) {
            holders.newest = holders.older.empty() ? None : holders.older.back();
            if (!holders.older.empty()) holders.older.pop_back();
        }
        std::vector<std::size_t>& edited = holders.edited;
        for (; !edited.empty() && !holds(edited.front()); --entries_) {
            std::pop_heap(edited.begin(), edited.end());
            edited.pop_back();
        }
        std::optional<std::size_t> first;
        if (holders.newest != None) first = holders.newest;
        if (!edited.empty() && (!first || edited.front() > *first)) first = edited.front();
        return first;
    }

    // Room for that many values, so that making an index rehashes nothing.
    void reserve(std::size_t values) { byValue_.reserve(values); }

    // Entries, the dropped ones still waiting among them.
    std::size_t entries() const { return entries_; }

private:
    static constexpr std::size_t None = std::numeric_limits<std::size_t>::max();

    struct Holders {
        std::size_t newest = None;       // the row added last with the value
        std::vector<std::size_t> older;  // the rows added with it before, ascending
        std::vector<std::size_t> edited;
    };

    Holders& holdersOf(std::string_view value) {
        if (const auto found = byValue_.find(value); found != byValue_.end()) return found->second;
        auto* bytes =
            static_cast<char*>(arena_.allocate(std::max<std::size_t>(value.size(), 1), 1));
        std::memcpy(bytes, value.data(), value.size());
        return byValue_.try_emplace(std::string_view(bytes, value.size())).first->second;
    }

    std::pmr::monotonic_buffer_resource arena_;
    std::pmr::unordered_map<std::string_view, Holders, TextHash, std::equal_to<>> byValue_{&arena_};
    std::size_t entries_ = 0;
};

// Boolean texts as the class library reads them: by their first letter; empty is False.
bool parseBoolean(const std::string& name, std::string_view text) {
    if (text.empty()) return false;
    switch (text.front()) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            return true;
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            return false;
        default:
            throw EDatabaseError("'" + std::string(text) +
                                 "' is not a valid boolean value for field '" + name + "'");
    }
}

const char* booleanText(bool value) {
    return value ? "True" : "False";
}

}  // namespace

// Rows are held in the reverse of the set's order: the producers always insert in front of
// the first row, which is then a push_back. Set position p is physical index size - 1 - p.
// A Locate index is made for a column on its first Locate and kept up to date from then on.
struct TClientDataSet::Impl {
    std::vector<FieldDef> defs;
    std::vector<FieldDef> fields;
    std::vector<Row> rows;
    std::size_t position = 0;  // set position of the current row; rows.size() past the end
    State state = State::Closed;
    // The row being inserted or edited; Post stores it. An edited row keeps its place.
    RowBuffer buffer;
    std::size_t editing = 0;
    // Each name as the callers spell it, resolved once.
    mutable std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> resolved;
    std::unordered_map<std::size_t, ValueIndex> indexes;

    std::size_t physical(std::size_t setPosition) const { return rows.size() - 1 - setPosition; }

    void requireOpen() const {
        if (state == State::Closed) {
            throw EDatabaseError("Cannot perform this operation on a closed dataset");
        }
    }

    std::size_t column(std::string_view name) const {
        requireOpen();
        // Most callers spell a name as it was defined: a scan of the few columns finds it
        // without hashing the name; other spellings are resolved once.
        for (std::size_t index = 0; index < fields.size(); ++index) {
            if (fields[index].name == name) return index;
        }
        if (const auto found = resolved.find(name); found != resolved.end()) return found->second;
        for (std::size_t index = 0; index < fields.size(); ++index) {
            if (equalWithoutCase(fields[index].name, name)) {
                resolved.emplace(name, index);
                return index;
            }
        }
        throw EDatabaseError("Field '" + std::string(name) + "' not found");
    }

    // A value of the row that reads answer: the one being changed, else the current one.
    std::string_view value(std::size_t index, const std::string& name) const {
        if (state == State::Insert || state == State::Edit) return buffer[index];
        if (position >= rows.size())
            throw EDatabaseError("No current record for field '" + name + "'");
        return rows[physical(position)][index];
    }

    void requireEditing() const {
        requireOpen();
        if (state != State::Insert && state != State::Edit) {
            throw EDatabaseError("Dataset not in edit or insert mode");
        }
    }

    void store(std::string_view name, std::string_view value) {
        requireEditing();
        const std::size_t index = column(name);
        const FieldDef& field = fields[index];
        if (field.kind == TFieldKind::Boolean) {
            if (!value.empty()) value = booleanText(parseBoolean(field.name, value));
        } else if (field.size > 0) {
            value = value.substr(0, static_cast<std::size_t>(field.size));
        }
        buffer.set(index, value);
    }

    // As the class library does before moving or starting another change: a pending change
    // is stored first.
    void postPending() {
        if (state == State::Insert || state == State::Edit) post();
    }

    void post() {
        requireEditing();
        if (state == State::Insert) {
            insertAt(position);
        } else {
            const std::size_t at = editing;
            for (auto column = indexes.begin(); column != indexes.end();) {
                auto& [index, values] = *column;
                if (rows[at][index] != buffer[index]) values.change(buffer[index], at);
                // Made anew on the next Locate once it holds more dropped entries than rows.
                column =
                    values.entries() > 2 * rows.size() ? indexes.erase(column) : std::next(column);
            }
            rows[at].assign(buffer.bytes());
        }
        state = State::Browse;
    }

    // The new row takes set position setPosition and becomes current.
    void insertAt(std::size_t setPosition) {
        const std::size_t at = rows.size() - setPosition;
        if (at == rows.size()) {
            for (auto& [index, values] : indexes) values.append(buffer[index], at);
        } else {
            indexes.clear();  // physical indices from here on shift; rebuilt on the next Locate
        }
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), Row(buffer.bytes()));
        position = setPosition;
    }

    ValueIndex& indexOf(std::size_t index) {
        auto [found, made] = indexes.try_emplace(index);
        if (made) {
            found->second.reserve(rows.size());
            for (std::size_t at = 0; at < rows.size(); ++at)
                found->second.append(rows[at][index], at);
        }
        return found->second;
    }
};

TClientDataSet::TClientDataSet() : impl_(std::make_unique<Impl>()) {}

TClientDataSet::~TClientDataSet() = default;

void TClientDataSet::AddFieldDef(const std::string& name, TFieldKind kind, int size) {
    impl_->defs.push_back({name, kind, size});
}

void TClientDataSet::CreateDataSet() {
    if (impl_->defs.empty()) throw EDatabaseError("No fields defined; cannot create dataset");
    const auto& defs = impl_->defs;
    for (std::size_t index = 0; index < defs.size(); ++index) {
        for (std::size_t earlier = 0; earlier < index; ++earlier) {
            if (equalWithoutCase(defs[earlier].name, defs[index].name)) {
                throw EDatabaseError("Duplicate field name '" + defs[index].name + "'");
            }
        }
    }
    impl_->fields = defs;
    impl_->resolved.clear();
    impl_->rows.clear();
    impl_->indexes.clear();
    impl_->position = 0;
    impl_->state = State::Browse;
}

void TClientDataSet::Insert() {
    impl_->requireOpen();
    impl_->postPending();
    impl_->buffer.reset(impl_->fields.size());
    impl_->state = State::Insert;
}

void TClientDataSet::Edit() {
    impl_->requireOpen();
    impl_->postPending();
    if (impl_->position >= impl_->rows.size()) throw EDatabaseError("No current record to edit");
    impl_->editing = impl_->physical(impl_->position);
    impl_->buffer.load(impl_->rows[impl_->editing]);
    impl_->state = State::Edit;
}

void TClientDataSet::Post() {
    impl_->post();
}

void TClientDataSet::SetFieldAsString(std::string_view name, std::string_view value) {
    impl_->store(name, value);
}

void TClientDataSet::SetFieldAsBoolean(std::string_view name, bool value) {
    impl_->store(name, booleanText(value));
}

bool TClientDataSet::Locate(std::string_view name, const std::string& value) {
    const std::size_t index = impl_->column(name);
    impl_->postPending();
    const auto& rows = impl_->rows;
    const std::optional<std::size_t> first = impl_->indexOf(index).first(
        value, [&](std::size_t at) { return rows[at][index] == value; });
    if (!first) return false;
    impl_->position = impl_->physical(*first);
    return true;
}

int TClientDataSet::RecordCount() const {
    return static_cast<int>(impl_->rows.size());
}

void TClientDataSet::First() {
    impl_->requireOpen();
    impl_->postPending();
    impl_->position = 0;
}

void TClientDataSet::Next() {
    impl_->requireOpen();
    impl_->postPending();
    if (impl_->position < impl_->rows.size()) ++impl_->position;
}

bool TClientDataSet::Eof() const {
    if (impl_->state == State::Insert || impl_->state == State::Edit) return false;
    return impl_->position >= impl_->rows.size();
}

std::string TClientDataSet::FieldAsString(const std::string& name) const {
    return std::string(FieldTextAt(impl_->column(name), name));
}

std::size_t TClientDataSet::FieldIndex(const std::string& name) const {
    return impl_->column(name);
}

std::string_view TClientDataSet::FieldTextAt(std::size_t index, const std::string& name) const {
    return impl_->value(index, name);
}

std::int32_t TClientDataSet::FieldAsInteger(const std::string& name) const {
    const std::size_t index = impl_->column(name);
    const FieldDef& field = impl_->fields[index];
    const std::string_view text = impl_->value(index, name);
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (field.kind == TFieldKind::Boolean || text.empty() || error != std::errc() || stop != end ||
        value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        throw EDatabaseError("'" + std::string(text) +
                             "' is not a valid integer value for field '" + field.name + "'");
    }
    return static_cast<std::int32_t>(value);
}

bool TClientDataSet::FieldAsBoolean(const std::string& name) const {
    const std::size_t index = impl_->column(name);
    return parseBoolean(impl_->fields[index].name, impl_->value(index, name));
}

}  // namespace platform
