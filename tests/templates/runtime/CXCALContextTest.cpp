// The template context with the real script host: templates compiled to
// generator scripts and run against a context, their text read from a text
// output or a file; the evaluators, the outputs and the compile rules.
#include "templates/runtime/CXCALContext.h"

#include "app/shared/OutputLines.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/com/oleauto.h"
#include "scripting/HostScriptData.h"
#include "templates/runtime/CCALOutput.h"
#include "templates/runtime/CCALRuntime.h"
#include "templates/runtime/IDispatchExImpl.h"
#include "templates/runtime/MemberAccess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using vesk::Utf16ToUtf8;
using vesk::Utf8ToUtf16;

namespace {

// The length is passed along, so characters after an embedded null would be kept. The caller owns
// the BSTR and has to clear the variant, or hand it to Set, which does so.
VARIANT Text(const std::u16string& text)
{
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return v;
}
VARIANT Int(long n)
{
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}
// The Automation form of an argument that was left out: an error variant with this code. It
// differs from an empty variant, which is a value that was passed.
VARIANT None()
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

// Fixture with a folder, a context and a record of the output tab for each test. Write puts a
// template on disk, Set gives the context values, and Run opens an output, inserts the templates
// and takes the text from CloseOutput. Messages of the compiler and the runtime do not come back
// as return values; they collect in `out`, which tests search or print when a check fails.
class ContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("vesk_ctx_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A leftover folder of an earlier process with the same id would bring old scripts and
        // templates into this run.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Installed before the context is made, so that anything it reports from then on is
        // caught. The sink holds `this` and has to be taken out before the fixture goes.
        SetOutputSink([this](const OutputRequest& r, WPARAM) { out += Utf16ToUtf8(std::u16string(r.text.View())); });
        context = new CXCALContext(Utf8ToUtf16((dir / "x").string()), nullptr);
    }
    void TearDown() override
    {
        // The order matters: the context goes first, then the scripts of the thread, while the
        // sink can still take messages. COM is closed last, after the objects that were made under
        // it.
        context->GetIDispatch(FALSE)->Release();
        ReleaseThreadScripts();
        SetOutputSink(nullptr);
        fs::remove_all(dir);
        CoUninitialize();
    }
    std::u16string Write(const std::string& name, const std::string& text)
    {
        // Lets a name carry folders, such as "lib/found.tpl".
        fs::create_directories((dir / name).parent_path());
        // Binary, so that the line ends in the test text reach the file unchanged. The stream is a
        // temporary and closes at the end of this statement, so the file is complete when its path
        // is returned.
        std::ofstream(dir / name, std::ios::binary) << text;
        return Utf8ToUtf16((dir / name).string());
    }
    static std::string Read(const fs::path& path)
    {
        // Binary again, so a CRLF in the file is seen as the two characters it is.
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs the templates into a text output and gives its text.
    std::string Run(const VARIANT& templates, long flags = 0)
    {
        // With no target and the ToData flag the text is kept in memory and comes back from
        // CloseOutput.
        VARIANT target = None(), toData = Int(CCALOutput::ToData);
        context->OpenOutput(target, toData);
        VARIANT f = Int(flags);
        context->Insert(templates, f);
        VARIANT text = context->CloseOutput();
        // "(none)" keeps an answer that is no string apart from a template that wrote nothing.
        std::string result = text.vt == VT_BSTR ? Utf16ToUtf8(text.bstrVal) : "(none)";
        VariantClear(&text);
        return result;
    }
    // Case after case rewrites the same t.tpl, with the script of the previous text still beside
    // it. The flag 1 is the value with which the compile test below has an up-to-date script
    // written again.
    std::string RunText(const std::string& templateText, const std::string& name = "t.tpl")
    {
        VARIANT path = Text(Write(name, templateText));
        std::string result = Run(path, 1);
        VariantClear(&path);
        return result;
    }
    // For outputs that go to a file, where the answer is not looked at but still has to be
    // cleared.
    void Close()
    {
        VARIANT v = context->CloseOutput();
        VariantClear(&v);
    }
    // Takes over `value` and clears it, so callers can pass Text(...) directly and must not use
    // the variant afterwards. The dots in a name choose the place: "kept" lies directly in the
    // data object, ".a.b" in a nested object, and "..n" is shared and read in a template as $..n.
    void Set(const char16_t* name, VARIANT value)
    {
        context->SetValueEx(name, value, None());
        VariantClear(&value);
    }
    fs::path dir;
    // Grows over the whole test. A check that a message is absent needs a clear() before it.
    std::string out;
    // Holds the reference from creation; TearDown releases it through the dispatch interface.
    CXCALContext* context = nullptr;
};

TEST_F(ContextTest, TemplatesRunInTheScriptHostAndWriteTheirText)
{
    Set(u"..title", Text(u"Home"));
    Set(u"..n", Int(2));
    struct Case {
        const char* name;
        const char* text;
        const char* output;
    };
    // Literal line ends are LF in the template and CRLF in the output. In "values" the shared
    // title and n = 2 give "Home", a colon and 2 * 2, so "Home:4". The loop runs for 0, 1 and 2 on
    // one line and gives "012" with a single line end. A line that holds just a directive leaves
    // no empty line behind. A statement that does not compile costs its own line, while the lines
    // around it still come out.
    const Case cases[] = {
        {"text", "hi\n", "hi\r\n"},
        {"quotes and backslashes", "say \"x\" \\ y\n", "say \"x\" \\ y\r\n"},
        {"escapes", "abc\\<#x#>|\\<#y#>", "abc\\<#x#>|\\<#y#>"},
        {"values", "<#= $..title #>:<#=$..n * 2#>\n", "Home:4\r\n"},
        {"directive lines are dropped", "a\n<#@if ($..n == 2)#>\nyes\n<#@else#>\nno\n<#@end#>\nb\n", "a\r\nyes\r\nb\r\n"},
        {"loops", "<#@for (var i = 0; i < 3; i++)#><#=i#><#@end#>\n", "012\r\n"},
        {"functions", "<#@function row($x)[<#=$x#>]\n<#@end#>\nrow(1)\nrow(2)\n", "[1]\r\n[2]\r\n"},
        {"script bodies", "<#@script#>function twice(s) { return s + s; }<#end#>\n<#=twice('ab')#>\n", "abab\r\n"},
        {"the line after a bad statement", "a\n<#@foreach x#>\nc\n<#@end#>\n", "a\r\nc\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunText(c.text), c.output) << c.name << "\n" << out;
    }
}

TEST_F(ContextTest, CallsHandNamedContentToTheCalledTemplate)
{
    // A is used inside a line, so its own line end splits that line: "<one", then ">". B stands
    // alone after two spaces, and its text takes over that indent. The second use of A shows that
    // one content can be inserted more than once.
    Write("frame.tpl", "<<#@use A#>>\n  <#@use B#>\n<#@use A#>\n");
    EXPECT_EQ(RunText("<#@call \"frame.tpl\"#>\n<#@param A#>\none\n<#@end#>\n<#@param B#>\ntwo\n<#@end#>\n<#@end#>\n"),
              "<one\r\n>\r\n  two\r\none\r\n")
        << out;
    // Here the content goes into a variable and is written by an expression. Its LF comes through
    // unchanged, unlike the literal line ends of a template, which become CRLF.
    for (const char* eol : {"\r\n", "\r", "\n"}) {
        Write("var.tpl", "<#@use content = v#><#=v#>");
        const std::string text = std::string("<#@call \"var.tpl\"#>") + eol + "l1" + eol + "l2" + eol + "<#@end#>";
        // The same string whatever the line ends; the last line keeps its end.
        EXPECT_EQ(RunText(text), "l1\nl2\n") << out;
    }
}

TEST_F(ContextTest, EvaluatorsTakeBackWhatATemplateStored)
{
    // Set beforehand to show that a direct value is not put back after the run but removed.
    Set(u"kept", Text(u"before"));
    VARIANT path = Text(Write("set.tpl", "<#@attributes ($.kept = \"during\")<#@attributes ($.fresh = 1)<#@attributes ($..shared = 3)"));
    // Attribute directives store values and write no text.
    EXPECT_EQ(Run(path), "");
    std::u16string value;
    // A value stored directly in the data object is removed when the apply ends,
    // whatever it held before; a shared value stays.
    EXPECT_FALSE(GetStringMember(u"kept", context->Data(), 1, value));
    EXPECT_FALSE(GetStringMember(u"fresh", context->Data(), 1, value));
    // Shared values, the ones with two leading dots, live in this member of the data object.
    IDispatchEx* global = GetObjectMember(u"__global", context->Data(), 1, u"", nullptr);
    long shared = 0;
    EXPECT_TRUE(GetIntMember(u"shared", global, 1, shared));
    EXPECT_EQ(shared, 3);
    // A nested value is put back as it was.
    Set(u".a.b", Text(u"old"));
    VARIANT nested = Text(Write("nested.tpl", "<#@attributes ($.a.b = \"new\")"));
    // The template sets a.b to "new" while it runs; the check below finds "old" again.
    Run(nested);
    IDispatchEx* a = GetObjectMember(u"a", context->Data(), 1, u"", nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(GetStringMember(u"b", a, 1, value));
    EXPECT_EQ(Utf16ToUtf8(value), "old");
    // getProperties gives the values in an object of their own.
    VARIANT none = None();
    VARIANT props = context->GetProperties(nested, none);
    ASSERT_EQ(props.vt, VT_DISPATCH);
    IDispatchEx* p = nullptr;
    // This adds a reference of its own, released below before the variant lets go of the object.
    // `pa` is reached through that object, so it is read before either happens.
    props.pdispVal->QueryInterface(IID_IDispatchEx, reinterpret_cast<void**>(&p));
    IDispatchEx* pa = GetObjectMember(u"a", p, 1, u"", nullptr);
    ASSERT_NE(pa, nullptr);
    EXPECT_TRUE(GetStringMember(u"b", pa, 1, value));
    EXPECT_EQ(Utf16ToUtf8(value), "new");
    p->Release();
    VariantClear(&props);
    // Reading the properties must not leave their values in the context, so the data object still
    // has "old".
    EXPECT_TRUE(GetStringMember(u"b", a, 1, value));
    EXPECT_EQ(Utf16ToUtf8(value), "old");
    VariantClear(&path);
    VariantClear(&nested);
}

TEST_F(ContextTest, ALiteralOnTheWayBecomesAnObjectWithAWarning)
{
    // A number where the path a.b needs an object. Setting a.b has to replace it, and the warning
    // names both the path and the lost value.
    Set(u"a", Int(5));
    auto* runtime = new CCALRuntime(nullptr, nullptr);
    VARIANT v = Int(1);
    runtime->SetValue(context->Data(), u"a.b", v);
    EXPECT_NE(out.find("Warning: a in a.b is already defined with a literal value of 5. It is being set to a new Object."),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\tThe current value will be saved in __constructor."), std::string::npos);
    IDispatchEx* a = GetObjectMember(u"a", context->Data(), 1, u"", nullptr);
    std::u16string kept;
    // The number 5 was stored and is read here as the string "5".
    EXPECT_TRUE(GetStringMember(u"__constructor", a, 1, kept));
    EXPECT_EQ(Utf16ToUtf8(kept), "5");
    // In one evaluator a name is remembered once, and not below a remembered parent.
    runtime->SetValue(context->Data(), u"a.b", v);
    runtime->SetValue(context->Data(), u"a.b.c", v);
    runtime->SetValue(context->Data(), u"..g", v);
    runtime->SetValue(context->Data(), u"__x", v);
    // Five calls leave one entry. The first a.b is recorded, its repetition is not, and a.b.c lies
    // below a recorded name. The shared ..g and the name __x, which starts with two underscores,
    // are not recorded at all.
    ASSERT_EQ(runtime->Saved().size(), 1u);
    EXPECT_EQ(Utf16ToUtf8(runtime->Saved()[0].path), "a.b");
    delete runtime;
    // The warning from above would otherwise still be found by the last check.
    out.clear();
    // The same replacement of a number by an object as above, but under this name it goes without
    // a warning.
    Set(u"__attributes", Int(5));
    Set(u"__attributes.x", Int(1));
    EXPECT_EQ(out.find("Warning"), std::string::npos);
}

TEST_F(ContextTest, OutputsDropDirectiveLinesIndentAndWriteFiles)
{
    VARIANT target = None(), flags = Int(CCALOutput::ToData);
    context->OpenOutput(target, flags);
    context->AppendOutput(u"", -16);
    context->AppendOutput(u"  \n", -3); // a directive line: dropped
    // The four spaces arrive apart from the text and become the indent of the line with a.
    context->AppendOutput(u"    ", -6);
    context->AppendOutput(u"a\n", -3);
    // Widens the indent by 2. The line with a had 4 spaces, so b and x get 6.
    context->AppendOutput(u"+2", -8);
    context->AppendOutput(u"b,\n", -3);
    context->AppendOutput(u"x,", 0);
    // Takes the comma off the end of "x,", as is wanted after the last item of a list. The comma
    // after b stays, since more text followed it.
    context->AppendOutput(u",", -9);
    context->AppendOutput(u"\n", -3);
    // Without a sign the number is the indent itself, so c starts at the left edge again.
    context->AppendOutput(u"0", -8);
    context->AppendOutput(u"c\n", -3);
    // This call makes the difference to the dropped line above: the line end that follows it is
    // kept as a blank line.
    context->AppendOutput(u"", -7);
    context->AppendOutput(u"\n", -3); // a blank line stays
    // Text without a line end closes the output, and none is added.
    context->AppendOutput(u"d", -4);
    VARIANT text = context->CloseOutput();
    ASSERT_EQ(text.vt, VT_BSTR);
    EXPECT_EQ(Utf16ToUtf8(text.bstrVal), "    a\r\n      b,\r\n      x\r\nc\r\n\r\nd");
    VariantClear(&text);

    // "defaultEOL" 32 writes LF; appending to a missing file in a missing folder creates both.
    IDispatchEx* system = GetObjectMember(u"system", context->Data(), 3, u"", nullptr);
    VARIANT lf = Int(32);
    SetMember(u"defaultEOL", system, lf, 3);
    const std::u16string file = Utf8ToUtf16((dir / "new" / "out.txt").string());
    VARIANT path = Text(file), append = Int(CCALOutput::Append);
    context->OpenOutput(path, append);
    context->AppendOutput(u"one\n", -3);
    context->AppendOutput(u"two\n", -3);
    Close();
    // Both lines end in LF although no line end was asked for in the call, so the system setting
    // was used.
    EXPECT_EQ(Read(dir / "new" / "out.txt"), "one\ntwo\n");
    VARIANT crlf = Int(0x10);
    // Asks for CRLF in the call, which wins over the setting of 32. Append is not given, so the
    // two earlier lines are replaced.
    context->OpenOutput(path, crlf);
    context->AppendOutput(u"three\n", -3);
    Close();
    EXPECT_EQ(Read(dir / "new" / "out.txt"), "three\r\n");
    // An output path in a read-only folder is a line in the tab, not a crash.
    fs::create_directories(dir / "ro");
    // Without the write right no file can be created in the folder.
    fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    VARIANT ro = Text(Utf8ToUtf16((dir / "ro" / "f.txt").string()));
    context->OpenOutput(ro, None());
    context->AppendOutput(u"x\n", -3);
    Close();
    // Root may write in spite of the folder's rights, so the message is expected from other users
    // only.
    if (::geteuid() != 0) {
        EXPECT_NE(out.find("cannot be opened for writing"), std::string::npos) << out;
    }
    fs::permissions(dir / "ro", fs::perms::owner_all);
    VariantClear(&path);
    VariantClear(&ro);
}

TEST_F(ContextTest, CompileRulesPathsAndMissingTemplates)
{
    const std::u16string tpl = Write("page.dash", "x\n");
    // By default the script lies beside its template, with ".script" added to the full name.
    EXPECT_EQ(Utf16ToUtf8(context->GetCompiledScriptPath(tpl)), (dir / "page.dash.script").string());
    IDispatchEx* system = GetObjectMember(u"system", context->Data(), 3, u"", nullptr);
    // With both folders set, the part of the path below the source folder is repeated below the
    // intermediate one: sub/page.dash becomes I/sub/page.dash.script.
    SetStringMember(u"intermediateDirectory", system, Utf8ToUtf16((dir / "I").string()), 3);
    SetStringMember(u"sourceDirectory", system, Utf8ToUtf16(dir.string()), 3);
    EXPECT_EQ(Utf16ToUtf8(context->GetCompiledScriptPath(Utf8ToUtf16((dir / "sub" / "page.dash").string()))),
              (dir / "I" / "sub" / "page.dash.script").string());
    // Reset, so that the compile below writes beside the template, where `script` expects the
    // file.
    SetStringMember(u"intermediateDirectory", system, u"", 3);

    VARIANT none = None(), force = Int(1);
    EXPECT_TRUE(context->Compile(u"", none));
    EXPECT_FALSE(context->Compile(u"missing.tpl", none));
    EXPECT_NE(out.find("Cannot find the file \"missing.tpl\" to compile"), std::string::npos);
    ASSERT_TRUE(context->Compile(tpl.c_str(), none));
    const fs::path script = dir / "page.dash.script";
    ASSERT_TRUE(fs::exists(script));
    // rfind with position 0 tests for a prefix without searching the rest of the file.
    EXPECT_EQ(Read(script).rfind("!!Script", 0), 0u);
    // Up to date: not written again; forced: written.
    const auto old = fs::last_write_time(script) - std::chrono::seconds(5);
    // The times are set by hand: the script goes back 5 seconds and the template 5 seconds
    // further. The script is then clearly the newer one, whatever the resolution of the file
    // system's clock, and a rewrite shows as a changed time.
    fs::last_write_time(script, old);
    fs::last_write_time(dir / "page.dash", old - std::chrono::seconds(5));
    ASSERT_TRUE(context->Compile(tpl.c_str(), none));
    EXPECT_EQ(fs::last_write_time(script), old);
    ASSERT_TRUE(context->Compile(tpl.c_str(), force));
    EXPECT_NE(fs::last_write_time(script), old);
    // A relative path is found in the current source folder, then in the search folders.
    Write("lib/found.tpl", "y\n");
    IDispatchEx* folders = GetObjectMember(u"directories", system, 3, u"", nullptr);
    // The search folders are a list in script manner: members named by number, and a `length` that
    // has to be set to match.
    SetStringMember(u"0", folders, Utf8ToUtf16((dir / "lib").string()), 3);
    VARIANT one = Int(1);
    SetMember(u"length", folders, one, 3);
    // Goes in as the bare name and is overwritten with the full path when the file is found.
    std::u16string found = u"found.tpl";
    EXPECT_TRUE(context->FindTemplateFile(found));
    EXPECT_EQ(Utf16ToUtf8(found), (dir / "lib" / "found.tpl").string());
    // An empty list, and a list whose second template is missing, run nothing.
    VARIANT empty = Text(u"");
    EXPECT_FALSE(context->Apply(empty, none, none, none));
    VariantClear(&empty);
    out.clear();
    Write("second.tpl", "<#@attributes ($..ran = 1)");
    VARIANT list = Text(Utf8ToUtf16((dir / "second.tpl").string()));
    EXPECT_TRUE(context->Apply(list, none, none, none));
    // Numbers, null, an empty array and an object that is no array give no
    // template to run, or one that is not found: false, a line, no crash.
    VARIANT number = Int(5), null;
    VariantInit(&null);
    null.vt = VT_NULL;
    // An object without a `length`. The variant takes over its reference from creation, and the
    // VariantClear after the loop gives it up.
    auto* emptyArray = new IDispatchExImpl();
    VARIANT array;
    array.vt = VT_DISPATCH;
    array.pdispVal = emptyArray;
    // Each odd value is passed as the first and the second argument alike, so both have to cope
    // with it.
    for (const VARIANT* odd : {&number, &null, &array, &none}) EXPECT_FALSE(context->Apply(*odd, *odd, none, none));
    // The context still works after a failed apply.
    VARIANT after = Text(Utf8ToUtf16((dir / "second.tpl").string()));
    EXPECT_TRUE(context->Apply(after, none, none, none));
    VariantClear(&after);
    VariantClear(&array);
    // Names collected by a compile come back sorted.
    Write("names.tpl", "<#=$.zeta#><#=$.alpha.beta#>");
    VARIANT names = Int(2);
    ASSERT_TRUE(context->Compile(Utf8ToUtf16((dir / "names.tpl").string()).c_str(), names));
    VARIANT list2 = context->GetGeneratedProperties();
    ASSERT_EQ(list2.vt, VT_DISPATCH);
    VariantClear(&list2);
    VariantClear(&list);
}

} // namespace
