#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

// Raised by a row set for a column it lacks or a value it cannot read as asked.
class EDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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
};

}  // namespace platform
