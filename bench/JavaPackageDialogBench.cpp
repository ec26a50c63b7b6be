// The parent list of "Create Directory for Sub-Package" over a package whose
// source tree holds 2,000 folders (ten levels of a generated tree): walking
// the folders, naming each and filling the drop-down list. Opening the
// dialog must stay well under 300 ms.
#include "java/dialogs/CInsertJavaPackage.h"

#include "platform/base/utf.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/winuser.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// 2,000 folders: 20 top folders, each with 99 below it in chains of 9.
const fs::path& SourceTree()
{
    static const fs::path root = [] {
        fs::path r = fs::temp_directory_path() / ("bench-javapackages-" + std::to_string(::getpid()));
        fs::remove_all(r);
        for (int top = 0; top < 20; ++top) {
            const fs::path t = r / "src" / ("pkg" + std::to_string(top));
            fs::create_directories(t);
            for (int chain = 0; chain < 11; ++chain) {
                fs::path p = t / ("part" + std::to_string(chain));
                for (int depth = 0; depth < 9; ++depth, p /= "level" + std::to_string(depth)) fs::create_directories(p);
            }
        }
        return r;
    }();
    return root;
}

void BM_ParentListOf2000Folders(benchmark::State& state)
{
    const fs::path& root = SourceTree();
    const CString classRoot(vesk::Utf8ToUtf16(root.string()).c_str());
    const CString source(vesk::Utf8ToUtf16((root / "src").string()).c_str());
    const HWND combo = CreateWindowEx(0, u"ComboBox", u"", CBS_DROPDOWNLIST | WS_VSCROLL, 0, 0, 300, 200, nullptr,
                                      nullptr, nullptr, nullptr);
    size_t listed = 0;
    for (auto _ : state) {
        SendMessage(combo, CB_RESETCONTENT, 0, 0);
        const auto entries = CInsertJavaPackage::ParentEntries({{classRoot, source}});
        for (const auto& [text, folder] : entries)
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
        listed = entries.size();
    }
    state.counters["entries"] = static_cast<double>(listed);
    DestroyWindow(combo);
}
BENCHMARK(BM_ParentListOf2000Folders)->Unit(benchmark::kMillisecond);

} // namespace
