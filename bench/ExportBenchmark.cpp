#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/LargeStores.h"
#include "engine/UnitConstants.h"
#include "engine/UnitDM.h"
#include "platform/Environment.h"
#include "platform/NativeXml.h"
#include "platform/ZipExtractor.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string storesFolder = MELVARIN_BENCH_STORES;

// Settings, TEMP (where archives are unpacked), the trash and the log of the runs stay inside
// one folder that goes away at the end.
class BenchWorld {
public:
    BenchWorld() {
        for (const char* folder : {"config", "temp", "data", "program"})
            fs::create_directories(work_.file(folder));
        setenv("XDG_CONFIG_HOME", work_.file("config").c_str(), 1);
        setenv("XDG_DATA_HOME", work_.file("data").c_str(), 1);
        setenv("TEMP", (work_.file("temp") + "/").c_str(), 1);
        platform::setProgramFolderForTesting(work_.file("program/"));
    }
    ~BenchWorld() { platform::setProgramFolderForTesting(std::nullopt); }

    std::string file(const std::string& relative) const { return work_.file(relative); }
    // Empties what an export leaves behind: the unpacked folder in the trash or in TEMP.
    void sweep() const {
        for (const char* folder : {"data", "temp"}) {
            fs::remove_all(work_.file(folder));
            fs::create_directories(work_.file(folder));
        }
    }

private:
    support::TempDir work_;
};

BenchWorld& world() {
    static BenchWorld instance;
    return instance;
}

std::string archivePath() {
    return storesFolder + "/Rheinhoehe.knxproj";
}
std::string databasePath() {
    return storesFolder + "/Rheinhoehe.db";
}

// The floor: unpack the archive and parse every XML file it holds, keeping the documents as
// an export keeps them until it ends.
void BM_ArchiveUnpackAndParse(benchmark::State& state) {
    const std::string target = world().file("temp/floor/");
    double xmlBytes = 0;
    for (auto _ : state) {
        if (platform::extractZip(archivePath(), target) <= 0) {
            state.SkipWithError("the archive could not be unpacked");
            break;
        }
        std::vector<std::unique_ptr<platform::TNativeXml>> documents;
        xmlBytes = 0;
        for (const auto& entry : fs::recursive_directory_iterator(target)) {
            if (entry.path().extension() != ".xml") continue;
            xmlBytes += static_cast<double>(entry.file_size());
            documents.push_back(std::make_unique<platform::TNativeXml>());
            documents.back()->LoadFromFile(entry.path().string());
        }
        benchmark::DoNotOptimize(documents.data());
        state.PauseTiming();
        documents.clear();
        world().sweep();
        state.ResumeTiming();
    }
    state.counters["xml_MB"] = xmlBytes / 1e6;
}

// What the user waits for: open the archive, load its master data, export the project.
void BM_ArchiveExport(benchmark::State& state) {
    TDM dm;
    DM = &dm;
    dm.ExportFileName = world().file("Rheinhoehe.kvraL");
    for (auto _ : state) {
        std::string message;
        dm.DBFileName = archivePath();
        dm.DBKind = dm.CheckDBversion(dm.DBFileName, message);
        if (!dm.ConnectToDBDirect(message) || !dm.ReadHWXml()) {
            state.SkipWithError("the archive could not be opened");
            break;
        }
        TZQ_ListItem project;
        project.ProjectIDText = bench::LargeProjectId;
        project.Name = bench::LargeProjectName;
        project.Path = dm.ProjectsFolder + bench::LargeProjectId;
        project.ToolVersion = "4.0.1397.42066";
        if (!dm.Export2KvraFile(0, bench::LargeProjectName, true, message, &project)) {
            state.SkipWithError("the archive export failed");
            break;
        }
        state.PauseTiming();
        world().sweep();
        state.ResumeTiming();
    }
    DM = nullptr;
}

void BM_DatabaseExport(benchmark::State& state) {
    TDM dm;
    DM = &dm;
    dm.ExportFileName = world().file("Rheinhoehe-db.kvraL");
    for (auto _ : state) {
        std::string message;
        dm.DBFileName = databasePath();
        const std::uint8_t kind = dm.CheckDBversion(dm.DBFileName, message);
        dm.DBKind = kind == DBKindUnknown ? DBKindSybase8 : kind;
        TZQ_ListItem project;
        project.ProjectID = bench::LargeDatabaseProjectId;
        project.Name = bench::LargeProjectName;
        if (!dm.ConnectToDBDirect(message) ||
            !dm.Export2KvraFile(project.ProjectID, project.Name, true, message, &project)) {
            state.SkipWithError("the database export failed");
            break;
        }
        dm.CloseConnections();
    }
    DM = nullptr;
}

BENCHMARK(BM_ArchiveUnpackAndParse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArchiveExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DatabaseExport)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// melvarin_bench [benchmark options] [folder of the generated stores]
// Peak memory is measured from outside, one benchmark at a time (/usr/bin/time -v).
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1) storesFolder = argv[1];
    if (!fs::exists(archivePath()) || !fs::exists(databasePath())) {
        std::cerr << "No generated stores in " << storesFolder
                  << "; build the target melvarin_bench_stores first.\n";
        return 1;
    }
    world();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
