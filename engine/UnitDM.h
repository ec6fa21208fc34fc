#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>

#include "engine/ZQListItem.h"
#include "platform/AdoConnection.h"
#include "platform/FileDialog.h"
#include "platform/NativePath.h"
#include "platform/NativeXml.h"
#include "platform/SaDataset.h"

namespace platform {
class TClientDataSet;
class TDataSet;
}  // namespace platform

class TApplicationFile;
class TZQ_EventLogger;
class TZQ_File_Logger;
class TLocalizer;
class TTXTFileGenerator;

// Orders application identifiers without regard to case, as the document cache looks them up.
struct CaseInsensitiveLess {
    bool operator()(const std::string& left, const std::string& right) const;
};

// Application identifier to what the export needs of its application document, for one
// archive export.
using TManufacturerFiles =
    std::map<std::string, std::unique_ptr<TApplicationFile>, CaseInsensitiveLess>;

// The conversion engine's data module: settings, logging, texts, the open store and the export
// that is running. One instance, DM, lives from start-up to the end of the program.
// Its methods live in one .cpp per role: UnitDM.cpp (creation, settings, language, log),
// UnitDMSources.cpp (detection, opening), UnitDMDatabase.cpp (database queries),
// UnitDMArchive.cpp (archive documents, groups, devices), UnitDMCommObjects.cpp (communication
// objects), UnitDMEntities.cpp (character references), UnitDMExport.cpp (export file writers),
// UnitDMDriver.cpp (the export driver).
class TDM {
public:
    // Makes the components, then runs DataModuleCreate.
    TDM();
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // Components.
    platform::TOpenDialog dlgBrowse;
    platform::TADOConnection DBConn;
    platform::TSaDb SaDbConnection;

    // Fields.
    std::unique_ptr<TZQ_EventLogger> EventLogger;
    std::unique_ptr<TZQ_File_Logger> FileLogger;
    platform::NativePath LogFolder;
    platform::NativePath LastPath4DB;
    platform::NativePath LastPathExport;
    platform::NativePath DBFileName;
    platform::NativePath ExportFileName;
    std::uint8_t DBKind;
    std::unique_ptr<TTXTFileGenerator> TXTGenerator;
    std::string ProjectName;
    std::unique_ptr<TLocalizer> Localizer;
    std::string LanguageCode;
    std::string LastDBType;
    platform::NativePath ProjectsFolder;
    // The folder the latest archive opening made to hold ProjectsFolder; "" once it is gone.
    platform::NativePath PrivateFolder;
    std::unique_ptr<platform::TNativeXml> MasterXml;
    std::unique_ptr<platform::TNativeXml> ProjectXml;
    std::unique_ptr<TManufacturerFiles> ManufacturerFiles;
    TZQ_ListItem* CurrentProject = nullptr;  // not owned; set only while an export runs
    std::unique_ptr<platform::TClientDataSet> CommObjectsDS;
    std::unique_ptr<platform::TClientDataSet> EIBGroupsDS;

    // The ETS database account; never logged or shown.
    std::string DBLoginUid;
    std::string DBLoginPwd;
    // The maker's web address of the export header's third line.
    std::string HeaderWebAddress;

    // Creation, settings, language.
    void DataModuleCreate();
    bool LoadSettings();
    void SaveSettings();
    bool SetLanguage(const std::string& code);

    // Error log.
    void LogException(const std::exception& failure, const std::string& module,
                      const std::string& procedure);
    void LogErrorMessage(const std::string& message, const std::string& module,
                         const std::string& procedure);
    void LogToFile(const std::string& text);
    void LogToEventLog(const std::string& message, const std::string& module,
                       const std::string& procedure);
    void LogSQLError(const std::string& sql, const std::string& module,
                     const std::string& procedure, const std::string& errorText);

    // Source detection and opening.
    std::uint8_t CheckDBversion(const platform::NativePath& fileName, std::string& message);
    bool ConnectToDBDirect(std::string& message);
    void GetPathRunTimeSQLAnyWhere8(platform::NativePath& path);
    void CloseConnections();

    // Database queries; each result is owned by the caller, nullptr after a failure.
    std::unique_ptr<platform::TSaDs> GetDevices(std::int32_t projectID);
    std::unique_ptr<platform::TSaDs> GetEIBGroups(std::int32_t projectID);
    std::unique_ptr<platform::TSaDs> GetCommunicationObjects(std::int32_t projectID);
    void GetObjectSubgroups(std::int32_t deviceObjectID, std::string& subgroups);
    void GetDBVersion(std::string& version);

    // Archive documents and readers.
    bool ReadHWXml();
    bool ReadProjectXml(const std::string& projectId);
    void DeleteFolder(const platform::NativePath& folder);
    std::unique_ptr<platform::TClientDataSet> GetEIBGroupsXML(const TZQ_ListItem& project);
    std::int32_t GetMainGroupNumber(const platform::TXmlNode& mainRange);
    std::int32_t GetMiddleGroupNumber(const platform::TXmlNode& mainRange,
                                      const platform::TXmlNode& middleRange);
    std::int32_t GetSubGroupNumber(std::int32_t mainNumber, const platform::TXmlNode& middleRange,
                                   const platform::TXmlNode& groupAddress, std::string& name,
                                   std::string& id);
    std::unique_ptr<platform::TClientDataSet> GetDevicesXML(const TZQ_ListItem& project);
    bool InitCommObjectClienteDataSet();
    bool InsertInfoComObject(const platform::TXmlNode& reference, const std::string& refId,
                             const std::string& applicationId, const std::string& objectId,
                             std::int32_t deviceNumber, std::int32_t& objectNumber);
    std::string GetLengthInBitByName(const std::string& objectSize);
    std::string GetPriorityCode(const std::string& priority);
    std::string UTF8ToHtmlEntities(const std::string& name);

    // Export file and driver.
    void AppendHeader(bool sqliteDialect);
    bool AppendDevices(platform::TDataSet* devices, bool sqliteDialect);
    bool AppendEIBGroups(platform::TDataSet* groups, bool sqliteDialect);
    bool AppendCommunicationObjects(platform::TDataSet* objects, bool sqliteDialect);
    bool Export2KvraFile(std::int32_t projectID, const std::string& projectName, bool sqliteDialect,
                         std::string& message, TZQ_ListItem* project);
    void ShowExportFile();
};

// The one data module, made by the program before any window.
extern TDM* DM;

// The language code that "LastLang" defaults to for a Windows language id: "ITA", "DEU", "FRA"
// for the Italian (Italy), German and French ids, "ENG" for every other.
std::string DefaultLanguageCode(std::uint16_t langID);
