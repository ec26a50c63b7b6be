// A tool run whose child writes 20 MB in lines of 80 characters: piped into
// a file, beside the same child with its output redirected to a file by the
// shell itself (the floor a pipe reader can approach), and piped into the
// output panel's Results tab of a real main window, checked to hold every
// line afterwards.
#include "bench/MainWindowSite.h"
#include "java/process/RunPipedProcess.h"
#include "mainframe/output/COutput3.h"
#include "mainframe/output/COutputEdit.h"
#include "platform/base/handle.h"
#include "platform/base/process.h"
#include "platform/base/synch.h"
#include "platform/base/utf.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr long kLines = 262144; // 80 bytes each: 20 MB
const std::string kLine(79, 'x');
const std::string kChild = "yes " + kLine + " | head -n " + std::to_string(kLines);

std::filesystem::path OutputFile()
{
    return std::filesystem::temp_directory_path() / ("vesk_toolrun_" + std::to_string(::getpid()) + ".out");
}

bool FileHoldsEveryLine(benchmark::State& state)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(OutputFile(), ec);
    if (!ec && size == static_cast<std::uintmax_t>(kLines * 80)) return true;
    state.SkipWithError("the file does not hold every line");
    return false;
}

void BM_ToolRunPipedIntoFile(benchmark::State& state)
{
    const std::u16string command = vesk::Utf8ToUtf16("sh -c \"" + kChild + "\"");
    for (auto _ : state) {
        FILE* file = std::fopen(OutputFile().c_str(), "wb");
        const DWORD code = RunPipedProcess(command.c_str(), FALSE, file, nullptr, nullptr, nullptr);
        std::fclose(file);
        if (code != 0 || !FileHoldsEveryLine(state)) break;
    }
    state.SetBytesProcessed(state.iterations() * kLines * 80);
    std::filesystem::remove(OutputFile());
}
BENCHMARK(BM_ToolRunPipedIntoFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ShellRedirectIntoFile(benchmark::State& state)
{
    const std::u16string command = vesk::Utf8ToUtf16("sh -c \"" + kChild + " > '" + OutputFile().string() + "'\"");
    for (auto _ : state) {
        std::u16string line = command;
        STARTUPINFO startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!::CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
            state.SkipWithError("sh did not start");
            break;
        }
        ::WaitForSingleObject(info.hProcess, INFINITE);
        ::CloseHandle(info.hProcess);
        ::CloseHandle(info.hThread);
        if (!FileHoldsEveryLine(state)) break;
    }
    state.SetBytesProcessed(state.iterations() * kLines * 80);
    std::filesystem::remove(OutputFile());
}
BENCHMARK(BM_ShellRedirectIntoFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ToolRunPipedIntoOutputPanel(benchmark::State& state)
{
    CMainFrame* frame = MainWindow();
    if (!frame || !g_pOutputWriter) {
        state.SkipWithError(frame ? "no Results tab" : "no main window");
        return;
    }
    COutputEdit* results = g_pOutputWriter->GetEditor();
    const std::u16string command = vesk::Utf8ToUtf16("sh -c \"" + kChild + "\"");
    for (auto _ : state) {
        state.PauseTiming();
        g_pOutputWriter->Clear();
        state.ResumeTiming();
        // The run is synchronous on this, the window's own thread: each
        // piece is appended as it is read.
        if (RunPipedProcess(command.c_str(), FALSE, nullptr, nullptr, nullptr, results) != 0) {
            state.SkipWithError("the run failed");
            break;
        }
        results->UpdateWindow();
        state.PauseTiming();
        const int count = results->LineCount();
        const bool whole = count >= kLines && results->LineText(0).GetLength() == 79 &&
                           results->LineText(static_cast<int>(kLines - 1)).GetLength() == 79;
        state.ResumeTiming();
        if (!whole) {
            state.SkipWithError("the output does not hold every line");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kLines * 80);
}
BENCHMARK(BM_ToolRunPipedIntoOutputPanel)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
