#pragma once

#include <memory>
#include <string>

#include "platform/DataSet.h"
#include "platform/NativePath.h"

namespace platform {

enum class TSaVersion { sa50, sa80 };
enum class TSaAgent { saLocal };

struct TSaConnectParams {
    TSaAgent Agent = TSaAgent::saLocal;
    std::string LoginUid;
    std::string LoginPwd;
    NativePath DatabaseFile;
    std::string DatabaseName;
};

// The connection to an ETS project database. The file is opened read-only through SQLite and
// attached as schema "delta". SetActive(true) raises std::runtime_error when it cannot connect.
// Statements that differ only in the numbers they compare against are prepared once; while any
// result set of the connection is open, all its statements read within one read transaction.
class TSaDb {
public:
    TSaDb();
    ~TSaDb();
    TSaDb(const TSaDb&) = delete;
    TSaDb& operator=(const TSaDb&) = delete;

    TSaVersion SaVersion = TSaVersion::sa80;
    NativePath SaSysDllPath;
    TSaConnectParams ConnectParams;

    bool Active() const;
    void SetActive(bool active);

private:
    friend class TSaDs;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

enum class TSaDsType { dsQuery };

// A read-only query result on a TSaDb, standing on its first row once active. As with the class
// library's datasets, an empty result reads every column as NULL ("", 0, false).
class TSaDs : public TDataSet {
public:
    TSaDs();
    ~TSaDs() override;

    TSaDb* SaDb = nullptr;
    TSaDsType DsType = TSaDsType::dsQuery;
    bool ReadOnly = true;
    std::string QuerySql;

    bool Active() const;
    // True runs QuerySql; raises std::runtime_error with the database's message when it fails.
    void SetActive(bool active);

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
