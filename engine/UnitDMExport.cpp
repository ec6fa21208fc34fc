/*
 * Writes the SQL script of an export: a comment header, then INSERT lines for devices, groups and
 * communication objects, in a MySQL or SQLite form picked by sqliteDialect. Each section hands its
 * statement to StatementLine, walks the row set it was given, fills in one row at a time and
 * passes the finished line to the TDM's writer. Nothing but order ties the values to the column
 * list, so a change to one needs the same change in the other. A section returns false without a
 * row set, and true once the walk ends, also when the set held no rows.
 */
#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/Guard.h"
#include "engine/UnitConstants.h"
#include "engine/UnitDM.h"
#include "engine/UnitTXTFileGenerator.h"
#include "engine/UnitUtilities.h"
#include "engine/VersionInfo.h"
#include "platform/Clock.h"
#include "platform/DataSet.h"
#include "platform/Locale.h"
#include "platform/NativePath.h"

namespace {

using platform::TFieldRef;

// The MySQL statement names four load_ columns that the SQLite one does not, so AppendDevices adds
// four more values for MySQL. Like the other statements below, each holds one "%s", the place
// where StatementLine cuts it.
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

// The header puts its text straight after the marker. MySQL takes "--" as a comment only when a
// blank or control character follows, while "#" needs none; SQLite does not know "#".
std::string commentMarker(bool sqliteDialect) {
    return sqliteDialect ? "--" : "#";
}

// One INSERT line of a section, built in one buffer that keeps its capacity from row to row.
// The values go in as they are: a "%" among them is no format directive. MySQL reads a "\" in
// a literal as an escape, so there each one is doubled; every one lies inside a literal.
class StatementLine {
public:
    // Cuts the statement around "%s": from "VALUES ( %s );" the head keeps everything up to
    // "VALUES ( " and the tail is " );". The tail is measured from head_, so head_ must stay
    // declared before tail_. A statement without "%s" makes the second substr throw
    // std::out_of_range.
    StatementLine(std::string_view statement, bool sqliteDialect)
        : head_(statement.substr(0, statement.find("%s"))),
          tail_(statement.substr(head_.size() + 2)),
          doubleBackslashes_(!sqliteDialect) {}

    StatementLine& begin() {
        line_.assign(head_);
        return *this;
    }
    // Goes into the line unquoted and unescaped, so it is for fixed text such as ", " and not for
    // data.
    StatementLine& separator(std::string_view text) {
        line_ += text;
        return *this;
    }
    // A text as its literal, blanks kept.
    StatementLine& value(std::string_view text) {
        QuoteSQLValue(line_, text, false, true, doubleBackslashes_);
        return *this;
    }
    // A name: its line breaks become one blank, and it is trimmed.
    StatementLine& name(std::string_view text) {
        // The text must not be a view into scratch_, which is emptied before the text is read.
        scratch_.clear();
        AppendReplaced(scratch_, text, "\r\n", " ");
        return value(scratch_);
    }
    // Three texts joined by one character, as one literal.
    StatementLine& joined(std::string_view first, char between, std::string_view second,
                          std::string_view third) {
        // The parts are put together before quoting, so 1, 2 and 3 with '/' give the single
        // literal 1/2/3 rather than three values.
        scratch_.assign(first);
        scratch_ += between;
        scratch_ += second;
        scratch_ += between;
        scratch_ += third;
        return value(scratch_);
    }
    // Call it once per begin(), as a second call would append the tail again. The reference shows
    // the line only until the next begin() overwrites it.
    const std::string& end() {
        line_ += tail_;
        return line_;
    }

private:
    // Views into the statement, not copies: the statement must outlive this object, as the
    // constants above do.
    std::string_view head_;
    std::string_view tail_;
    bool doubleBackslashes_;
    std::string line_;
    std::string scratch_;
};

// A header text stays on its comment line: each CR and LF becomes a blank.
std::string oneLine(std::string text) {
    // One blank per character, so the length stays the same and a CR LF pair leaves two blanks.
    // Left in, a break would put the rest of the text on a line without a marker, where it would
    // be read as SQL.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

std::string creationDate() {
    const platform::DateTime date = platform::now();
    const std::string day = TwoDigits(date.day) + " " + platform::shortMonthName(date.month) +
                            ", " + std::to_string(date.year);
    const platform::DateTime time = platform::now();
    return day + " at " + TwoDigits(time.hour) + ":" + TwoDigits(time.minute);
}

// A section handed no row set: its reader read nothing, and the incomplete-export box sends the
// user to the log, which must say so.
bool noRowSet(TDM& dm, const char* procedure, const char* missing) {
    // Returns false so that a section can log and give its result in one return statement.
    dm.LogErrorMessage(missing, "UnitDM", procedure);
    return false;
}

// The sections call this inside their guarded body, so a missing writer surfaces there as an
// exception instead of a null dereference.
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
        writer.WriteLine(m + "ETS Database file name: `" + oneLine(platform::pathText(DBFileName)) +
                         "`");
        // The version is fetched only now, after the lines above have gone to the writer; a
        // failure here leaves those lines in place.
        std::string version;
        GetDBVersion(version);
        writer.WriteLine(m + "DB version: " + version);
        writer.WriteLine(m + "ETS Project name: `" + oneLine(ProjectName) + "`");
    });
}

bool TDM::AppendDevices(platform::TDataSet* devices, bool sqliteDialect) {
    return guarded(*this, "UnitDM", "AppendDevices", false, [&] {
        if (devices == nullptr) {
            return noRowSet(*this, "AppendDevices",
                            "The devices were not written: no devices were read");
        }
        TTXTFileGenerator& writer = exportWriter(*this);
        StatementLine line(sqliteDialect ? DevicesSQLite : DevicesMySQL, sqliteDialect);
        TFieldRef lineAddress("Line_Address"), areaAddress("area_Address"),
            deviceAddress("Device_Address"), id("id_ets_device"), name("ets_name"),
            manufacturer("manufacturer"), loadPhaddr("load_phaddr"), loadSoftware("load_software"),
            loadParameters("load_parameters"), loadGroups("load_eibgroups");
        // The walk starts at the row the set stands on, without a call to First, and leaves the
        // set at its end. Rows before the current one are not written.
        for (; !devices->Eof(); devices->Next()) {
            // These three views are used only after further FieldText calls on the same row, so
            // they have to stay valid until Next.
            const std::string_view lineText = devices->FieldText(lineAddress);
            const std::string_view areaText = devices->FieldText(areaAddress);
            const std::string_view deviceText = devices->FieldText(deviceAddress);
            line.begin().value(devices->FieldText(id)).separator(", ");
            line.joined(lineText, '.', areaText, deviceText).separator(", ");
            line.name(devices->FieldText(name)).separator(", ");
            line.name(devices->FieldText(manufacturer));
            // Each separator comes before its value here, so the SQLite line ends after the
            // manufacturer with no trailing comma.
            if (!sqliteDialect) {
                line.separator(", ").value(devices->FieldText(loadPhaddr));
                line.separator(", ").value(devices->FieldText(loadSoftware));
                line.separator(", ").value(devices->FieldText(loadParameters));
                line.separator(", ").value(devices->FieldText(loadGroups));
            }
            writer.WriteLine(line.end());
        }
        return true;
    });
}

bool TDM::AppendEIBGroups(platform::TDataSet* groups, bool sqliteDialect) {
    return guarded(*this, "UnitDM", "AppendEIBGroups", false, [&] {
        if (groups == nullptr) {
            return noRowSet(*this, "AppendEIBGroups",
                            "The EIB groups were not written: no groups were read");
        }
        TTXTFileGenerator& writer = exportWriter(*this);
        StatementLine line(sqliteDialect ? GroupsSQLite : GroupsMySQL, sqliteDialect);
        TFieldRef mainAddress("maingroup_address"), middleAddress("middlegroup_address"),
            subAddress("subgroup_address"), id("id_ets_eibgroup"), name("ets_name"),
            read("object_read"), write("object_write"), length("length_in_bit");
        // Rewinds first, so the result does not depend on where an earlier reader left the set.
        for (groups->First(); !groups->Eof(); groups->Next()) {
            // The "export" field is asked for only when the source is a knxproj archive; for other
            // kinds every row is written. The continue still runs Next, so a skipped row cannot
            // stall the loop.
            if (DBKind == DBKindKnxProj && !groups->FieldAsBoolean("export")) continue;
            const std::string_view main = groups->FieldText(mainAddress);
            const std::string_view middle = groups->FieldText(middleAddress);
            const std::string_view sub = groups->FieldText(subAddress);
            line.begin().value(groups->FieldText(id)).separator(", ");
            // The address goes out twice: main 1, middle 2 and sub 3 give three literals of their
            // own, then 1/2/3 as the address column.
            line.value(main).separator(", ").value(middle).separator(", ").value(sub);
            line.separator(", ").joined(main, '/', middle, sub).separator(", ");
            line.name(groups->FieldText(name)).separator(", ");
            line.value(groups->FieldText(read)).separator(",");
            line.value(groups->FieldText(write)).separator(",");
            line.value(groups->FieldText(length));
            writer.WriteLine(line.end());
        }
        return true;
    });
}

bool TDM::AppendCommunicationObjects(platform::TDataSet* objects, bool sqliteDialect) {
    return guarded(*this, "UnitDM", "AppendCommunicationObjects", false, [&] {
        if (objects == nullptr) {
            return noRowSet(*this, "AppendCommunicationObjects",
                            "The communication objects were not written: no objects were read");
        }
        TTXTFileGenerator& writer = exportWriter(*this);
        StatementLine line(sqliteDialect ? CommObjectsSQLite : CommObjectsMySQL, sqliteDialect);
        TFieldRef subgroupsText("object_subgroups_text"), id("id_ets_commobject"),
            device("id_ets_device"), number("OBJECT_NUMBER"), name("OBJECT_NAME"),
            function("OBJECT_FUNCTION"), priority("OBJECT_PRIORITY"), read("object_read"),
            write("object_write"), length("length_in_bit");
        // Declared outside the loop because subgroups may be a view into it, which must hold until
        // the line is built.
        std::string built;
        for (; !objects->Eof(); objects->Next()) {
            std::string_view subgroups;
            // For this kind the subgroup text is put together per object from its
            // DEVICE_OBJECT_ID; the other kinds carry it ready in the row.
            if (DBKind == DBKindSybase8) {
                GetObjectSubgroups(objects->FieldAsInteger("DEVICE_OBJECT_ID"), built);
                subgroups = built;
            } else {
                subgroups = objects->FieldText(subgroupsText);
            }
            line.begin().value(objects->FieldText(id)).separator(",");
            line.value(objects->FieldText(device)).separator(",");
            line.value(objects->FieldText(number)).separator(",");
            line.name(objects->FieldText(name)).separator(",");
            // The function text goes through value, not name, so unlike the object name it keeps
            // its line breaks and outer blanks.
            line.value(objects->FieldText(function)).separator(",");
            line.value(objects->FieldText(priority)).separator(",");
            line.value(objects->FieldText(read)).separator(",");
            line.value(objects->FieldText(write)).separator(",");
            line.value(objects->FieldText(length)).separator(",");
            line.value(subgroups);
            writer.WriteLine(line.end());
        }
        return true;
    });
}
