/*
 * Reads project data from the ETS database through SQL. The statement builders put a numeric id
 * into fixed text, and runLogged executes the result and logs a statement that cannot be run.
 * Devices, groups and communication objects go back to the caller as open queries that the caller
 * owns, with null meaning failure; the export needs all three before it writes anything. The
 * subgroup and version methods read their rows themselves and hand back text. GetDBVersion also
 * serves archive projects, where it asks the current project instead of the database.
 */
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/Guard.h"
#include "engine/UnitConstants.h"
#include "engine/UnitDM.h"
#include "engine/UnitUtilities.h"
#include "platform/SaDataset.h"

namespace {

using Query = std::unique_ptr<platform::TSaDs>;

// The GROUP BY list repeats the ten selected columns with no aggregate, so its effect is to remove
// duplicate rows; a column added to the SELECT must be added there too. The inner joins leave out
// a device that has no programming row, line, area, catalog entry or manufacturer.
std::string devicesStatement(std::int32_t projectID) {
    return std::string(
               "SELECT delta.LINE.LINE_ADDRESS,  delta.AREA.AREA_ADDRESS,  "
               "delta.DEVICE.DEVICE_ADDRESS,  delta.DEVICE.DEVICE_ID as id_ets_device,  "
               "delta.DEVICE.DEVICE_DESCRIPTION as ets_name,  "
               "delta.DEVICE_PROGRAMMING.APPLICATION_PROGRAM as load_software,  "
               "delta.DEVICE_PROGRAMMING.PARAMETERS as load_parameters,  "
               "delta.DEVICE_PROGRAMMING.PHYSICAL_ADDRESS as load_phaddr,  "
               "delta.DEVICE_PROGRAMMING.COMMUNICATION_PART as load_eibgroups, "
               "delta.MANUFACTURER.MANUFACTURER_NAME as MANUFACTURER FROM "
               "((delta.DEVICE_PROGRAMMING INNER JOIN ((delta.DEVICE INNER JOIN delta.LINE ON "
               "delta.DEVICE.LINE_ID = delta.LINE.LINE_ID) INNER JOIN delta.AREA ON "
               "delta.LINE.AREA_ID = delta.AREA.AREA_ID) ON delta.DEVICE_PROGRAMMING.DEVICE_ID = "
               "delta.DEVICE.DEVICE_ID) INNER JOIN delta.CATALOG_ENTRY ON "
               "delta.DEVICE.CATALOG_ENTRY_ID = delta.CATALOG_ENTRY.CATALOG_ENTRY_ID) INNER JOIN "
               "delta.MANUFACTURER ON delta.CATALOG_ENTRY.MANUFACTURER_ID = "
               "delta.MANUFACTURER.MANUFACTURER_ID WHERE (delta.DEVICE.PROJECT_ID = ") +
           std::to_string(projectID) +
           ")"
           "GROUP BY delta.LINE.LINE_ADDRESS,  "
           "delta.AREA.AREA_ADDRESS,  "
           "delta.DEVICE.DEVICE_ADDRESS,  "
           "delta.DEVICE.DEVICE_ID,  "
           "delta.DEVICE.DEVICE_DESCRIPTION,  "
           "delta.DEVICE_PROGRAMMING.APPLICATION_PROGRAM,  "
           "delta.DEVICE_PROGRAMMING.PARAMETERS,  "
           "delta.DEVICE_PROGRAMMING.PHYSICAL_ADDRESS,  "
           "delta.DEVICE_PROGRAMMING.COMMUNICATION_PART, "
           "delta.MANUFACTURER.MANUFACTURER_NAME "
           "ORDER BY delta.LINE.LINE_ADDRESS, delta.AREA.AREA_ADDRESS, "
           "delta.DEVICE.DEVICE_ADDRESS; ";
}

// Yields one row per subgroup, merged over its visible linked objects. Max picks the largest
// value, so objects of 1 and 8 bits give 8, and one readable object is enough to make the group
// readable. ISNULL turns a missing value into 0. Visibility is in the GROUP BY so that HAVING can
// test it, and keeping just the value 1 prevents a second row for the same subgroup. Subgroups
// without a visible linked object do not appear.
std::string groupsStatement(std::int32_t projectID) {
    return std::string(
               "SELECT delta.SUBGROUP.SUBGROUP_ID AS id_ets_eibgroup, "
               "delta.MAINGROUP.MAINGROUP_ADDRESS, delta.MIDDLEGROUP.MIDDLEGROUP_ADDRESS, "
               "delta.SUBGROUP.SUBGROUP_ADDRESS,  Max(ISNULL(delta.OBJECT_TYPE.LENGTH_IN_BIT,0)) "
               "AS LENGTH_IN_BIT, Max(ISNULL(delta.DEVICE_OBJECT.OBJECT_READ,0)) AS OBJECT_READ, "
               "Max(ISNULL(delta.DEVICE_OBJECT.OBJECT_WRITE,0)) AS OBJECT_WRITE, "
               "delta.MAINGROUP.PROJECT_ID, delta.SUBGROUP.SUBGROUP_NAME AS Ets_name FROM "
               "delta.OBJECT_TYPE INNER JOIN (((delta.SUBGROUP_TO_OBJECT INNER JOIN  "
               "((delta.SUBGROUP INNER JOIN delta.MIDDLEGROUP ON delta.SUBGROUP.MIDDLEGROUP_ID = "
               "delta.MIDDLEGROUP.MIDDLEGROUP_ID)  INNER JOIN delta.MAINGROUP ON "
               "delta.MIDDLEGROUP.MAINGROUP_ID = delta.MAINGROUP.MAINGROUP_ID)  ON "
               "delta.SUBGROUP_TO_OBJECT.SUBGROUP_ID = delta.SUBGROUP.SUBGROUP_ID)  INNER JOIN "
               "delta.DEVICE_OBJECT ON delta.SUBGROUP_TO_OBJECT.DEVICE_OBJECT_ID = "
               "delta.DEVICE_OBJECT.DEVICE_OBJECT_ID)  INNER JOIN delta.COMMUNICATION_OBJECT ON "
               "delta.DEVICE_OBJECT.OBJECT_ID = delta.COMMUNICATION_OBJECT.OBJECT_ID) ON "
               "delta.OBJECT_TYPE.OBJECT_TYPE_CODE = delta.COMMUNICATION_OBJECT.OBJECT_TYPE GROUP "
               "BY delta.SUBGROUP.SUBGROUP_ID, delta.MAINGROUP.MAINGROUP_ADDRESS, "
               "delta.MIDDLEGROUP.MIDDLEGROUP_ADDRESS, delta.SUBGROUP.SUBGROUP_ADDRESS, "
               "delta.MAINGROUP.PROJECT_ID, delta.DEVICE_OBJECT.DEVICE_OBJECT_VISIBLE, "
               "delta.SUBGROUP.SUBGROUP_NAME HAVING (delta.MAINGROUP.PROJECT_ID=") +
           std::to_string(projectID) +
           ") AND (delta.DEVICE_OBJECT.DEVICE_OBJECT_VISIBLE=1) "
           "ORDER BY delta.MAINGROUP.MAINGROUP_ADDRESS, delta.MIDDLEGROUP.MIDDLEGROUP_ADDRESS, "
           "delta.SUBGROUP.SUBGROUP_ADDRESS;";
}

// Lists the visible objects of the project, sorted by device and then by object number.
// DEVICE_OBJECT_ID identifies the object on its device and is the key by which subgroupsStatement
// finds its group addresses; OBJECT_ID refers to the communication object definition, which is a
// different key.
std::string objectsStatement(std::int32_t projectID) {
    return std::string(
               "SELECT delta.DEVICE_OBJECT.DEVICE_ID AS id_ets_device,  "
               "delta.COMMUNICATION_OBJECT.OBJECT_ID AS id_ets_commobject,  "
               "delta.COMMUNICATION_OBJECT.OBJECT_NUMBER,  delta.COMMUNICATION_OBJECT.OBJECT_NAME, "
               " delta.DEVICE_OBJECT.OBJECT_READ,  delta.DEVICE_OBJECT.OBJECT_WRITE,  "
               "delta.OBJECT_TYPE.LENGTH_IN_BIT,  delta.DEVICE_OBJECT.OBJECT_SUBGROUPS_TEXT, "
               "delta.COMMUNICATION_OBJECT.OBJECT_PRIORITY, "
               "delta.COMMUNICATION_OBJECT.OBJECT_FUNCTION, delta.DEVICE_OBJECT.DEVICE_OBJECT_ID "
               "FROM ((delta.DEVICE INNER JOIN delta.DEVICE_OBJECT ON delta.DEVICE.DEVICE_ID = "
               "delta.DEVICE_OBJECT.DEVICE_ID)  INNER JOIN delta.COMMUNICATION_OBJECT ON "
               "delta.DEVICE_OBJECT.OBJECT_ID = delta.COMMUNICATION_OBJECT.OBJECT_ID)  INNER JOIN "
               "delta.OBJECT_TYPE ON delta.COMMUNICATION_OBJECT.OBJECT_TYPE = "
               "delta.OBJECT_TYPE.OBJECT_TYPE_CODE WHERE "
               "(delta.DEVICE_OBJECT.DEVICE_OBJECT_VISIBLE = 1 ) AND (delta.DEVICE.PROJECT_ID = ") +
           std::to_string(projectID) +
           ") "
           "ORDER BY delta.DEVICE_OBJECT.DEVICE_ID, delta.COMMUNICATION_OBJECT.OBJECT_NUMBER; ";
}

// Sorting by SEND in descending order puts the links with the higher SEND value first.
// GetObjectSubgroups keeps that order in its text, so changing the sort changes the exported order
// of addresses.
std::string subgroupsStatement(std::int32_t deviceObjectID) {
    return std::string(
               "SELECT delta.DEVICE_OBJECT.DEVICE_OBJECT_ID,  delta.MAINGROUP.MAINGROUP_ADDRESS,  "
               "delta.MIDDLEGROUP.MIDDLEGROUP_ADDRESS,  delta.SUBGROUP.SUBGROUP_ADDRESS, "
               "delta.SUBGROUP_TO_OBJECT.SEND FROM (delta.SUBGROUP_TO_OBJECT INNER JOIN "
               "((delta.SUBGROUP INNER JOIN  delta.MIDDLEGROUP ON delta.SUBGROUP.MIDDLEGROUP_ID = "
               "delta.MIDDLEGROUP.MIDDLEGROUP_ID)  INNER JOIN delta.MAINGROUP ON "
               "delta.MIDDLEGROUP.MAINGROUP_ID = delta.MAINGROUP.MAINGROUP_ID)  ON "
               "delta.SUBGROUP_TO_OBJECT.SUBGROUP_ID = delta.SUBGROUP.SUBGROUP_ID)  INNER JOIN "
               "delta.DEVICE_OBJECT ON delta.SUBGROUP_TO_OBJECT.DEVICE_OBJECT_ID = "
               "delta.DEVICE_OBJECT.DEVICE_OBJECT_ID WHERE delta.DEVICE_OBJECT.DEVICE_OBJECT_ID "
               "= ") +
           std::to_string(deviceObjectID) +
           " "
           "ORDER BY delta.DEVICE_OBJECT.DEVICE_OBJECT_ID ASC, delta.SUBGROUP_TO_OBJECT.SEND desc;";
}

const char* const versionStatement =
    "SELECT \"delta\".\"ETS_DATABASE_VERSION\".\"MAJOR_VERSION_NUMBER\", "
    "\"delta\".\"ETS_DATABASE_VERSION\".\"MINOR_VERSION_NUMBER\" FROM "
    "\"delta\".\"ETS_DATABASE_VERSION\"";

// Runs one statement; a statement that cannot be run is logged under procedure.
Query runLogged(TDM& dm, const std::string& sql, const char* procedure) {
    // OpenSaQuery reports a failure through a null result and this text, not through the result
    // alone, so the text has to be passed on to the log here before it goes out of scope.
    std::string errorText;
    Query query = OpenSaQuery(dm.SaDbConnection, sql, errorText);
    if (!query) dm.LogSQLError(sql, "UnitDM", procedure, errorText);
    return query;
}

// Gives the three project queries one failure result: null comes back both for a statement that
// could not be run, which runLogged has logged, and for an exception caught by the guard. Callers
// test the pointer and need no handler of their own.
Query projectQuery(TDM& dm, const std::string& sql, const char* procedure) {
    return guarded(dm, "UnitDM", procedure, Query(), [&] { return runLogged(dm, sql, procedure); });
}

}  // namespace

Query TDM::GetDevices(std::int32_t projectID) {
    return projectQuery(*this, devicesStatement(projectID), "GetDevices");
}

Query TDM::GetEIBGroups(std::int32_t projectID) {
    return projectQuery(*this, groupsStatement(projectID), "GetEIBGroups");
}

Query TDM::GetCommunicationObjects(std::int32_t projectID) {
    return projectQuery(*this, objectsStatement(projectID), "GetCommunicationObjects");
}

void TDM::GetObjectSubgroups(std::int32_t deviceObjectID, std::string& subgroups) {
    // Cleared outside the guard, so text from an earlier object cannot survive a failed query. An
    // empty result can therefore mean either no links or a statement that could not be run.
    subgroups.clear();
    // Logged under the device query's name, as the export log has always shown it.
    guarded(*this, "UnitDM", "GetDevices", [&] {
        const Query links = runLogged(*this, subgroupsStatement(deviceObjectID), "GetDevices");
        if (!links) return;
        for (; !links->Eof(); links->Next()) {
            // Each address is followed by a blank, the last one included: two links give "1/2/3
            // 1/2/4 ". Callers that compare or store the text must allow for the trailing blank.
            subgroups += links->FieldAsString("MAINGROUP_ADDRESS") + "/" +
                         links->FieldAsString("MIDDLEGROUP_ADDRESS") + "/" +
                         links->FieldAsString("SUBGROUP_ADDRESS") + " ";
        }
    });
}

void TDM::GetDBVersion(std::string& version) {
    guarded(*this, "UnitDM", "GetDBVersion", [&] {
        if (DBKind == DBKindKnxProj) {
            // Export2KvraFile sets CurrentProject for an archive export and clears it at the end,
            // so this branch works while such an export is running. The exception leaves version
            // as the caller passed it.
            if (CurrentProject == nullptr) throw std::runtime_error("No project is being exported");
            version = "(tool version) " + CurrentProject->ToolVersion;
            return;
        }
        const Query row = runLogged(*this, versionStatement, "GetDBVersion");
        // Reads the row the query stands on after opening, without a call to Next. Major 1 and
        // minor 3 give "1.3". A statement that could not be run has been logged by then and gives
        // a readable placeholder, so the caller can still print a version.
        version = row ? row->FieldAsString("MAJOR_VERSION_NUMBER") + "." +
                            row->FieldAsString("MINOR_VERSION_NUMBER")
                      : "Not Available";
    });
}
