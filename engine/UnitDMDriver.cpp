#include <memory>
#include <stdexcept>
#include <string>

#include "engine/Guard.h"
#include "engine/UnitApplicationFile.h"
#include "engine/UnitConstants.h"
#include "engine/UnitDM.h"
#include "engine/UnitLogger.h"
#include "engine/UnitTXTFileGenerator.h"
#include "platform/ClientDataSet.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"

namespace {

void showIncompleteExportBox(const TDM& dm) {
    platform::MessageBoxRequest request;
    request.setText(
        "Not all the data has been correctly exported !\r\nPlease check the log file \"",
        dm.FileLogger->FullFileName, "\" for further details.");
    request.icon = platform::MessageIcon::Error;
    request.buttons = platform::MessageButtons::Ok;
    platform::showMessageBox(request);
}

}  // namespace

bool TDM::Export2KvraFile(std::int32_t projectID, const std::string& projectName,
                          bool sqliteDialect, std::string& message, TZQ_ListItem* project) {
    message.clear();
    // Held here rather than inside the guard so that they are released on every way out.
    std::unique_ptr<platform::TSaDs> devicesQuery;
    std::unique_ptr<platform::TSaDs> groupsQuery;
    std::unique_ptr<platform::TSaDs> objectsQuery;

    const std::string m = sqliteDialect ? "--" : "#";

    auto writeExportFile = [&](platform::TDataSet* devices, platform::TDataSet* groups,
                               platform::TDataSet* objects) {
        TXTGenerator = std::make_unique<TTXTFileGenerator>();
        TXTGenerator->FullPath = ExportFileName;
        AppendHeader(sqliteDialect);
        TXTGenerator->WriteLine(m);
        TXTGenerator->WriteLine(m + " DEVICES");
        const bool devicesWritten = AppendDevices(devices, sqliteDialect);
        TXTGenerator->WriteLine(m);
        TXTGenerator->WriteLine(m + " EIB GROUPS");
        const bool groupsWritten = AppendEIBGroups(groups, sqliteDialect);
        TXTGenerator->WriteLine(m);
        TXTGenerator->WriteLine(m + " COMMUNICATION OBJECTS");
        const bool objectsWritten = AppendCommunicationObjects(objects, sqliteDialect);
        // The file stays open from line to line; a close that fails can be the first report
        // of a failed write.
        const bool closed = guarded(*this, "UnitDM", "Export2KvraFile", false, [&] {
            TXTGenerator->CloseFile();
            return true;
        });
        // The writer drops, without raising anything, the lines of a file it cannot create or
        // that is no longer its own, so sections that "succeeded" may have written nothing.
        if (TXTGenerator->DroppedLines > 0) {
            LogErrorMessage("The export file \"" + platform::pathText(TXTGenerator->FullPath) +
                                "\" could not be written: " + TXTGenerator->DropReason,
                            "UnitDM", "Export2KvraFile");
            return false;
        }
        return devicesWritten && groupsWritten && objectsWritten && closed;
    };

    auto exportDatabase = [&] {
        devicesQuery = GetDevices(projectID);
        groupsQuery = GetEIBGroups(projectID);
        objectsQuery = GetCommunicationObjects(projectID);
        if (!devicesQuery || !groupsQuery || !objectsQuery) {
            message = "Not all the data has been retrived ";
            return false;
        }
        return writeExportFile(devicesQuery.get(), groupsQuery.get(), objectsQuery.get());
    };

    auto releaseArchive = [&](std::unique_ptr<platform::TClientDataSet>& devices) {
        MasterXml.reset();
        ProjectXml.reset();
        if (ManufacturerFiles) {
            for (auto& entry : *ManufacturerFiles) entry.second.reset();
            ManufacturerFiles.reset();
        }
        CommObjectsDS.reset();
        devices.reset();
        EIBGroupsDS.reset();
    };

    auto exportArchive = [&] {
        if (!project) throw std::invalid_argument("An archive export needs its project entry");
        if (!ReadProjectXml(project->ProjectIDText)) return false;
        // What an export that stopped on an error left behind must not mix into this one.
        CommObjectsDS.reset();
        ManufacturerFiles.reset();
        EIBGroupsDS = GetEIBGroupsXML(*project);
        std::unique_ptr<platform::TClientDataSet> devices = GetDevicesXML(*project);
        const bool written = writeExportFile(devices.get(), EIBGroupsDS.get(), CommObjectsDS.get());
        releaseArchive(devices);
        DeleteFolder(ProjectsFolder);
        return written;
    };

    bool reachedFinish = false;
    const bool exported = guarded(*this, "UnitDM", "Export2KvraFile", false, [&] {
        if (project) CurrentProject = project;
        ProjectName = projectName;
        const bool result = DBKind == DBKindKnxProj ? exportArchive() : exportDatabase();
        reachedFinish = true;
        return result;
    });

    // An export stopped on its way leaves no descriptor open on its file.
    if (TXTGenerator) silently([&] { TXTGenerator->CloseFile(); });
    devicesQuery.reset();
    groupsQuery.reset();
    objectsQuery.reset();
    // The entry belongs to the project list, which frees it at the next open action.
    CurrentProject = nullptr;
    if (exported) return true;
    if (reachedFinish) showIncompleteExportBox(*this);
    return false;
}

void TDM::ShowExportFile() {
    if (!TXTGenerator) return;
    platform::openInTextViewer(TXTGenerator->FullPath);
}
