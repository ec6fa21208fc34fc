#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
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

std::string archivePath(std::int64_t store) {
    return storesFolder + "/" + bench::ArchiveStores[store];
}
std::string databasePath() {
    return storesFolder + "/Rheinhoehe.db";
}

// The floor: unpack the archive and parse every XML file it holds once, each document released
// after its parse. Returns the unpacked XML's size in bytes.
double unpackAndParse(const std::string& archive, const std::string& target) {
    if (platform::extractZip(archive, target) <= 0)
        throw std::runtime_error("the archive could not be unpacked");
    double xmlBytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(target)) {
        if (entry.path().extension() != ".xml") continue;
        xmlBytes += static_cast<double>(entry.file_size());
        platform::TNativeXml document;
        document.LoadFromFile(entry.path().string());
        benchmark::DoNotOptimize(document.Root());
    }
    return xmlBytes;
}

// What the user waits for: open the archive, load its master data, export the project.
bool exportArchive(TDM& dm, const std::string& archive) {
    std::string message;
    dm.DBFileName = archive;
    dm.DBKind = dm.CheckDBversion(dm.DBFileName, message);
    if (!dm.ConnectToDBDirect(message) || !dm.ReadHWXml()) return false;
    TZQ_ListItem project;
    project.ProjectIDText = bench::LargeProjectId;
    project.Name = bench::LargeProjectName;
    project.Path = dm.ProjectsFolder + bench::LargeProjectId;
    project.ToolVersion = "4.0.1397.42066";
    return dm.Export2KvraFile(0, bench::LargeProjectName, true, message, &project);
}

void BM_ArchiveUnpackAndParse(benchmark::State& state) {
    const std::string target = world().file("temp/floor/");
    double xmlBytes = 0;
    for (auto _ : state) {
        xmlBytes = unpackAndParse(archivePath(state.range(0)), target);
        state.PauseTiming();
        world().sweep();
        state.ResumeTiming();
    }
    state.counters["xml_MB"] = xmlBytes / 1e6;
}

void BM_ArchiveExport(benchmark::State& state) {
    TDM dm;
    DM = &dm;
    dm.ExportFileName = world().file("Rheinhoehe.kvraL");
    for (auto _ : state) {
        if (!exportArchive(dm, archivePath(state.range(0)))) {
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

BENCHMARK(BM_ArchiveUnpackAndParse)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArchiveExport)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DatabaseExport)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps every repetition's time, so that the ratios come from the medians of all the runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.run_name.function_name + "/" + run.run_name.args].push_back(
                    run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::vector<double>> times;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The peak resident memory of work done in a child process of its own, in MB.
double peakMegabytes(const std::function<bool()>& work) {
    const pid_t child = fork();
    if (child == 0) _exit(work() ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Memory of one export and of the floor per archive, each in a child of this process made
// before the benchmarks have grown it; idle is what a child doing nothing holds.
struct Memory {
    double idle = 0;
    std::vector<double> exported, floor, xml;
};

Memory measureMemory() {
    Memory memory;
    memory.idle = peakMegabytes([] { return true; });
    for (std::size_t store = 0; store < std::size(bench::ArchiveStores); ++store) {
        const std::string archive = archivePath(static_cast<std::int64_t>(store));
        memory.exported.push_back(peakMegabytes([&] {
            TDM dm;
            DM = &dm;
            dm.ExportFileName = world().file("peak.kvraL");
            return exportArchive(dm, archive);
        }));
        world().sweep();
        memory.floor.push_back(peakMegabytes([&] {
            unpackAndParse(archive, world().file("temp/floor/"));
            return true;
        }));
        world().sweep();
        const std::string unpacked = world().file("temp/size/");
        double xmlBytes = 0;
        if (platform::extractZip(archive, unpacked) > 0) {
            for (const auto& entry : fs::recursive_directory_iterator(unpacked))
                if (entry.path().extension() == ".xml")
                    xmlBytes += static_cast<double>(entry.file_size());
        }
        memory.xml.push_back(xmlBytes / 1e6);
        world().sweep();
    }
    return memory;
}

void printStandings(const RatioReporter& reporter, const Memory& memory) {
    std::printf("\n%-26s %9s %9s %7s %9s %9s %9s\n", "archive", "floor_ms", "export_ms", "ratio",
                "xml_MB", "peak_MB", "floor_pk");
    for (std::size_t store = 0; store < std::size(bench::ArchiveStores); ++store) {
        const std::string key = "/" + std::to_string(store);
        const auto floor = reporter.times.find("BM_ArchiveUnpackAndParse" + key);
        const auto exported = reporter.times.find("BM_ArchiveExport" + key);
        if (floor == reporter.times.end() || exported == reporter.times.end()) continue;
        const double floorMs = median(floor->second);
        const double exportMs = median(exported->second);
        std::printf("%-26s %9.0f %9.0f %7.2f %9.1f %9.1f %9.1f\n", bench::ArchiveStores[store],
                    floorMs, exportMs, exportMs / floorMs, memory.xml[store],
                    memory.exported[store], memory.floor[store]);
    }
    std::printf(
        "(medians of %zu runs; peak_MB: peak resident memory of one export in a child process, "
        "floor_pk that of the floor; a child doing nothing holds %.1f MB)\n",
        reporter.times.empty() ? std::size_t{0} : reporter.times.begin()->second.size(),
        memory.idle);
}

}  // namespace

// melvarin_bench [benchmark options] [folder of the generated stores]
// After the runs it prints, per archive, the medians of the floor and the export, their ratio,
// the unpacked XML's size and the peak memory of one export.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1) storesFolder = argv[1];
    if (!fs::exists(archivePath(std::size(bench::ArchiveStores) - 1)) ||
        !fs::exists(databasePath())) {
        std::cerr << "No generated stores in " << storesFolder
                  << "; build the target melvarin_bench_stores first.\n";
        return 1;
    }
    world();
    const Memory memory = measureMemory();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printStandings(reporter, memory);
    benchmark::Shutdown();
    return 0;
}
