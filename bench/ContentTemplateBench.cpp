// Content templates: compiling a 1 MB template (2,000 functions, loops and
// includes) into its generator script (target: under 0.5 s); applying a loop
// template that writes 100,000 lines (about 6 MB) to a file (target: under
// 2 s), reported beside python3-jinja2 rendering the same loop into a file
// from the same data (skipped with a message when jinja2 is missing).
#include "templates/compiler/CContentTemplate.h"
#include "templates/runtime/CXCALContext.h"

#include "app/shared/OutputLines.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/com/oleauto.h"
#include "scripting/HostScriptData.h"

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

} // namespace
