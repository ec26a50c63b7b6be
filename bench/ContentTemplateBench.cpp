// Content templates: compiling a 1 MB template (2,000 functions, loops and
// includes) into its generator script (target: under 0.5 s); applying a loop
// template that writes 100,000 lines (about 6 MB) to a file (target: under
// 2 s), reported beside python3-jinja2 rendering the same loop into a file
// from the same data (skipped with a message when jinja2 is missing); and a
// preview of 10,000 generated lines into an editor of the running program
// (target: under 3 s), from the script's call to the template's last line.
#include "templates/compiler/CContentTemplate.h"
#include "templates/runtime/CXCALContext.h"

#include "app/shared/OutputLines.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/com/oleauto.h"
#include "scripting/HostScriptData.h"
// Last: the system headers it draws in define names the layer's headers use.
#include "bench/PeerProcess.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path Folder(const char* name)
{
    const fs::path dir = fs::temp_directory_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

VARIANT Text(const std::string& text)
{
    const std::u16string wide = vesk::Utf8ToUtf16(text);
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return v;
}

VARIANT Missing()
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

void BM_CompileOneMegabyteTemplate(benchmark::State& state)
{
    const fs::path dir = Folder("vesk_bench_template_compile");
    std::ofstream(dir / "part.inc") << "<p><#=$.title#> part</p>\n<#@if ($.show)#>shown\n<#@end#>\n";
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        text += "<#@function item" + std::to_string(i) + "($x)<li class=\"c\"><#=$x#> " + std::to_string(i) +
                "</li>\n<#@end#>\n";
        text += "<#@for (i = 0; i < 3; i++)#>row <#=i#> of block " + std::to_string(i) + "\n<#@end#>\n";
        text += "<#@foreach n in $.list#><#=$.list[n].name#>, <#=$..count#>\n<#@end#>\n";
        if (i % 20 == 0) text += "<#@include \"part.inc\"#>\n";
    }
    while (text.size() < 1000000) text += "plain text of the page, quoted \"words\" and a backslash \\ here\n";
    std::ofstream(dir / "big.tpl", std::ios::binary) << text;
    const std::u16string source = vesk::Utf8ToUtf16((dir / "big.tpl").string());
    const std::u16string target = source + u".script";
    for (auto _ : state) {
        CContentTemplate compiler(nullptr, nullptr, 0);
        compiler.CompileTemplateFile(source, target, u"", false);
    }
    state.counters["template_bytes"] = static_cast<double>(text.size());
    state.counters["script_bytes"] = static_cast<double>(fs::file_size(vesk::Utf16ToUtf8(target)));
}
BENCHMARK(BM_CompileOneMegabyteTemplate)->Unit(benchmark::kMillisecond)->Iterations(3);

// The rival: jinja2 renders the same loop into a file; the seconds, or a
// negative number when python3 or jinja2 is missing.
double Jinja2Seconds(const fs::path& dir, int lines)
{
    const fs::path script = dir / "render.py";
    std::ofstream(script) << "import sys, time\n"
                             "try:\n    import jinja2\nexcept ImportError:\n    print(-1)\n    sys.exit(0)\n"
                             "t = jinja2.Template('{% for i in range(n) %}line {{ i }} of the generated text, "
                             "with a few more words after it\\r\\n{% endfor %}')\n"
                             "t0 = time.perf_counter()\n"
                             "with open(sys.argv[1], 'w', newline='') as f:\n    f.write(t.render(n=" +
                                 std::to_string(lines) + "))\n"
                             "print(time.perf_counter() - t0)\n";
    const std::string command = "python3 '" + script.string() + "' '" + (dir / "jinja.txt").string() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[64] = {};
    const bool read = std::fgets(buffer, sizeof buffer, pipe) != nullptr;
    ::pclose(pipe);
    return read ? std::atof(buffer) : -1;
}

void BM_ApplyLoopOfHundredThousandLines(benchmark::State& state)
{
    CoInitialize(nullptr);
    SetOutputSink([](const OutputRequest&, WPARAM) {});
    constexpr int kLines = 100000;
    const fs::path dir = Folder("vesk_bench_template_apply");
    std::ofstream(dir / "loop.tpl") << "<#@for (i = 0; i < $.count; i++)#>line <#=i#> of the generated text, "
                                       "with a few more words after it\n<#@end#>";
    auto* context = new CXCALContext(vesk::Utf8ToUtf16((dir / "x").string()), nullptr);
    VARIANT count;
    count.vt = VT_I4;
    count.lVal = kLines;
    context->SetValueEx(u".count", count, Missing());
    VARIANT templates = Text((dir / "loop.tpl").string()), output = Text((dir / "out.txt").string());
    const VARIANT none = Missing();
    // Compiled once beforehand, as jinja2's template is.
    context->Compile(templates.bstrVal, none);
    for (auto _ : state) {
        if (!context->Apply(templates, output, none, none)) {
            state.SkipWithError("apply failed");
            break;
        }
    }
    state.counters["output_bytes"] = static_cast<double>(fs::file_size(dir / "out.txt"));
    const double jinja = Jinja2Seconds(dir, kLines);
    if (jinja < 0) std::printf("python3-jinja2 is missing: its side of the comparison is skipped\n");
    else state.counters["jinja2_ms"] = jinja * 1000;
    VariantClear(&templates);
    VariantClear(&output);
    context->GetIDispatch(FALSE)->Release();
    ReleaseThreadScripts();
    SetOutputSink(nullptr);
    CoUninitialize();
}
BENCHMARK(BM_ApplyLoopOfHundredThousandLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// The running program: a tool script handed over with -exec opens the
// template and an empty output file in editors and starts the preview; the
// template's last act writes the time it ended. Skipped without a display.
void BM_PreviewTenThousandLinesIntoAnEditor(benchmark::State& state)
{
    using namespace benchpeer;
    if (const char* why = WhyTheProgramCannotStart()) return state.SkipWithError(why);
    const fs::path root = MakeInstall("preview");
    const fs::path work = root / "work";
    fs::create_directories(work);
    const std::string program = (root / "app" / "veskpro").string();
    const std::vector<std::string> env = QuietEnvironment(root / "home");
    std::ofstream(work / "rows.tpl") << "<#@for (i = 0; i < 10000; i++)#>row <#=i#> of the previewed output\n<#@end#>"
                                        "<# gContext.openOutput('" << (work / "done.txt").string()
                                     << "', 0); gContext.appendOutput('' + (new Date()).getTime(), -5); "
                                        "gContext.closeOutput(); #>";
    std::ofstream(root / "app" / "Tools" / "preview.script")
        << "!!script\nfunction Run(name) {\n"
           "  var t = Host.openEditor('" << (work / "rows.tpl").string() << "', true);\n"
           "  var out = Host.openEditor('" << work.string() << "/' + name + '.txt', true);\n"
           "  var o = Host.getOutput('Probe');\n"
           "  o.openLog('" << (work / "start.txt").string() << "');\n"
           "  o.writeLog('' + (new Date()).getTime());\n"
           "  o.closeLog();\n"
           "  Application.previewGenerator(t, out);\n"
           "}\n!!/script\n";
    // The tip of the day would hold the handed-over request back.
    fs::create_directories(root / "app" / "Ide" / "Data");
    std::ofstream(root / "app" / "Ide" / "Data" / "Vesk Pro.ini") << "[Tip]\nStartUp=0\n";
    const pid_t pid = Spawn({program}, env);
    if (pid <= 0 || !WaitForWindow(pid, std::chrono::seconds(60))) {
        if (pid > 0) Stop(pid);
        state.SkipWithError("the program showed no window");
        return;
    }
    int run = 0;
    for (auto _ : state) {
        fs::remove(work / "done.txt");
        fs::remove(work / "start.txt");
        // A fresh output file each time: the last one is open and changed.
        const std::string name = "out" + std::to_string(++run);
        std::ofstream(work / (name + ".txt")).flush();
        // A start handed over before the first instance answers runs on
        // its own and shows nothing: it is made again until the script ran.
        double start = -1;
        for (int tries = 0; tries < 30 && start < 0; ++tries) {
            const pid_t second = Spawn({program, "-exec", "-method=Run", "-param=" + name, "preview.script"}, env);
            int status = 0;
            if (second > 0) waitpid(second, &status, 0);
            const auto wait = Clock::now() + std::chrono::seconds(2);
            while (Clock::now() < wait && (start = NumberInFile(work / "start.txt")) < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto end = Clock::now() + std::chrono::seconds(60);
        double done = -1;
        while (start >= 0 && Clock::now() < end && (done = NumberInFile(work / "done.txt")) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (done < 0 || start < 0) {
            state.SkipWithError(start < 0 ? "the handed-over script did not run" : "the preview did not finish within a minute");
            break;
        }
        // Read again once both files are surely complete: the times are
        // the script's own, so the wait costs the figure nothing.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        state.SetIterationTime((NumberInFile(work / "done.txt") - NumberInFile(work / "start.txt")) / 1000);
    }
    Stop(pid);
    fs::remove_all(root);
}
BENCHMARK(BM_PreviewTenThousandLinesIntoAnEditor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
