#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/DataSet.h"

namespace platform {

enum class TFieldKind { String, WideString, Boolean };

// In-memory table standing in for the client dataset: columns defined by the producer, rows
// added by Insert/Post, changed by Edit/Post, found by Locate. Insert places the new row before
// the current one, so rows added one after another come out in reverse order. Text columns cut
// stored values to their width (in bytes: the engine's texts are 8-bit).
class TClientDataSet : public TDataSet {
public:
    TClientDataSet();
    ~TClientDataSet() override;

    void AddFieldDef(const std::string& name, TFieldKind kind, int size = 0);
    // Makes the empty table from the definitions; EDatabaseError without definitions.
    void CreateDataSet();

    void Insert();
    void Edit();
    void Post();
    void SetFieldAsString(std::string_view name, std::string_view value);
    void SetFieldAsBoolean(std::string_view name, bool value);

    // Makes current the first row whose column equals value exactly; False (cursor kept) when
    // none does.
    bool Locate(std::string_view name, const std::string& value);

    int RecordCount() const;

    void First() override;
    void Next() override;
    bool Eof() const override;
    std::string FieldAsString(const std::string& name) const override;
    std::int32_t FieldAsInteger(const std::string& name) const override;
    bool FieldAsBoolean(const std::string& name) const override;

protected:
    std::size_t FieldIndex(const std::string& name) const override;
    std::string_view FieldTextAt(std::size_t index, const std::string& name) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
