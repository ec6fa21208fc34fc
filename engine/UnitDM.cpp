/*
 * Sets up the data module and carries its settings, language and logging. The constructor hands
 * the database account to both connections and then runs DataModuleCreate, which makes the loggers
 * first, then the localizer, then reads the settings that need both. Errors pass from LogException
 * through LogErrorMessage to LogToFile, and on to the event log when the file cannot be written.
 * Settings are kept in the registry under one key.
 */
#include "engine/UnitDM.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "engine/Guard.h"
#include "engine/UnitApplicationFile.h"
#include "engine/UnitConstants.h"
#include "engine/UnitEventLogger.h"
#include "engine/UnitLocalizer.h"
#include "engine/UnitLogger.h"
#include "engine/UnitTXTFileGenerator.h"
#include "engine/UnitUtilities.h"
#include "platform/ClientDataSet.h"
#include "platform/Cp1252.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"

TDM* DM = nullptr;

namespace {

const std::string DefaultDBAccount = "vorpa";

// The account from the environment, as the program's 8-bit text, when it is given there; the
// default otherwise.
std::string accountSetting(const char* variable) {
    // A variable that is unset and one that is set but empty both end as the default, because
    // value_or("") leads into the same test.
    const std::string value =
        platform::utf8ToAnsi(platform::environmentVariable(variable).value_or(""));
    return value.empty() ? DefaultDBAccount : value;
}

// A plain box, OK only, as the program's own short messages are shown.
void showPlainMessage(const std::string& text, const platform::NativePath& path = {}) {
    platform::MessageBoxRequest request;
    request.setText(text, path);
    request.caption = "Melvarin";
    platform::showMessageBox(request);
}

const std::string& settingsKey() {
    static const std::string key(SettingsKey);
    return key;
}

}  // namespace

// The lists hold full language ids, country included, so each country variant must be listed to be
// recognised: 2055 (Swiss German) gives "DEU", while 2064 (Swiss Italian) is not listed and gives
// "ENG".
std::string DefaultLanguageCode(std::uint16_t langID) {
    constexpr std::array<std::uint16_t, 5> german = {1031, 2055, 3079, 4103, 5127};
    constexpr std::array<std::uint16_t, 6> french = {1036, 2060, 3084, 4108, 5132, 6156};
    if (langID == 1040) return "ITA";
    if (std::find(german.begin(), german.end(), langID) != german.end()) return "DEU";
    if (std::find(french.begin(), french.end(), langID) != french.end()) return "FRA";
    return "ENG";
}

TDM::TDM()
    : DBKind(DBKindUnknown),
      DBLoginUid(accountSetting("MELVARIN_DB_USER")),
      DBLoginPwd(accountSetting("MELVARIN_DB_PASSWORD")),
      HeaderWebAddress("www.melvarin.eu") {
    DBConn.UserName = DBLoginUid;
    DBConn.Password = DBLoginPwd;
    SaDbConnection.SaVersion = platform::TSaVersion::sa80;
    SaDbConnection.ConnectParams.Agent = platform::TSaAgent::saLocal;
    SaDbConnection.ConnectParams.LoginUid = DBLoginUid;
    SaDbConnection.ConnectParams.LoginPwd = DBLoginPwd;
    DataModuleCreate();
}

// Defined here because deleting the unique_ptr members needs their complete types, which the
// header only declares.
TDM::~TDM() = default;

void TDM::DataModuleCreate() {
    // The loggers come before everything else here, so that a failure in the later steps can be
    // logged.
    EventLogger = std::make_unique<TZQ_EventLogger>("Melvarin");
    FileLogger = std::make_unique<TZQ_File_Logger>();
    FileLogger->FileMode = 2;
    LogFolder = platform::programFolder() + "Log/";
    // A folder that cannot be made is reported in a box and start-up goes on; log entries that
    // then fail go to the event log.
    if (!platform::directoryExists(LogFolder) && !platform::createDirectory(LogFolder)) {
        showPlainMessage("Impossibile creare la cartella per il log: ", LogFolder);
    }
    // Must exist before LoadSettings, which sets the language through it.
    Localizer = std::make_unique<TLocalizer>();
    LoadSettings();
    DBKind = DBKindUnknown;
}

bool TDM::LoadSettings() {
    // A failure part way is logged and gives false; the settings read before it keep their new
    // values.
    return guarded(*this, "UnitDM", "LoadSettings", false, [&] {
        const std::string defaultCode = DefaultLanguageCode(platform::systemDefaultLangID());
        const auto root = TRootKey::HKEY_CURRENT_USER;
        // The default follows the Windows language, so LanguageCode is filled before the localizer
        // takes it in the next step.
        ReadRegistryString(settingsKey(), "LastLang", defaultCode, LanguageCode, root, true);
        Localizer->SetLanguage(LanguageCode);
        ReadRegistryPath(settingsKey(), "LastPath4DB", "", LastPath4DB, root, true);
        ReadRegistryPath(settingsKey(), "LastPathExport", "", LastPathExport, root, true);
        ReadRegistryString(settingsKey(), "LastDBType", "1", LastDBType, root, true);
        return true;
    });
}

void TDM::SaveSettings() {
    const auto root = TRootKey::HKEY_CURRENT_USER;
    WriteRegistryPath(settingsKey(), "LastPath4DB", LastPath4DB, root, true);
    WriteRegistryPath(settingsKey(), "LastPathExport", LastPathExport, root, true);
    WriteRegistryString(settingsKey(), "LastLang", LanguageCode, root, true);
    WriteRegistryString(settingsKey(), "LastDBType", LastDBType, root, true);
}

// Tries the new language first and keeps it only when its library is available. Only then do
// LanguageCode and the registry change, so a refused code leaves the stored setting as it was.
bool TDM::SetLanguage(const std::string& code) {
    Localizer->SetLanguage(code);
    if (Localizer->LibraryAvailable()) {
        LanguageCode = code;
        WriteRegistryString(settingsKey(), "LastLang", code, TRootKey::HKEY_CURRENT_USER, true);
        return true;
    }
    // Goes back to the old language before the text is fetched, so the message is taken from a
    // language that was in use.
    Localizer->SetLanguage(LanguageCode);
    showPlainMessage(Localizer->GetString(122));
    return false;
}

void TDM::LogException(const std::exception& failure, const std::string& module,
                       const std::string& procedure) {
    LogErrorMessage(failure.what(), module, procedure);
}

void TDM::LogErrorMessage(const std::string& message, const std::string& module,
                          const std::string& procedure) {
    const std::string shownProcedure = procedure.empty() ? "Non impostata" : procedure;
    LogToFile("@@Module: \"" + module + "\"\r\n@@Procedure: \"" + shownProcedure +
              "\"\r\nError : " + message);
}

// Failures in here go to the event log and not to LogException, which would lead straight back to
// this method.
void TDM::LogToFile(const std::string& text) {
    try {
        // Caught just below, so a message logged before the logger exists still reaches the event
        // log.
        if (!FileLogger) throw std::logic_error("The file logger is not made yet");
        // Handed over before each entry, so a changed LogFolder applies from the next one.
        if (!LogFolder.empty()) FileLogger->SetLogFolder(LogFolder);
        FileLogger->Log(text);
    } catch (const std::exception& failure) {
        LogToEventLog(failure.what(), "UnitDM", "LogToFile");
    } catch (...) {
        LogToEventLog("Unknown failure", "UnitDM", "LogToFile");
    }
}

void TDM::LogToEventLog(const std::string& message, const std::string& module,
                        const std::string& procedure) {
    if (EventLogger) EventLogger->LogError("@" + module + "." + procedure + ": " + message);
}

void TDM::LogSQLError(const std::string& sql, const std::string& module,
                      const std::string& procedure, const std::string& errorText) {
    // Building the text is covered too, so trouble while logging cannot take the place of the SQL
    // error being reported.
    silently([&] {
        LogErrorMessage(
            "Error executing following SQL: \r\n\"" + sql + "\"\r\n\r\nError detail: " + errorText,
            module, procedure);
    });
}
