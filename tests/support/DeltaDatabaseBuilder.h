#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3;

namespace support {

// Writes an SQLite ETS project database: the tables of schema "delta" with the columns the
// engine's statements read. Every helper inserts one row and returns the builder, so a test
// states its data in a few chained lines; rows are on disk as soon as the helper returns.
// Failures raise std::runtime_error.
class DeltaDatabaseBuilder {
public:
    struct Device {
        std::int64_t id = 0;
        std::int64_t projectId = 0;
        std::int64_t lineId = 0;
        std::int64_t address = 0;
        std::string description{};
        std::int64_t catalogEntryId = 0;
    };
    struct CommunicationObject {
        std::int64_t id = 0;
        std::int64_t number = 0;
        std::string name{};
        std::int64_t type = 0;  // an OBJECT_TYPE code
        std::int64_t priority = 0;
        std::string function{};
    };
    struct DeviceObject {
        std::int64_t id = 0;
        std::int64_t deviceId = 0;
        std::int64_t objectId = 0;  // a COMMUNICATION_OBJECT id
        std::optional<std::int64_t> read = 1;
        std::optional<std::int64_t> write = 0;
        std::int64_t visible = 1;
        std::string subgroupsText{};
    };

    // Creates (or empties) the file with every table; without the version table when asked.
    explicit DeltaDatabaseBuilder(const std::string& path, bool withVersionTable = true);
    ~DeltaDatabaseBuilder();
    DeltaDatabaseBuilder(const DeltaDatabaseBuilder&) = delete;
    DeltaDatabaseBuilder& operator=(const DeltaDatabaseBuilder&) = delete;

    // ETS_DATABASE_VERSION row.
    DeltaDatabaseBuilder& version(std::int64_t major, std::int64_t minor);
    // PROJECT row; the project list reads these.
    DeltaDatabaseBuilder& project(std::int64_t id, const std::string& name);

    // Topology: AREA and LINE rows.
    DeltaDatabaseBuilder& area(std::int64_t id, std::int64_t address);
    DeltaDatabaseBuilder& line(std::int64_t id, std::int64_t areaId, std::int64_t address);
    // MANUFACTURER and CATALOG_ENTRY rows.
    DeltaDatabaseBuilder& manufacturer(std::int64_t id, const std::string& name);
    DeltaDatabaseBuilder& catalogEntry(std::int64_t id, std::int64_t manufacturerId);
    // DEVICE row; the device queries also need its programming record.
    DeltaDatabaseBuilder& device(const Device& device);
    // DEVICE_PROGRAMMING row: the four download states of a device.
    DeltaDatabaseBuilder& programming(std::int64_t deviceId, std::int64_t software = 1,
                                      std::int64_t parameters = 1, std::int64_t physicalAddress = 1,
                                      std::int64_t groups = 1);

    // OBJECT_TYPE row; a missing length is NULL.
    DeltaDatabaseBuilder& objectType(std::int64_t code, std::optional<std::int64_t> lengthInBit);
    DeltaDatabaseBuilder& communicationObject(const CommunicationObject& object);
    DeltaDatabaseBuilder& deviceObject(const DeviceObject& object);

    // Group addresses: MAINGROUP, MIDDLEGROUP and SUBGROUP rows, and a SUBGROUP_TO_OBJECT link.
    DeltaDatabaseBuilder& mainGroup(std::int64_t id, std::int64_t projectId, std::int64_t address);
    DeltaDatabaseBuilder& middleGroup(std::int64_t id, std::int64_t mainGroupId,
                                      std::int64_t address);
    DeltaDatabaseBuilder& subGroup(std::int64_t id, std::int64_t middleGroupId,
                                   std::int64_t address, const std::string& name);
    DeltaDatabaseBuilder& link(std::int64_t subGroupId, std::int64_t deviceObjectId,
                               bool send = false);

    // Runs any other statement on the file (unqualified table names), for cases the helpers
    // do not cover.
    DeltaDatabaseBuilder& exec(const std::string& sql);

private:
    template <class... Values>
    DeltaDatabaseBuilder& insert(const char* sql, const Values&... values);

    sqlite3* db_ = nullptr;
};

}  // namespace support
