// What a build script asks first: the out-of-date sources of a Java package
// over the JDK's java.base sources, whose class files are all up to date but
// for ten. `find` listing the same tree's .java files runs beside it as the
// floor of walking the tree at all.
#include "bench/JdkSourceTree.h"

#include "app/shared/CXList.h"
#include "platform/base/utf.h"
#include "projects/CXPackage.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kOutOfDate = 10;

// A package over java.base building into a class folder of its own, and
// every class file in place but for the first ten sources met.
CXPackage* MakePackage(size_t& sources)
{
    const std::string classes = fs::temp_directory_path() / "vesk-bench-package-classes";
    fs::remove_all(classes);
    auto* package = new CXPackage(u"Java", u".java.class", vesk::Utf8ToUtf16(JavaBaseSources()).c_str(),
                                  vesk::Utf8ToUtf16(classes).c_str(), u"", u"");
    sources = PlaceJavaBaseClassFiles(kOutOfDate, [&](const std::string& source) {
        return vesk::Utf16ToUtf8(package->GetDestinationFile(vesk::Utf8ToUtf16(source).c_str()).GetString());
    });
    return package;
}

void BM_OutOfDateSourcesOfJavaBase(benchmark::State& state)
{
    if (JdkSourceTree().empty()) return state.SkipWithError("no JDK source archive");
    size_t sources = 0;
    CXPackage* package = MakePackage(sources);
    VARIANT outOfDateOnly;
    VariantInit(&outOfDateOnly);
    int found = 0;
    auto ask = [&] {
        VARIANT list = package->GetBuildFileListMember(outOfDateOnly);
        found = static_cast<CXList*>(CCmdTarget::FromIDispatch(list.pdispVal))->GetCount();
        VariantClear(&list);
    };
    ask(); // warm: the tree and the class files are in the file system's cache
    for (auto _ : state) ask();
    package->Release();
    if (found != kOutOfDate) return state.SkipWithError("the out-of-date list is not the ten left without classes");
    state.counters["sources"] = static_cast<double>(sources);
    state.counters["outOfDate"] = found;
}
BENCHMARK(BM_OutOfDateSourcesOfJavaBase)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FindListingTheSameSources(benchmark::State& state) { FindJavaBaseSources(state); }
BENCHMARK(BM_FindListingTheSameSources)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
