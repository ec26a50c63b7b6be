// The class-view outline of the JDK's java.base, java.desktop and java.xml
// sources (read from disk, decoded, parsed, outlined in memory, one thread),
// and ctags over the same tree in the same run for comparison.
#include "bench/JdkSourceTree.h"
#include "languages/java/IJavaClassView.h"
#include "languages/java/JavaKeywordsToTokens.h"
#include "languages/java/JavaTreeClassData.h"
#include "platform/base/utf.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Items kept as a flat list: the benchmark measures the parse, not a tree.
class CountingView : public IJavaClassView {
public:
    bool ShowsPackages() override { return true; }
    // Packages are not added to items, so they are missing from the count; the view itself serves
    // as a non-null handle.
    Item PackageItem(LPCTSTR) override { return this; }
    // The three Add calls drop the parent, image and position arguments and keep just the text, so
    // nesting is lost but each item still costs one string copy.
    Item AddMemberItem(LPCTSTR name, int, Item, int) override { return Add(name); }
    Item AddTreeItem(LPCTSTR text, int, Item, int) override { return Add(text); }
    Item AddGroupItem(LPCTSTR text, Item) override { return Add(text); }
    bool PumpMessages() override { return true; }
    std::vector<std::u16string> items;

private:
    Item Add(LPCTSTR text)
    {
        items.emplace_back(text);
        return &items.back();
    }
};

const std::string& Tree() { return JdkSourceTree(); }

// The paths are collected once, before timing, so walking the folders is not part of the result.
std::vector<std::string> JavaFiles()
{
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(Tree()))
        if (e.is_regular_file() && e.path().extension() == ".java") files.push_back(e.path().string());
    return files;
}

void BM_OutlineJdkSources(benchmark::State& state)
{
    if (Tree().empty()) return state.SkipWithError("no JDK source archive");
    // The keyword setup is global state and is done before the first parse, outside the timed
    // loop.
    g_bJavaEnumKeyword = true;
    JavaKeywordsToTokens::LoadKeywords();
    const std::vector<std::string> files = JavaFiles();
    size_t items = 0;
    for (auto _ : state) {
        // Reset for each pass, so the counter shows the items of one pass and not the sum of
        // three.
        items = 0;
        for (const std::string& path : files) {
            // Read as raw bytes; the decoding to UTF-16 happens below and is timed along with the
            // disk read.
            std::ifstream in(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // A new view for each file, so its size after the parse is that file's items alone.
            CountingView view;
            JavaTreeClassData sink(vesk::Utf8ToUtf16(bytes), view, nullptr);
            // The parser drives the sink, which reports to the view, so the count is complete only
            // once this returns.
            ParseJavaSource(sink);
            items += view.items.size();
        }
    }
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_OutlineJdkSources)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CtagsOverTheSameTree(benchmark::State& state)
{
    if (Tree().empty()) return state.SkipWithError("no JDK source archive");
    // Checked up front, because the loop ignores the exit code and a missing ctags would show up
    // as a very fast run.
    if (std::system("command -v ctags >/dev/null 2>&1") != 0) return state.SkipWithError("ctags is not installed");
    // The tags are thrown away, as the outline above is. The elapsed time includes starting a
    // shell and the ctags process.
    for (auto _ : state) std::system(("ctags -R --languages=Java -f /dev/null " + Tree()).c_str());
}
BENCHMARK(BM_CtagsOverTheSameTree)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
