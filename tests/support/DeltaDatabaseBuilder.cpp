/*
 * Creates a SQLite file with ETS-style tables and fills it row by row for tests. The constructor
 * opens the file and creates the schema, the named methods pass their arguments to insert, and the
 * destructor closes the connection. insert prepares the statement, binds the values by position
 * and runs it once. SQL errors surface as exceptions that quote the statement, and the methods
 * return the builder so that calls can be chained.
 */
#include "tests/support/DeltaDatabaseBuilder.h"

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace support {
namespace {

// The INSERT statements below name no columns, so the column order here must match the order of
// the values in each method. No foreign keys are declared: rows can be added in any order and may
// refer to ids that do not exist. A repeated primary key makes the insert throw, while
// DEVICE_PROGRAMMING and SUBGROUP_TO_OBJECT have no key and accept duplicates.
constexpr const char* Schema = R"(
CREATE TABLE PROJECT (PROJECT_ID INTEGER PRIMARY KEY, PROJECT_NAME VARCHAR(255));
CREATE TABLE AREA (AREA_ID INTEGER PRIMARY KEY, AREA_ADDRESS INTEGER);
CREATE TABLE LINE (LINE_ID INTEGER PRIMARY KEY, AREA_ID INTEGER, LINE_ADDRESS INTEGER);
CREATE TABLE MANUFACTURER (MANUFACTURER_ID INTEGER PRIMARY KEY, MANUFACTURER_NAME VARCHAR(255));
CREATE TABLE CATALOG_ENTRY (CATALOG_ENTRY_ID INTEGER PRIMARY KEY, MANUFACTURER_ID INTEGER);
CREATE TABLE DEVICE (DEVICE_ID INTEGER PRIMARY KEY, PROJECT_ID INTEGER, LINE_ID INTEGER,
    DEVICE_ADDRESS INTEGER, DEVICE_DESCRIPTION VARCHAR(255), CATALOG_ENTRY_ID INTEGER);
CREATE TABLE DEVICE_PROGRAMMING (DEVICE_ID INTEGER, APPLICATION_PROGRAM INTEGER,
    PARAMETERS INTEGER, PHYSICAL_ADDRESS INTEGER, COMMUNICATION_PART INTEGER);
CREATE TABLE OBJECT_TYPE (OBJECT_TYPE_CODE INTEGER PRIMARY KEY, LENGTH_IN_BIT INTEGER);
CREATE TABLE COMMUNICATION_OBJECT (OBJECT_ID INTEGER PRIMARY KEY, OBJECT_NUMBER INTEGER,
    OBJECT_NAME VARCHAR(255), OBJECT_TYPE INTEGER, OBJECT_PRIORITY INTEGER,
    OBJECT_FUNCTION VARCHAR(255));
CREATE TABLE DEVICE_OBJECT (DEVICE_OBJECT_ID INTEGER PRIMARY KEY, DEVICE_ID INTEGER,
    OBJECT_ID INTEGER, OBJECT_READ INTEGER, OBJECT_WRITE INTEGER,
    DEVICE_OBJECT_VISIBLE INTEGER, OBJECT_SUBGROUPS_TEXT VARCHAR(500));
CREATE TABLE MAINGROUP (MAINGROUP_ID INTEGER PRIMARY KEY, PROJECT_ID INTEGER,
    MAINGROUP_ADDRESS INTEGER);
CREATE TABLE MIDDLEGROUP (MIDDLEGROUP_ID INTEGER PRIMARY KEY, MAINGROUP_ID INTEGER,
    MIDDLEGROUP_ADDRESS INTEGER);
CREATE TABLE SUBGROUP (SUBGROUP_ID INTEGER PRIMARY KEY, MIDDLEGROUP_ID INTEGER,
    SUBGROUP_ADDRESS INTEGER, SUBGROUP_NAME VARCHAR(255));
CREATE TABLE SUBGROUP_TO_OBJECT (SUBGROUP_ID INTEGER, DEVICE_OBJECT_ID INTEGER, SEND INTEGER);
)";

// Kept apart from Schema so that a database without this table can be built as well.
constexpr const char* VersionSchema =
    "CREATE TABLE ETS_DATABASE_VERSION (MAJOR_VERSION_NUMBER INTEGER, "
    "MINOR_VERSION_NUMBER INTEGER);";

// The bind overloads let insert pick the SQLite call from each value's C++ type.
void bind(sqlite3_stmt* statement, int index, std::int64_t value) {
    sqlite3_bind_int64(statement, index, value);
}

// An empty optional is stored as NULL, which differs from storing 0.
void bind(sqlite3_stmt* statement, int index, const std::optional<std::int64_t>& value) {
    if (value) {
        sqlite3_bind_int64(statement, index, *value);
    } else {
        sqlite3_bind_null(statement, index);
    }
}

// The length is passed explicitly, so SQLite does not look for a terminator. SQLITE_TRANSIENT
// makes it copy the bytes, so the string need not outlive the call. An empty string is stored as
// empty text, not as NULL.
void bind(sqlite3_stmt* statement, int index, const std::string& value) {
    sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
}

}  // namespace

DeltaDatabaseBuilder::DeltaDatabaseBuilder(const std::string& path, bool withVersionTable) {
    // An old file at this path would already hold the tables, and CREATE TABLE would fail. The
    // result is ignored because a missing file is the normal case.
    std::remove(path.c_str());
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
        // The message belongs to the connection, so it is copied before the close. A failed open
        // can still leave a handle to release, and the destructor does not run when the
        // constructor throws here.
        const std::string message = sqlite3_errmsg(db_);
        sqlite3_close(db_);
        throw std::runtime_error("cannot create " + path + ": " + message);
    }
    // Many small inserts; durability does not matter for a fixture.
    exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    exec(Schema);
    // Without this table a later call of version() throws, since its statement cannot be prepared.
    if (withVersionTable) exec(VersionSchema);
}

DeltaDatabaseBuilder::~DeltaDatabaseBuilder() {
    sqlite3_close(db_);
}

DeltaDatabaseBuilder& DeltaDatabaseBuilder::exec(const std::string& sql) {
    char* error = nullptr;
    // sqlite3_exec runs all statements in the string in turn, which lets the whole schema go in as
    // one call. It stops at the first error, and the statements before that one stay in effect.
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // SQLite allocates the error text, so it is copied into a string and then released before
        // the throw.
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(message + " in: " + sql);
    }
    return *this;
}

// Takes one value per "?" in sql, in the same order. A parameter left without a value would be
// stored as NULL, not reported, so the counts have to agree.
template <class... Values>
DeltaDatabaseBuilder& DeltaDatabaseBuilder::insert(const char* sql, const Values&... values) {
    sqlite3_stmt* statement = nullptr;
    // Fails here for a missing table or a wrong number of columns, before any value is bound.
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
    // SQLite numbers parameters from 1, hence the increment before use. The comma fold runs from
    // left to right, so line(7, 2, 3) binds 7 to the first parameter, 2 to the second and 3 to the
    // third.
    int index = 0;
    (bind(statement, ++index, values), ...);
    // An INSERT returns no rows, so SQLITE_DONE is its one successful result; a broken constraint
    // gives another code.
    const int step = sqlite3_step(statement);
    // Finalized before the result is checked, so the statement is also released when the insert
    // throws. The connection still reports the failed step's message afterwards.
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE)
        throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
    return *this;
}

DeltaDatabaseBuilder& DeltaDatabaseBuilder::version(std::int64_t major, std::int64_t minor) {
    return insert("INSERT INTO ETS_DATABASE_VERSION VALUES (?, ?)", major, minor);
}

DeltaDatabaseBuilder& DeltaDatabaseBuilder::project(std::int64_t id, const std::string& name) {
    return insert("INSERT INTO PROJECT VALUES (?, ?)", id, name);
}

DeltaDatabaseBuilder& DeltaDatabaseBuilder::area(std::int64_t id, std::int64_t address) {
    return insert("INSERT INTO AREA VALUES (?, ?)", id, address);
}

// areaId is the id of an AREA row, not its address; address is this line's own number. Nothing
// checks that the area exists.
DeltaDatabaseBuilder& DeltaDatabaseBuilder::line(std::int64_t id, std::int64_t areaId,
                                                 std::int64_t address) {
    return insert("INSERT INTO LINE VALUES (?, ?, ?)", id, areaId, address);
}

DeltaDatabaseBuilder& DeltaDatabaseBuilder::manufacturer(std::int64_t id, const std::string& name) {
    return insert("INSERT INTO MANUFACTURER VALUES (?, ?)", id, name);
}

DeltaDatabaseBuilder& DeltaDatabaseBuilder::catalogEntry(std::int64_t id,
                                                         std::int64_t manufacturerId) {
    return insert("INSERT INTO CATALOG_ENTRY VALUES (?, ?)", id, manufacturerId);
}

// The fields go in the column order of DEVICE, which puts lineId before address and catalogEntryId
// last.
DeltaDatabaseBuilder& DeltaDatabaseBuilder::device(const Device& device) {
    return insert("INSERT INTO DEVICE VALUES (?, ?, ?, ?, ?, ?)", device.id, device.projectId,
                  device.lineId, device.address, device.description, device.catalogEntryId);
}

// Two parameters differ in name from their columns: software fills APPLICATION_PROGRAM and groups
// fills COMMUNICATION_PART.
DeltaDatabaseBuilder& DeltaDatabaseBuilder::programming(std::int64_t deviceId,
                                                        std::int64_t software,
                                                        std::int64_t parameters,
                                                        std::int64_t physicalAddress,
                                                        std::int64_t groups) {
    return insert("INSERT INTO DEVICE_PROGRAMMING VALUES (?, ?, ?, ?, ?)", deviceId, software,
                  parameters, physicalAddress, groups);
}

// nullopt gives a type whose LENGTH_IN_BIT is NULL.
DeltaDatabaseBuilder& DeltaDatabaseBuilder::objectType(std::int64_t code,
                                                       std::optional<std::int64_t> lengthInBit) {
    return insert("INSERT INTO OBJECT_TYPE VALUES (?, ?)", code, lengthInBit);
}

DeltaDatabaseBuilder& DeltaDatabaseBuilder::communicationObject(const CommunicationObject& object) {
    return insert("INSERT INTO COMMUNICATION_OBJECT VALUES (?, ?, ?, ?, ?, ?)", object.id,
                  object.number, object.name, object.type, object.priority, object.function);
}

// subgroupsText is stored as given and is not derived from link(), so a test that needs the text
// and the link rows to agree must supply both.
DeltaDatabaseBuilder& DeltaDatabaseBuilder::deviceObject(const DeviceObject& object) {
    return insert("INSERT INTO DEVICE_OBJECT VALUES (?, ?, ?, ?, ?, ?, ?)", object.id,
                  object.deviceId, object.objectId, object.read, object.write, object.visible,
                  object.subgroupsText);
}

// Group levels are chained by row id: a middle group names its main group's id and a subgroup its
// middle group's id. The addresses are stored separately for each level and are not combined here.
DeltaDatabaseBuilder& DeltaDatabaseBuilder::mainGroup(std::int64_t id, std::int64_t projectId,
                                                      std::int64_t address) {
    return insert("INSERT INTO MAINGROUP VALUES (?, ?, ?)", id, projectId, address);
}

DeltaDatabaseBuilder& DeltaDatabaseBuilder::middleGroup(std::int64_t id, std::int64_t mainGroupId,
                                                        std::int64_t address) {
    return insert("INSERT INTO MIDDLEGROUP VALUES (?, ?, ?)", id, mainGroupId, address);
}

DeltaDatabaseBuilder& DeltaDatabaseBuilder::subGroup(std::int64_t id, std::int64_t middleGroupId,
                                                     std::int64_t address,
                                                     const std::string& name) {
    return insert("INSERT INTO SUBGROUP VALUES (?, ?, ?, ?)", id, middleGroupId, address, name);
}

// Ties a subgroup to a DEVICE_OBJECT row, not to a COMMUNICATION_OBJECT: link(4, 9, true) stores
// 4, 9, 1, and false stores 0 in the last column.
DeltaDatabaseBuilder& DeltaDatabaseBuilder::link(std::int64_t subGroupId,
                                                 std::int64_t deviceObjectId, bool send) {
    return insert("INSERT INTO SUBGROUP_TO_OBJECT VALUES (?, ?, ?)", subGroupId, deviceObjectId,
                  std::int64_t{send ? 1 : 0});
}

}  // namespace support
