/*
 * Measures how long lookups by text key take in a TClientDataSet and in a TApplicationFile, each
 * loaded with the same number of generated values. Both benchmarks get the spread of the values as
 * their one argument, so a key pattern that slows the lookup shows as a slower row labelled with
 * that spread. Each pass builds its structure, finds every value in it once and then asks for
 * "missing".
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/UnitApplicationFile.h"
#include "platform/ClientDataSet.h"
#include "platform/NativeXml.h"
#include "tests/support/TempDir.h"
#include "tests/support/ValueSpreads.h"

namespace {

using support::ValueSpread;

constexpr int Values = 100000;

// The argument is an enumerator that overSpreads turned into an integer, so the cast back holds
// for the arguments registered there.
ValueSpread spreadOf(const benchmark::State& state) {
    return static_cast<ValueSpread>(state.range(0));
}

// A group table filled as the group reader fills it, then every value located and its row
// marked, as the communication-object reader does for each link.
void BM_LocateAmongValues(benchmark::State& state) {
    // Made before the loop, so that generating the values is not timed.
    const std::vector<std::string> values = support::spreadValues(spreadOf(state), Values);
    for (auto _ : state) {
        // A new table for each pass: filling it is part of the measured time, and no mark from an
        // earlier pass remains.
        platform::TClientDataSet groups;
        groups.AddFieldDef("IDXML", platform::TFieldKind::String, 255);
        groups.AddFieldDef("export", platform::TFieldKind::Boolean);
        groups.CreateDataSet();
        for (const std::string& value : values) {
            groups.Insert();
            groups.SetFieldAsString("IDXML", value);
            groups.Post();
        }
        for (const std::string& value : values) {
            if (!groups.Locate("IDXML", value)) {
                // SkipWithError only records the error; the return is what ends the run.
                state.SkipWithError("a value was not found");
                return;
            }
            groups.Edit();
            groups.SetFieldAsBoolean("export", true);
            groups.Post();
        }
        benchmark::DoNotOptimize(groups.Locate("IDXML", "missing"));
    }
    state.SetLabel(support::spreadName(spreadOf(state)));
}

// The Id tables of one application file of as many references and objects, each Id then
// looked up once in each; the document is parsed before the clock runs.
void BM_ApplicationFileAmongIds(benchmark::State& state) {
    const std::vector<std::string> ids = support::spreadValues(spreadOf(state), Values);
    std::string xml = "<ApplicationProgram><ComObjectTable>";
    for (const std::string& id : ids) xml += "<ComObject Id=\"" + id + "\" Number=\"1\"/>";
    xml += "</ComObjectTable><ComObjectRefs>";
    for (const std::string& id : ids)
        xml += "<ComObjectRef Id=\"" + id + "\" ObjectSize=\"1 Bit\"/>";
    xml += "</ComObjectRefs></ApplicationProgram>";
    const support::TempDir folder;
    support::writeFile(folder.file("app.xml"), xml);
    platform::TNativeXml document;
    document.LoadFromFile(folder.file("app.xml"));
    for (auto _ : state) {
        // Built inside the loop, so the time covers filling both Id maps as well as the lookups.
        const TApplicationFile file(document.Root());
        for (const std::string& id : ids) {
            if (!file.FindObjectRef(id) || !file.FindObject(id)) {
                state.SkipWithError("an Id was not found");
                return;
            }
        }
        benchmark::DoNotOptimize(file.FindObject("missing"));
    }
    state.SetLabel(support::spreadName(spreadOf(state)));
}

void overSpreads(benchmark::internal::Benchmark* benchmark) {
    for (const ValueSpread spread : support::AllSpreads) benchmark->Arg(static_cast<int>(spread));
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_LocateAmongValues)->Apply(overSpreads);
BENCHMARK(BM_ApplicationFileAmongIds)->Apply(overSpreads);

}  // namespace
