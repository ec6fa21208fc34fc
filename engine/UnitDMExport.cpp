#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/Guard.h"
#include "engine/UnitConstants.h"
#include "engine/UnitDM.h"
#include "engine/UnitTXTFileGenerator.h"
#include "engine/UnitUtilities.h"
#include "engine/VersionInfo.h"
#include "platform/Clock.h"
#include "platform/DataSet.h"
#include "platform/Locale.h"

namespace {

const char* const DevicesMySQL =
    "INSERT INTO `xoops_kelvora_eib_import_device`  ( `id_ets_device` ,`phaddr` , `ets_name` , "
    "`manufacturer` , `load_phaddr` , `load_software` , `load_parameters` , `load_eibgroups` ) "
    "VALUES ( %s );";
const char* const DevicesSQLite =
    "INSERT INTO KVRAD_EIB_IMPORT_DEVICE (ID_ETS_DEVICE,  PHADDR, ETS_NAME, MANUFACTURER)  "
    "VALUES( %s );";
const char* const GroupsMySQL =
    "INSERT INTO `xoops_kelvora_eib_import_eibgroup` ( `id_ets_eibgroup` , `maingroup_address` , "
    "`middlegroup_address` , `subgroup_address` , `address` , `ets_name`, `object_read` , "
    "`object_write` , `length_in_bit` ) VALUES ( %s ); ";
const char* const GroupsSQLite =
    "INSERT INTO KVRAD_EIB_IMPORT_EIBGROUP (ID_ETS_EIBGROUP,  MAINGROUP_ADDRESS, "
    "MIDDLEGROUP_ADDRESS, SUBGROUP_ADDRESS, ADDRESS, ETS_NAME, OBJECT_READ, OBJECT_WRITE, "
    "LENGTH_IN_BIT)  VALUES( %s );";
const char* const CommObjectsMySQL =
    "INSERT INTO `xoops_kelvora_eib_import_commobject` ( `id_ets_commobject` , `id_ets_device` , "
    "`number` , `object_name` , `function` , `priority` , `object_read` , `object_write` , "
    "`length_in_bit` , `object_subgroups_text`) VALUES ( %s )";
const char* const CommObjectsSQLite =
    "INSERT INTO KVRAD_EIB_IMPORT_COMMOBJECT (ID_ETS_COMMOBJECT,  ID_ETS_DEVICE, NUMBER, "
    "OBJECT_NAME, `FUNCTION`, PRIORITY, OBJECT_READ, OBJECT_WRITE, LENGTH_IN_BIT, "
    "OBJECT_SUBGROUPS_TEXT)  VALUES( %s );";

std::string commentMarker(bool sqliteDialect) {
    return sqliteDialect ? "--" : "#";
}

// The values go in as they are: a "%" among them is no format directive. MySQL reads a "\" in
// a literal as an escape, so there each one is doubled: every one lies inside a literal, and
// the list begins and ends with an apostrophe, which ReplaceString's trim keeps.
std::string fillTemplate(const std::string& statement, const std::string& values,
                         bool sqliteDialect) {
    const std::size_t at = statement.find("%s");
    const std::string list = sqliteDialect ? values : ReplaceString(values, "\\", "\\\\");
    return statement.substr(0, at) + list + statement.substr(at + 2);
}

std::string v(const std::string& text) {
    return QuoteSQLValue(text, false, true);
}

// A header text stays on its comment line: each CR and LF becomes a blank.
std::string oneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

// A name: its line breaks become one blank, and it is trimmed.
std::string n(const std::string& text) {
    return ReplaceString(text, "\r\n", " ");
}

std::string creationDate() {
    const platform::DateTime date = platform::now();
    const std::string day = TwoDigits(date.day) + " " + platform::shortMonthName(date.month) +
                            ", " + std::to_string(date.year);
    const platform::DateTime time = platform::now();
    return day + " at " + TwoDigits(time.hour) + ":" + TwoDigits(time.minute);
}

TTXTFileGenerator& exportWriter(TDM& dm) {
    if (!dm.TXTGenerator) throw std::logic_error("No export file writer");
    return *dm.TXTGenerator;
}

}  // namespace

void TDM::AppendHeader(bool sqliteDialect) {
    guarded(*this, "UnitDM", "AppendHeader", [&] {
        TTXTFileGenerator& writer = exportWriter(*this);
        const std::string m = commentMarker(sqliteDialect);
        writer.WriteLine(m + GetVersionInfoString("ProductName") + " File Generated");
        writer.WriteLine(m + "Tool Version: " + GetFileVersionString(1));
        writer.WriteLine(m + HeaderWebAddress);
        writer.WriteLine(m);
        writer.WriteLine(m + "Creation Date: " + creationDate());
        writer.WriteLine(m);
        writer.WriteLine(m + "ETS Database file name: `" + oneLine(DBFileName) + "`");
        std::string version;
        GetDBVersion(version);
        writer.WriteLine(m + "DB version: " + version);
        writer.WriteLine(m + "ETS Project name: `" + oneLine(ProjectName) + "`");
    });
}

bool TDM::AppendDevices(platform::TDataSet* devices, bool sqliteDialect) {
    return guarded(*this, "UnitDM", "AppendDevices", false, [&] {
        if (devices == nullptr) return false;
        TTXTFileGenerator& writer = exportWriter(*this);
        const std::string statement = sqliteDialect ? DevicesSQLite : DevicesMySQL;
        for (; !devices->Eof(); devices->Next()) {
            const std::string phaddr = devices->FieldAsString("Line_Address") + "." +
                                       devices->FieldAsString("area_Address") + "." +
                                       devices->FieldAsString("Device_Address");
            std::string values = v(devices->FieldAsString("id_ets_device")) + ", " + v(phaddr) +
                                 ", " + v(n(devices->FieldAsString("ets_name"))) + ", " +
                                 v(n(devices->FieldAsString("manufacturer")));
            if (!sqliteDialect) {
                values += ", " + v(devices->FieldAsString("load_phaddr")) + ", " +
                          v(devices->FieldAsString("load_software")) + ", " +
                          v(devices->FieldAsString("load_parameters")) + ", " +
                          v(devices->FieldAsString("load_eibgroups"));
            }
            writer.WriteLine(fillTemplate(statement, values, sqliteDialect));
        }
        return true;
    });
}

bool TDM::AppendEIBGroups(platform::TDataSet* groups, bool sqliteDialect) {
    return guarded(*this, "UnitDM", "AppendEIBGroups", false, [&] {
        if (groups == nullptr) return false;
        TTXTFileGenerator& writer = exportWriter(*this);
        const std::string statement = sqliteDialect ? GroupsSQLite : GroupsMySQL;
        for (groups->First(); !groups->Eof(); groups->Next()) {
            if (DBKind == DBKindKnxProj && !groups->FieldAsBoolean("export")) continue;
            const std::string main = groups->FieldAsString("maingroup_address");
            const std::string middle = groups->FieldAsString("middlegroup_address");
            const std::string sub = groups->FieldAsString("subgroup_address");
            const std::string values = v(groups->FieldAsString("id_ets_eibgroup")) + ", " +
                                       v(main) + ", " + v(middle) + ", " + v(sub) + ", " +
                                       v(main + "/" + middle + "/" + sub) + ", " +
                                       v(n(groups->FieldAsString("ets_name"))) + ", " +
                                       v(groups->FieldAsString("object_read")) + "," +
                                       v(groups->FieldAsString("object_write")) + "," +
                                       v(groups->FieldAsString("length_in_bit"));
            writer.WriteLine(fillTemplate(statement, values, sqliteDialect));
        }
        return true;
    });
}

bool TDM::AppendCommunicationObjects(platform::TDataSet* objects, bool sqliteDialect) {
    return guarded(*this, "UnitDM", "AppendCommunicationObjects", false, [&] {
        if (objects == nullptr) return false;
        TTXTFileGenerator& writer = exportWriter(*this);
        const std::string statement = sqliteDialect ? CommObjectsSQLite : CommObjectsMySQL;
        for (; !objects->Eof(); objects->Next()) {
            std::string subgroups;
            if (DBKind == DBKindSybase8) {
                GetObjectSubgroups(objects->FieldAsInteger("DEVICE_OBJECT_ID"), subgroups);
            } else {
                subgroups = objects->FieldAsString("object_subgroups_text");
            }
            const std::string values = v(objects->FieldAsString("id_ets_commobject")) + "," +
                                       v(objects->FieldAsString("id_ets_device")) + "," +
                                       v(objects->FieldAsString("OBJECT_NUMBER")) + "," +
                                       v(n(objects->FieldAsString("OBJECT_NAME"))) + "," +
                                       v(objects->FieldAsString("OBJECT_FUNCTION")) + "," +
                                       v(objects->FieldAsString("OBJECT_PRIORITY")) + "," +
                                       v(objects->FieldAsString("object_read")) + "," +
                                       v(objects->FieldAsString("object_write")) + "," +
                                       v(objects->FieldAsString("length_in_bit")) + "," +
                                       v(subgroups);
            writer.WriteLine(fillTemplate(statement, values, sqliteDialect));
        }
        return true;
    });
}
