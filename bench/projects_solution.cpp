// Solutions: opening and saving one of 200 builds with 20 property objects
// each, and what a build script asks first, the out-of-date sources of a
// build over the JDK's java.base sources whose class files are all up to
// date but for ten, with `find` listing the same tree's .java files beside it.
#include "bench/JdkSourceTree.h"

#include "app/shared/CXList.h"
#include "app/workspace/ProjectHost.h"
#include "platform/base/utf.h"
#include "platform/com/oleauto.h"
#include "projects/CBuildUnitTypeList.h"
#include "projects/CSolutionDoc.h"
#include "projects/CXBuild.h"
#include "scripting/CBuildUnitType.h"
#include "scriptobjects/data/CXProperty.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kBuilds = 200;
constexpr int kProperties = 20;
constexpr int kOutOfDate = 10;

// Made and registered on the first call, then shared: the builds created here all point to this
// one type, so it is kept for the life of the process.
CBuildUnitType* JavaType()
{
    static CBuildUnitType* type = [] {
        VARIANT none;
        VariantInit(&none);
        auto* made = new CBuildUnitType(u"Java", u"", u"", u"", u"", u"", u"java", u"", u"", nullptr,
                                        CBuildUnitType::kBuildable, u"1.1", none);
        GetBuildUnitTypes().Add(made);
        return made;
    }();
    return type;
}

// Stores a text under the key of the Java type: subkey `build\buildName` becomes
// `java\build\buildName`. The text is wrapped in a property object and handed to the build as a
// dispatch value.
void Set(CXBuild& build, const CString& subkey, const std::u16string& text)
{
    const CString keypath = u"java\\" + subkey;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(text.c_str());
    auto* property = new CXProperty(keypath, value, u"", u"", CXProperty::kBuild, 0, u"%s");
    // Frees the string allocated above, once the property has been constructed from it.
    VariantClear(&value);
    VARIANT held;
    VariantInit(&held);
    held.vt = VT_DISPATCH;
    // FALSE asks for the interface without adding a reference, so `held` owns nothing and is not
    // cleared. The reference from `new` is dropped below, after the build has been given the
    // value.
    held.pdispVal = property->GetIDispatch(FALSE);
    build.SetOwnValue(keypath, held);
    property->ExternalRelease();
}

// The events and notifications of a solution's life do nothing here.
void QuietHost()
{
    // Callbacks with an answer give a fixed one: event scripts return false, and saving modified
    // documents reports success. BigSolution installs this host before it creates its first
    // document.
    ProjectHost host;
    host.runNotifyScript = [](const CString&) {};
    host.runEventScriptBool = [](const CString&) { return false; };
    host.postNotification = [](const CString&) {};
    host.pumpPendingMessages = [] {};
    host.saveModifiedDocuments = [] { return true; };
    host.setReloadWorkspacePath = [](const CString&) {};
    SetProjectHost(host);
}

// Writes the solution file on the first call and returns the same path from then on. The open and
// save benchmarks share the file, and both call this ahead of their timed loops, so making it is
// not measured.
const std::string& BigSolution()
{
    static const std::string path = [] {
        QuietHost();
        const std::string file = (fs::temp_directory_path() / "vesk-bench-200.solution").string();
        // A file left by an earlier run would otherwise still be there when the new solution is
        // created.
        fs::remove(file);
        auto* doc = new CSolutionDoc;
        doc->OnNewSolution(vesk::Utf8ToUtf16(file).c_str());
        for (int i = 0; i < kBuilds; ++i) {
            auto* build = new CXBuild(JavaType());
            Set(*build, u"build\\buildName", u"build" + vesk::Utf8ToUtf16(std::to_string(i)));
            // Starts at 1 because buildName is already the first property: 1 + 19 gives 20 for
            // each build, 4,000 in the whole solution.
            for (int p = 1; p < kProperties; ++p)
                Set(*build, u"build\\option" + CString(vesk::Utf8ToUtf16(std::to_string(p)).c_str()),
                    u"a value of some length, " + vesk::Utf8ToUtf16(std::to_string(p)));
            doc->AddBuild(build);
            // Gives up the creator's reference after the document has received the build.
            build->Release();
        }
        doc->OnSaveDocument(doc->GetPathName());
        delete doc;
        return file;
    }();
    return path;
}

void BM_OpenSolutionOf200Builds(benchmark::State& state)
{
    const std::u16string file = vesk::Utf8ToUtf16(BigSolution());
    int builds = 0;
    // Opening, counting and deleting the document are all timed.
    for (auto _ : state) {
        auto* doc = new CSolutionDoc;
        doc->OnOpenDocument(file.c_str());
        builds = doc->GetBuildCount();
        delete doc;
    }
    // Compares the count from the last opening; a file that failed to load would otherwise pass as
    // a very fast run.
    if (builds != kBuilds) state.SkipWithError("the solution did not read back");
    state.counters["bytes"] = static_cast<double>(fs::file_size(BigSolution()));
}
BENCHMARK(BM_OpenSolutionOf200Builds)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SaveSolutionOf200Builds(benchmark::State& state)
{
    const std::u16string file = vesk::Utf8ToUtf16(BigSolution());
    auto* doc = new CSolutionDoc;
    doc->OnOpenDocument(file.c_str());
    // The document is opened once outside the loop and then saved over the file it came from, so
    // the timing covers saving alone.
    for (auto _ : state) doc->OnSaveDocument(file.c_str());
    delete doc;
}
BENCHMARK(BM_SaveSolutionOf200Builds)->Unit(benchmark::kMillisecond)->Iterations(10);

// A build over java.base taking every folder, building into a class folder
// of its own, every class file in place but for the first ten sources met.
CXBuild* MakeBuild(size_t& sources)
{
    const std::string classes = fs::temp_directory_path() / "vesk-bench-build-classes";
    // Class files from an earlier run would make more sources look up to date, and the count would
    // no longer be ten.
    fs::remove_all(classes);
    auto* build = new CXBuild(JavaType());
    Set(*build, u"build\\buildName", u"base");
    Set(*build, u"build\\sourceDirectory", vesk::Utf8ToUtf16(JavaBaseSources()));
    Set(*build, u"build\\destinationDirectory", vesk::Utf8ToUtf16(classes));
    Set(*build, u"build\\autoInclude", u"true");
    Set(*build, u"build\\includeFolders", u"*");
    Set(*build, u"tool\\sourceFileTypes", u"*.java");
    Set(*build, u"tool\\destinationFileTypes", u"*.class");
    // Comes after the properties are set and before the first GetDestinationFile call, which needs
    // the source and destination folders in effect.
    build->RefreshSettings();
    // The callback tells where the class file of a source belongs. Paths are UTF-8 on the helper's
    // side and UTF-16 on the build's, hence the conversion both ways.
    sources = PlaceJavaBaseClassFiles(kOutOfDate, [&](const std::string& source) {
        return vesk::Utf16ToUtf8(build->GetDestinationFile(vesk::Utf8ToUtf16(source).c_str()).GetString());
    });
    return build;
}

void BM_OutOfDateSourcesOfABuildOverJavaBase(benchmark::State& state)
{
    // Has to come before MakeBuild, which works on the unpacked java.base sources.
    if (JdkSourceTree().empty()) return state.SkipWithError("no JDK source archive");
    size_t sources = 0;
    CXBuild* build = MakeBuild(sources);
    VARIANT outOfDateOnly;
    // The argument stays VT_EMPTY, as when a script leaves it out; the check at the end expects
    // this form to list just the out-of-date sources.
    VariantInit(&outOfDateOnly);
    int found = 0;
    auto ask = [&] {
        VARIANT list = build->GetSourceFileList(outOfDateOnly);
        // FromIDispatch adds no reference, so the list is kept alive by the variant alone and must
        // be counted before VariantClear.
        found = static_cast<CXList*>(CCmdTarget::FromIDispatch(list.pdispVal))->GetCount();
        VariantClear(&list);
    };
    ask(); // warm: the tree and the class files are in the file system's cache
    for (auto _ : state) ask();
    build->Release();
    // Ten is the number of sources left without a class file; another count means that the timed
    // question was not the intended one.
    if (found != kOutOfDate) return state.SkipWithError("the out-of-date list is not the ten left without classes");
    state.counters["sources"] = static_cast<double>(sources);
    state.counters["outOfDate"] = found;
}
BENCHMARK(BM_OutOfDateSourcesOfABuildOverJavaBase)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FindListingTheSameSources(benchmark::State& state) { FindJavaBaseSources(state); }
BENCHMARK(BM_FindListingTheSameSources)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
