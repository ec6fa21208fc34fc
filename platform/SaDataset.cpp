#include "platform/SaDataset.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/TextCase.h"

namespace platform {
namespace {

// As SQLite's tokenizer tells them: bytes of 128 and above belong to names. A table, as every
// statement is scanned on every run.
constexpr std::array<bool, 256> WordChars = [] {
    std::array<bool, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        table[static_cast<std::size_t>(byte)] =
            (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || byte == '_' || byte == '$' || byte >= 0x80;
    }
    return table;
}();

bool isWordChar(char c) {
    return WordChars[static_cast<unsigned char>(c)];
}

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A run of decimal digits that is a whole number by itself (not the start of "1.5") and fits
// SQLite's integers.
std::optional<std::int64_t> wholeNumber(std::string_view word, std::string_view sql,
                                        std::size_t end) {
    if (end < sql.size() && sql[end] == '.') return std::nullopt;
    if (!std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t number = 0;
    const auto parsed = std::from_chars(word.data(), word.data() + word.size(), number);
    if (parsed.ec != std::errc() || parsed.ptr != word.data() + word.size()) return std::nullopt;
    return number;
}

// "?", "?NNN", ":name", "@name", "#name" or "$name" at that place: a parameter that the
// statement has of its own, as SQLite's tokenizer tells them.
bool startsParameter(std::string_view sql, std::size_t at) {
    const char c = sql[at];
    if (c == '?') return true;
    return (c == ':' || c == '@' || c == '#' || c == '$') && at + 1 < sql.size() &&
           isWordChar(sql[at + 1]);
}

bool isIsnullCall(std::string_view word, std::string_view sql, std::size_t end) {
    if (!equalWithoutCase(word, "ISNULL")) return false;
    while (end < sql.size() && isSpace(sql[end])) ++end;
    return end < sql.size() && sql[end] == '(';
}

// A statement as SQLite is given it. SQLite knows ISNULL only as a postfix operator; SQL
// Anywhere's two-argument ISNULL is SQLite's IFNULL. Given `numbers`, each whole number that
// is compared against (the identifiers the engine writes into its statements) becomes a
// parameter and is appended there, so that statements differing only in those numbers share
// one prepared statement; a statement with parameters of its own keeps its numbers, so that
// none of them is bound in place of one of its own. Quoted texts, quoted names and comments
// are left alone.
std::string toSqlite(std::string_view sql, std::vector<std::int64_t>* numbers) {
    std::string result;
    result.reserve(sql.size());
    auto through = [&](std::size_t from, std::string_view close) {
        const std::size_t at = sql.find(close, from);
        return at == std::string_view::npos ? sql.size() : at + close.size();
    };
    // After "=", "<" or ">", and any signs and blanks that follow them.
    bool comparing = false;
    for (std::size_t i = 0; i < sql.size();) {
        const char c = sql[i];
        std::size_t end = i + 1;
        if (numbers != nullptr && startsParameter(sql, i)) {
            numbers->clear();
            return toSqlite(sql, nullptr);
        }
        if (isWordChar(c)) {
            while (end < sql.size() && isWordChar(sql[end])) ++end;
            const std::string_view word = sql.substr(i, end - i);
            const std::optional<std::int64_t> number =
                comparing && numbers != nullptr ? wholeNumber(word, sql, end) : std::nullopt;
            if (number) {
                result += '?';
                numbers->push_back(*number);
            } else {
                result += isIsnullCall(word, sql, end) ? std::string_view("IFNULL") : word;
            }
            comparing = false;
        } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
            end = through(i + 1, c == '[' ? "]" : std::string_view(&c, 1));
            result += sql.substr(i, end - i);
            comparing = false;
        } else if (sql.substr(i, 2) == "--" || sql.substr(i, 2) == "/*") {
            end = through(i + 2, c == '-' ? "\n" : "*/");
            result += sql.substr(i, end - i);
        } else {
            result += c;
            if (c == '=' || c == '<' || c == '>') {
                comparing = true;
            } else if (c != '+' && c != '-' && !isSpace(c)) {
                comparing = false;
            }
        }
        i = end;
    }
    return result;
}

// A read-only URI for the file, so that no character of the path can reach SQLite as an
// option; the URI itself is handed over as a bound value.
std::string readOnlyUri(const NativePath& file) {
    const std::string path = std::filesystem::absolute(file).string();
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

struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// SQLite names no column when it runs out of memory.
std::string_view columnName(sqlite3_stmt* statement, int column) {
    const char* name = sqlite3_column_name(statement, column);
    if (name == nullptr) throw std::runtime_error("Out of memory");
    return name;
}

std::runtime_error sqliteError(sqlite3* db) {
    return std::runtime_error(sqlite3_errmsg(db));
}

Statement prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* handle = nullptr;
    // The length counts the terminating NUL, which spares SQLite a copy of the text.
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()) + 1, &handle, nullptr) !=
        SQLITE_OK)
        throw sqliteError(db);
    return Statement(handle);
}

void runToEnd(sqlite3* db, sqlite3_stmt* statement) {
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (step != SQLITE_DONE) throw sqliteError(db);
}

sqlite3* openReadOnly(const NativePath& databaseFile) {
    if (databaseFile.empty()) throw std::runtime_error("No database file given");
    sqlite3* db = nullptr;
    // One thread uses a connection, so SQLite need not lock it on every call.
    if (sqlite3_open_v2(
            ":memory:", &db,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
            nullptr) != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "Out of memory";
        sqlite3_close(db);
        throw std::runtime_error(message);
    }
    try {
        const Statement attach = prepare(db, "ATTACH DATABASE ?1 AS delta");
        const std::string uri = readOnlyUri(databaseFile);
        sqlite3_bind_text(attach.get(), 1, uri.c_str(), static_cast<int>(uri.size()),
                          SQLITE_TRANSIENT);
        runToEnd(db, attach.get());
        // ATTACH opens the file lazily; reading its schema is what tells a database from any
        // other file.
        runToEnd(db, prepare(db, "SELECT count(*) FROM delta.sqlite_master").get());
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    return db;
}

// Held by every open result set of a connection, so that the statements run while an export's
// result sets are open see one state of the file and lock it once; the lock goes with the last
// result set released, so the user's file is not held between exports.
class ReadTransaction {
public:
    // A transaction that a caller's own statement began is left to the caller.
    explicit ReadTransaction(sqlite3* db) : db_(sqlite3_get_autocommit(db) != 0 ? db : nullptr) {
        if (db_ != nullptr && sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw sqliteError(db_);
    }
    ~ReadTransaction() {
        if (db_ != nullptr && sqlite3_get_autocommit(db_) == 0)
            sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

    // The connection closed first; closing it ended the transaction.
    void forget() { db_ = nullptr; }

private:
    sqlite3* db_;
};

class Connection {
public:
    bool open() const { return db_ != nullptr; }
    sqlite3* db() const { return db_; }

    void connect(const std::string& databaseFile) { db_ = openReadOnly(databaseFile); }

    void close() {
        if (const std::shared_ptr<ReadTransaction> running = transaction_.lock()) running->forget();
        transaction_.reset();
        statements_.clear();
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }

    std::shared_ptr<ReadTransaction> readTransaction() {
        std::shared_ptr<ReadTransaction> running = transaction_.lock();
        if (!running) {
            running = std::make_shared<ReadTransaction>(db_);
            transaction_ = running;
        }
        return running;
    }

    // The prepared statement of a text, made on its first use; raises what SQLite reports.
    // Only a statement that reads is kept and handed out.
    sqlite3_stmt* prepared(const std::string& sql) {
        if (const auto found = statements_.find(sql); found != statements_.end())
            return found->second.get();
        Statement fresh = prepare(db_, sql);
        if (!fresh) throw std::runtime_error("The statement is empty");
        if (!sqlite3_stmt_readonly(fresh.get()))
            throw std::runtime_error("The statement would change the database");
        // The engine runs a handful of shapes; any other texts must not pile up.
        if (statements_.size() >= MaxStatements) statements_.clear();
        return statements_.emplace(sql, std::move(fresh)).first->second.get();
    }

    // The prepared shape with its numbers bound, or none where the shape does not stand for
    // the statement: it does not prepare, its parameters are not the numbers alone, or a column
    // would be named after a parameter instead of the number.
    sqlite3_stmt* preparedWithNumbers(const std::string& shape,
                                      const std::vector<std::int64_t>& numbers) {
        sqlite3_stmt* statement = nullptr;
        try {
            statement = prepared(shape);
        } catch (const std::runtime_error&) {
            return nullptr;
        }
        if (sqlite3_bind_parameter_count(statement) != static_cast<int>(numbers.size()))
            return nullptr;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            if (columnName(statement, i).find('?') != std::string_view::npos) return nullptr;
        }
        for (std::size_t i = 0; i < numbers.size(); ++i)
            sqlite3_bind_int64(statement, static_cast<int>(i) + 1, numbers[i]);
        return statement;
    }

private:
    static constexpr std::size_t MaxStatements = 64;

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, Statement> statements_;
    std::weak_ptr<ReadTransaction> transaction_;
};

// Leaves a kept statement ready for its next use, however a run ends.
class Rewind {
public:
    explicit Rewind(sqlite3_stmt* statement) : statement_(statement) {}
    ~Rewind() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Rewind(const Rewind&) = delete;
    Rewind& operator=(const Rewind&) = delete;

private:
    sqlite3_stmt* statement_;
};

struct Cell {
    int type = SQLITE_NULL;
    std::string text;
};

}  // namespace

struct TSaDb::Impl {
    Connection connection;
};

TSaDb::TSaDb() : impl_(std::make_unique<Impl>()) {}

TSaDb::~TSaDb() {
    SetActive(false);
}

bool TSaDb::Active() const {
    return impl_->connection.open();
}

void TSaDb::SetActive(bool active) {
    if (active == Active()) return;
    if (!active) {
        impl_->connection.close();
        return;
    }
    // The account means nothing to SQLite; it is deliberately left unused.
    impl_->connection.connect(ConnectParams.DatabaseFile);
}

struct TSaDs::Impl {
    bool active = false;
    std::shared_ptr<ReadTransaction> transaction;
    std::vector<std::string> columns;
    std::vector<std::vector<Cell>> rows;
    std::size_t current = 0;

    std::size_t column(const std::string& name) const {
        const auto column = std::find_if(columns.begin(), columns.end(), [&](const auto& each) {
            return equalWithoutCase(each, name);
        });
        if (column == columns.end()) throw EDatabaseError("Field '" + name + "' not found");
        return static_cast<std::size_t>(column - columns.begin());
    }

    const Cell& cell(std::size_t index) const {
        static const Cell none;
        // As with the class library's datasets, an empty result reads as NULL.
        if (rows.empty()) return none;
        if (current >= rows.size()) throw EDatabaseError("No current record");
        return rows[current][index];
    }

    const Cell& cell(const std::string& name) const { return cell(column(name)); }

    void load(Connection& connection, const std::string& sql) {
        transaction = connection.readTransaction();
        std::vector<std::int64_t> numbers;
        const std::string shape = toSqlite(sql, &numbers);
        sqlite3_stmt* handle = numbers.empty() ? connection.prepared(shape)
                                               : connection.preparedWithNumbers(shape, numbers);
        // Where the shape does not do, the statement runs with its numbers written, and any
        // error is the one of the statement as the engine wrote it.
        if (handle == nullptr) handle = connection.prepared(toSqlite(sql, nullptr));
        const Rewind rewind(handle);
        const int count = sqlite3_column_count(handle);
        for (int i = 0; i < count; ++i) {
            // Without an alias SQLite may name a column by its whole qualified reference.
            std::string name(columnName(handle, i));
            const std::size_t dot = name.rfind('.');
            if (dot != std::string::npos) name.erase(0, dot + 1);
            std::erase(name, '"');
            columns.push_back(name);
        }
        int step;
        while ((step = sqlite3_step(handle)) == SQLITE_ROW) {
            std::vector<Cell>& row = rows.emplace_back(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                Cell& value = row[static_cast<std::size_t>(i)];
                value.type = sqlite3_column_type(handle, i);
                if (value.type == SQLITE_NULL) continue;
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(handle, i));
                if (value.type != SQLITE_BLOB)
                    bytes = reinterpret_cast<const char*>(sqlite3_column_text(handle, i));
                value.text.assign(bytes ? bytes : "",
                                  static_cast<std::size_t>(sqlite3_column_bytes(handle, i)));
            }
        }
        if (step != SQLITE_DONE) throw sqliteError(connection.db());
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
        fresh->load(SaDb->impl_->connection, QuerySql);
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

std::size_t TSaDs::FieldIndex(const std::string& name) const {
    return impl_->column(name);
}

std::string_view TSaDs::FieldTextAt(std::size_t index, const std::string&) const {
    return impl_->cell(index).text;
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
