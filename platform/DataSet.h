#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// Raised by a row set for a column it lacks or a value it cannot read as asked.
class EDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A column that a walk reads on every row: found by its name on the first read, by its place
// after that.
struct TFieldRef {
    explicit TFieldRef(std::string name) : Name(std::move(name)) {}
    std::string Name;
    std::optional<std::size_t> Index;
};

// The dataset interface through which the export writers read every row set, whether a
// database query result or an in-memory table. Column names are matched without regard to case.
class TDataSet {
public:
    virtual ~TDataSet() = default;

    virtual void First() = 0;
    virtual void Next() = 0;
    // True on an empty set and once Next has passed the last row.
    virtual bool Eof() const = 0;

    // A never-set or NULL value reads as "" (text); EDatabaseError for a missing column,
    // for reading with no current row, or for a value that is not of the kind asked for.
    virtual std::string FieldAsString(const std::string& name) const = 0;
    virtual std::int32_t FieldAsInteger(const std::string& name) const = 0;
    virtual bool FieldAsBoolean(const std::string& name) const = 0;

    // FieldAsString without a copy; the text stays valid until the set moves or changes.
    std::string_view FieldText(TFieldRef& field) const {
        if (!field.Index) field.Index = FieldIndex(field.Name);
        return FieldTextAt(*field.Index, field.Name);
    }

protected:
    // The place of a column; EDatabaseError as FieldAsString raises it for a missing one.
    virtual std::size_t FieldIndex(const std::string& name) const = 0;
    // The text at that place in the current row; name only for the errors' texts.
    virtual std::string_view FieldTextAt(std::size_t index, const std::string& name) const = 0;
};

}  // namespace platform
