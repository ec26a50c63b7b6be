// The Explorer-style file dialog over folders of 20,000 files: from the call
// that opens it until its list is painted, and a jump from one such folder to
// another (the name field set to the folder and OK, as a named-folder jump
// does) until the list is painted again. Each must stay under 300 ms.
#include "platform/base/utf.h"
#include "platform/win/commdlg/commdlg.h"
#include "platform/win/winuser.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Two folders of 20,000 files with names as long as real sources have,
// removed when the program ends.
struct TempFolders {
    fs::path root = fs::temp_directory_path() / ("bench-filedialog-" + std::to_string(::getpid()));
    TempFolders()
    {
        fs::remove_all(root);
        for (const char* folder : {"first", "second"}) {
            fs::create_directories(root / folder);
            for (int i = 0; i < 20000; ++i)
                std::ofstream(root / folder / ("SourceFileNumber" + std::to_string(100000 + i) + ".java"));
        }
    }
    ~TempFolders()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

const fs::path& Folders()
{
    static const TempFolders folders;
    return folders.root;
}

// What the hook does once the dialog is up, and when it was done.
struct Run {
    bool jump = false;
    std::u16string jumpTo;
    Clock::time_point painted;
    Clock::time_point jumpStart, jumpPainted;
};
Run* g_run = nullptr;

constexpr UINT kAct = WM_APP + 1;

void PaintNow(HWND dialog) { RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); }

UINT_PTR CALLBACK Hook(HWND hook, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_NOTIFY && reinterpret_cast<OFNOTIFY*>(lParam)->hdr.code == CDN_INITDONE) {
        PostMessage(hook, kAct, 0, 0);
        return TRUE;
    }
    if (msg != kAct) return FALSE;
    const HWND dialog = GetParent(hook);
    PaintNow(dialog);
    g_run->painted = Clock::now();
    if (g_run->jump) {
        g_run->jumpStart = Clock::now();
        SendMessage(dialog, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(g_run->jumpTo.c_str()));
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
        PaintNow(dialog);
        g_run->jumpPainted = Clock::now();
    }
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void OpenDialog(benchmark::State& state, bool jump)
{
    const std::u16string first = vesk::Utf8ToUtf16((Folders() / "first").string());
    const HWND owner = CreateWindowEx(0, u"Static", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                      nullptr, nullptr, nullptr);
    for (auto _ : state) {
        Run run;
        run.jump = jump;
        run.jumpTo = vesk::Utf8ToUtf16((Folders() / "second").string());
        g_run = &run;
        char16_t file[32768] = {};
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = u"All files\0*.*\0";
        ofn.lpstrFile = file;
        ofn.nMaxFile = 32768;
        ofn.lpstrInitialDir = first.c_str();
        ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
        ofn.lpfnHook = Hook;
        const auto start = Clock::now();
        GetOpenFileName(&ofn);
        g_run = nullptr;
        state.SetIterationTime(std::chrono::duration<double>(jump ? run.jumpPainted - run.jumpStart
                                                                  : run.painted - start)
                                   .count());
        state.counters[jump ? "jump_ms" : "open_ms"] = Ms(jump ? run.jumpPainted - run.jumpStart : run.painted - start);
    }
    DestroyWindow(owner);
}

void BM_OpenOn20000Files(benchmark::State& state) { OpenDialog(state, false); }
BENCHMARK(BM_OpenOn20000Files)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_JumpTo20000Files(benchmark::State& state) { OpenDialog(state, true); }
BENCHMARK(BM_JumpTo20000Files)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
