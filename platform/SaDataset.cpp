#include "platform/SaDataset.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/TextCase.h"

namespace platform {
namespace {

bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
}

// SQLite knows ISNULL only as a postfix operator; SQL Anywhere's two-argument ISNULL is
// SQLite's IFNULL. Quoted texts and names are left alone.
std::string toSqliteDialect(const std::string& sql) {
    static const std::string function = "ISNULL";
    std::string result;
    result.reserve(sql.size());
    for (std::size_t i = 0; i < sql.size();) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            const std::size_t close = sql.find(c, i + 1);
            const std::size_t end = close == std::string::npos ? sql.size() : close + 1;
            result.append(sql, i, end - i);
            i = end;
            continue;
        }
        if (isWordChar(c)) {
            std::size_t end = i;
            while (end < sql.size() && isWordChar(sql[end])) ++end;
            const std::string word = sql.substr(i, end - i);
            std::size_t next = end;
            while (next < sql.size() && std::isspace(static_cast<unsigned char>(sql[next]))) ++next;
            const bool isCall = next < sql.size() && sql[next] == '(';
            result += isCall && equalWithoutCase(word, function) ? std::string("IFNULL") : word;
            i = end;
            continue;
        }
        result += c;
        ++i;
    }
    return result;
}

// A read-only URI for the file, so that no character of the path can reach SQLite as an
// option; the URI itself is handed over as a bound value.
std::string readOnlyUri(const std::string& ansiFile) {
    const std::string path = std::filesystem::absolute(nativePath(ansiFile)).string();
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri + "?mode=ro";
}

struct Statement {
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

std::runtime_error sqliteError(sqlite3* db) {
    return std::runtime_error(sqlite3_errmsg(db));
}

void runToEnd(sqlite3* db, sqlite3_stmt* statement) {
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (step != SQLITE_DONE) throw sqliteError(db);
}

sqlite3* openReadOnly(const std::string& databaseFile) {
    if (databaseFile.empty()) throw std::runtime_error("No database file given");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI,
                        nullptr) != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "Out of memory";
        sqlite3_close(db);
        throw std::runtime_error(message);
    }
    try {
        Statement attach;
        if (sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS delta", -1, &attach.handle, nullptr) !=
            SQLITE_OK)
            throw sqliteError(db);
        const std::string uri = readOnlyUri(databaseFile);
        sqlite3_bind_text(attach.handle, 1, uri.c_str(), static_cast<int>(uri.size()),
                          SQLITE_TRANSIENT);
        runToEnd(db, attach.handle);
        // ATTACH opens the file lazily; reading its schema is what tells a database from any
        // other file.
        Statement probe;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM delta.sqlite_master", -1, &probe.handle,
                               nullptr) != SQLITE_OK)
            throw sqliteError(db);
        runToEnd(db, probe.handle);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    return db;
}

struct Cell {
    int type = SQLITE_NULL;
    std::string text;
};

}  // namespace

struct TSaDb::Impl {
    sqlite3* db = nullptr;
};

TSaDb::TSaDb() : impl_(std::make_unique<Impl>()) {}

TSaDb::~TSaDb() {
    SetActive(false);
}

bool TSaDb::Active() const {
    return impl_->db != nullptr;
}

void TSaDb::SetActive(bool active) {
    if (active == Active()) return;
    if (!active) {
        sqlite3_close_v2(impl_->db);
        impl_->db = nullptr;
        return;
    }
    // The account means nothing to SQLite; it is deliberately left unused.
    impl_->db = openReadOnly(ConnectParams.DatabaseFile);
}

struct TSaDs::Impl {
    bool active = false;
    std::vector<std::string> columns;
    std::vector<std::vector<Cell>> rows;
    std::size_t current = 0;

    const Cell& cell(const std::string& name) const {
        static const Cell none;
        const auto column = std::find_if(columns.begin(), columns.end(), [&](const auto& each) {
            return equalWithoutCase(each, name);
        });
        if (column == columns.end()) throw EDatabaseError("Field '" + name + "' not found");
        // As with the class library's datasets, an empty result reads as NULL.
        if (rows.empty()) return none;
        if (current >= rows.size()) throw EDatabaseError("No current record");
        return rows[current][static_cast<std::size_t>(column - columns.begin())];
    }

    void load(sqlite3* db, const std::string& sql) {
        Statement statement;
        if (sqlite3_prepare_v2(db, toSqliteDialect(sql).c_str(), -1, &statement.handle, nullptr) !=
            SQLITE_OK)
            throw sqliteError(db);
        if (statement.handle == nullptr) throw std::runtime_error("The statement is empty");
        if (!sqlite3_stmt_readonly(statement.handle))
            throw std::runtime_error("The statement would change the database");
        const int count = sqlite3_column_count(statement.handle);
        for (int i = 0; i < count; ++i) {
            // Without an alias SQLite may name a column by its whole qualified reference.
            std::string name = sqlite3_column_name(statement.handle, i);
            const std::size_t dot = name.rfind('.');
            if (dot != std::string::npos) name.erase(0, dot + 1);
            std::erase(name, '"');
            columns.push_back(name);
        }
        int step;
        while ((step = sqlite3_step(statement.handle)) == SQLITE_ROW) {
            std::vector<Cell>& row = rows.emplace_back(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                Cell& value = row[static_cast<std::size_t>(i)];
                value.type = sqlite3_column_type(statement.handle, i);
                if (value.type == SQLITE_NULL) continue;
                const auto* bytes =
                    static_cast<const char*>(sqlite3_column_blob(statement.handle, i));
                if (value.type != SQLITE_BLOB)
                    bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement.handle, i));
                value.text.assign(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(
                                                          statement.handle, i)));
            }
        }
        if (step != SQLITE_DONE) throw sqliteError(db);
    }
};

TSaDs::TSaDs() : impl_(std::make_unique<Impl>()) {}

TSaDs::~TSaDs() = default;

bool TSaDs::Active() const {
    return impl_->active;
}

void TSaDs::SetActive(bool active) {
    if (active == impl_->active) return;
    auto fresh = std::make_unique<Impl>();
    if (active) {
        if (SaDb == nullptr || !SaDb->Active()) throw std::runtime_error("Not connected");
        fresh->load(SaDb->impl_->db, QuerySql);
        fresh->active = true;
    }
    impl_ = std::move(fresh);
}

void TSaDs::First() {
    impl_->current = 0;
}

void TSaDs::Next() {
    if (impl_->current < impl_->rows.size()) ++impl_->current;
}

bool TSaDs::Eof() const {
    return impl_->current >= impl_->rows.size();
}

std::string TSaDs::FieldAsString(const std::string& name) const {
    return impl_->cell(name).text;
}

std::int32_t TSaDs::FieldAsInteger(const std::string& name) const {
    const Cell& value = impl_->cell(name);
    if (value.type == SQLITE_NULL) return 0;
    std::int64_t number = 0;
    const char* end = value.text.data() + value.text.size();
    const auto parsed = std::from_chars(value.text.data(), end, number);
    if (value.text.empty() || parsed.ec != std::errc() || parsed.ptr != end ||
        number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max())
        throw EDatabaseError("'" + value.text + "' is not a valid integer value for field '" +
                             name + "'");
    return static_cast<std::int32_t>(number);
}

bool TSaDs::FieldAsBoolean(const std::string& name) const {
    const Cell& value = impl_->cell(name);
    if (value.type == SQLITE_NULL) return false;
    if (equalWithoutCase(value.text, "true")) return true;
    if (equalWithoutCase(value.text, "false")) return false;
    return FieldAsInteger(name) != 0;
}

}  // namespace platform
