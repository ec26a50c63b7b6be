// Content templates as the template compiler reads them: a template file, a
// property file or a piece of run-function text. Whatever the text, the
// generated script must load and stay complete.
#include "fuzz/FuzzEntries.h"

#include "templates/compiler/CContentTemplate.h"

#include "platform/base/utf.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vesk::fuzz {

namespace {

std::string ReadAll(const std::string& path)
{
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
        std::fclose(file);
    }
    return bytes;
}

// The script reader refuses lines this long or longer.
void CheckLineLengths(const std::string& script)
{
    size_t start = 0;
    while (start < script.size()) {
        size_t end = script.find('\n', start);
        if (end == std::string::npos) end = script.size();
        if (end - start >= CContentTemplate::kMaxLine) std::abort();
        start = end + 1;
    }
}

// Each function the program calls is there and closed.
void CheckComplete(const std::string& script)
{
    const size_t generate = script.find("function Generate(context)\r\n{\r\n");
    const size_t needs = script.find("function NeedsCompiling(context, time)\r\n{\r\n");
    const size_t depends = script.find("function DependsOn()\r\n{\r\n");
    if (generate == std::string::npos || needs == std::string::npos || depends == std::string::npos) std::abort();
    if (script.find("\r\n}\r\n\r\n", generate) == std::string::npos) std::abort();
    if (script.find("\treturn false;\r\n}\r\n\r\n", needs) == std::string::npos) std::abort();
    if (script.find("}\r\n\r\n", depends) == std::string::npos) std::abort();
    if (script.size() < 11 || script.compare(script.size() - 11, 11, "!!/Script\r\n") != 0) std::abort();
}

std::string CompileFile(const std::string& path, bool properties)
{
    const std::u16string source = vesk::Utf8ToUtf16(path);
    const std::u16string target = source + u".script";
    CContentTemplate compiler(nullptr, nullptr, 0);
    if (properties) compiler.CompilePropertyFile(source, target);
    else compiler.CompileTemplateFile(source, target, u"", true);
    return ReadAll(vesk::Utf16ToUtf8(target));
}

std::string CompileRun(const std::u16string& text)
{
    CContentTemplate compiler(nullptr, nullptr, 0);
    try {
        return vesk::Utf16ToUtf8(compiler.CompileRunFunction(text));
    } catch (const TemplateCompileError&) {
        return "error";
    }
}

} // namespace

// First byte: 0 a template, 1 a property file, 2 run-function text; the rest
// is the text. Includes resolve beside the input, in the target's folder.
int TemplateCompiler(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const int mode = data[0] % 3;
    ++data;
    --size;
    std::string first, second;
    if (mode == 2) {
        const std::u16string text = vesk::Utf8ToUtf16(std::string(reinterpret_cast<const char*>(data), size));
        first = CompileRun(text);
        second = CompileRun(text);
        if (first != "error") CheckLineLengths(first);
    } else {
        const std::string path = WriteInput(mode == 1 ? "input.dash-properties" : "input.tpl", data, size);
        first = CompileFile(path, mode == 1);
        second = CompileFile(path, mode == 1);
        CheckComplete(first);
        CheckLineLengths(first);
    }
    if (first != second) std::abort();
    return 0;
}

} // namespace vesk::fuzz
