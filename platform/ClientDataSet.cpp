#include "platform/ClientDataSet.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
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

// Column names as the callers spell them, looked up without a copy.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
        return std::hash<std::string_view>{}(name);
    }
};

// One row in one allocation: the end of each value (four bytes per column), then the values
// one after another. Tens of thousands of rows of short texts take a third of the memory of a
// string per value.
class Row {
public:
    Row() = default;
    explicit Row(std::size_t columns) : bytes_(columns * sizeof(std::uint32_t), '\0') {}

    std::string_view operator[](std::size_t column) const {
        const std::uint32_t start = column == 0 ? 0 : end(column - 1);
        return std::string_view(bytes_).substr(header() + start, end(column) - start);
    }

    void set(std::size_t column, std::string_view value) {
        const std::uint32_t start = column == 0 ? 0 : end(column - 1);
        const std::uint32_t oldEnd = end(column);
        bytes_.replace(header() + start, oldEnd - start, value);
        const auto shift = static_cast<std::int64_t>(value.size()) - (oldEnd - start);
        for (std::size_t later = column; later < columns(); ++later)
            setEnd(later, static_cast<std::uint32_t>(end(later) + shift));
    }

private:
    std::size_t columns() const { return header() / sizeof(std::uint32_t); }
    std::size_t header() const { return headerSize_; }
    std::uint32_t end(std::size_t column) const {
        std::uint32_t value;
        std::memcpy(&value, bytes_.data() + column * sizeof value, sizeof value);
        return value;
    }
    void setEnd(std::size_t column, std::uint32_t value) {
        std::memcpy(bytes_.data() + column * sizeof value, &value, sizeof value);
    }

    std::string bytes_;
    std::size_t headerSize_ = bytes_.size();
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
// A Locate index maps a column's values to the physical indices holding them, ascending, so
// the first match in set order is the last entry.
struct TClientDataSet::Impl {
    std::vector<FieldDef> defs;
    std::vector<FieldDef> fields;
    std::vector<Row> rows;
    std::size_t position = 0;  // set position of the current row; rows.size() past the end
    State state = State::Closed;
    Row buffer;  // the row being inserted
    // The row being edited is changed where it lies; the values its Locate indexes had when
    // the edit began are kept so that Post can move the row in them.
    std::size_t editing = 0;
    std::vector<std::pair<std::size_t, std::string>> indexedBefore;
    // Each name as the callers spell it, resolved once.
    mutable std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> resolved;
    std::unordered_map<std::size_t, std::unordered_map<std::string, std::vector<std::size_t>>>
        indexes;

    std::size_t physical(std::size_t setPosition) const { return rows.size() - 1 - setPosition; }

    void requireOpen() const {
        if (state == State::Closed) {
            throw EDatabaseError("Cannot perform this operation on a closed dataset");
        }
    }

    std::size_t column(std::string_view name) const {
        requireOpen();
        // Most callers spell a name as it was defined: a scan of a dozen lengths finds it
        // sooner than a hash; other spellings are resolved once.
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

    Row& changing() { return state == State::Edit ? rows[editing] : buffer; }

    // The row that reads answer: the one being changed, else the current one.
    const Row& readable(const std::string& name) const {
        if (state == State::Insert) return buffer;
        if (state == State::Edit) return rows[editing];
        if (position >= rows.size())
            throw EDatabaseError("No current record for field '" + name + "'");
        return rows[physical(position)];
    }

    void requireEditing() const {
        requireOpen();
        if (state != State::Insert && state != State::Edit) {
            throw EDatabaseError("Dataset not in edit or insert mode");
        }
    }

    void store(std::string_view name, std::string value) {
        requireEditing();
        const std::size_t index = column(name);
        const FieldDef& field = fields[index];
        if (field.kind == TFieldKind::Boolean) {
            if (!value.empty()) value = booleanText(parseBoolean(field.name, value));
        } else if (field.size > 0 && value.size() > static_cast<std::size_t>(field.size)) {
            value.resize(static_cast<std::size_t>(field.size));
        }
        changing().set(index, value);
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
            for (const auto& [index, before] : indexedBefore) {
                const auto values = indexes.find(index);
                if (values == indexes.end() || rows[at][index] == before) continue;
                auto& old = values->second[before];
                old.erase(std::find(old.begin(), old.end(), at));
                auto& fresh = values->second[std::string(rows[at][index])];
                fresh.insert(std::lower_bound(fresh.begin(), fresh.end(), at), at);
            }
            indexedBefore.clear();
        }
        buffer = Row();
        state = State::Browse;
    }

    // The new row takes set position setPosition and becomes current.
    void insertAt(std::size_t setPosition) {
        const std::size_t at = rows.size() - setPosition;
        if (at == rows.size()) {
            for (auto& [index, values] : indexes) values[std::string(buffer[index])].push_back(at);
        } else {
            indexes.clear();  // physical indices from here on shift; rebuilt on the next Locate
        }
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(buffer));
        position = setPosition;
    }

    const std::unordered_map<std::string, std::vector<std::size_t>>& indexOf(std::size_t index) {
        auto [found, made] = indexes.try_emplace(index);
        if (made) {
            for (std::size_t at = 0; at < rows.size(); ++at)
                found->second[std::string(rows[at][index])].push_back(at);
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
    impl_->buffer = Row();
    impl_->position = 0;
    impl_->state = State::Browse;
}

void TClientDataSet::Insert() {
    impl_->requireOpen();
    impl_->postPending();
    impl_->buffer = Row(impl_->fields.size());
    impl_->state = State::Insert;
}

void TClientDataSet::Edit() {
    impl_->requireOpen();
    impl_->postPending();
    if (impl_->position >= impl_->rows.size()) throw EDatabaseError("No current record to edit");
    impl_->editing = impl_->physical(impl_->position);
    impl_->indexedBefore.clear();
    for (const auto& [index, values] : impl_->indexes)
        impl_->indexedBefore.emplace_back(index, impl_->rows[impl_->editing][index]);
    impl_->state = State::Edit;
}

void TClientDataSet::Post() {
    impl_->post();
}

void TClientDataSet::SetFieldAsString(std::string_view name, std::string value) {
    impl_->store(name, std::move(value));
}

void TClientDataSet::SetFieldAsBoolean(std::string_view name, bool value) {
    impl_->store(name, booleanText(value));
}

bool TClientDataSet::Locate(std::string_view name, const std::string& value) {
    const std::size_t index = impl_->column(name);
    impl_->postPending();
    const auto& values = impl_->indexOf(index);
    const auto found = values.find(value);
    if (found == values.end() || found->second.empty()) return false;
    impl_->position = impl_->physical(found->second.back());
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
    const std::size_t index = impl_->column(name);
    return std::string(impl_->readable(name)[index]);
}

std::int32_t TClientDataSet::FieldAsInteger(const std::string& name) const {
    const std::size_t index = impl_->column(name);
    const FieldDef& field = impl_->fields[index];
    const std::string_view text = impl_->readable(name)[index];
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
    return parseBoolean(impl_->fields[index].name, impl_->readable(name)[index]);
}

}  // namespace platform
