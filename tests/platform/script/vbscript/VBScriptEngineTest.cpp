// The VBScript engine as a host drives it: errors reported to the site with
// numbers and positions, named items, the global dispatch, interruption and
// malformed text.
#include "tests/platform/script/vbscript/VBScriptFixture.h"

#include "platform/script/vbscript/VBScriptUi.h"

#include "platform/base/wintime.h"

#include <chrono>
#include <random>
#include <thread>

using namespace vbstest;

namespace {

TEST(VBScriptEngine, CompileErrorsCarryNumberAndPosition)
{
    struct {
        const char* name;
        const char16_t* code;
        LONG number;
        ULONG line;
        // Counted from zero, and not shifted by the host's start. It may lie one past the end of
        // the line: the missing Then is at 4, where "If x" ends.
        LONG column;
    } cases[] = {
        {"unterminated string", u"x = 1\ny = \"abc", 1033, 1, 4},
        {"End If without If", u"x = 1\nEnd If", 1024, 1, 0},
        {"If without End If", u"If x Then\n y = 1\n", 1014, 2, 0},
        {"missing Then", u"If x\n y = 1\nEnd If", 1017, 0, 4},
        {"Next without For", u"Next", 1055, 0, 0},
        {"Loop without Do", u"  Loop", 1038, 0, 2},
        {"expected expression", u"x = ", 1023, 0, 4},
        {"expected end of statement", u"x = 1 2", 1025, 0, 6},
        {"invalid character", u"x = 1 ? 2", 1032, 0, 6},
        {"parentheses calling a sub", u"Foo(1, 2)", 1044, 0, 0},
        {"exit outside a loop", u"Exit For", 1039, 0, 5},
        {"huge number", u"x = 1e999", 1031, 0, 4},
        {"huge hex", u"x = &H123456789", 1031, 0, 4},
        {"property outside a class", u"Property Get P\nEnd Property", 1048, 0, 0},
        {"two defaults", u"Class C\nPublic Default Function A: End Function\nPublic Default Function B: End Function\nEnd Class",
         1052, 2, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine for each row, so that the error list holds this row's error alone.
        Engine e;
        // 77 is the host's cookie and 10 the number of the first line; both must come back with
        // the error.
        EXPECT_EQ(e.Run(c.code, 77, 10), SCRIPT_E_REPORTED);
        ASSERT_EQ(e.site.errors.size(), 1u);
        const auto& err = e.site.errors[0];
        EXPECT_EQ(err.number, c.number) << Narrow(err.description);
        // The script's number sits in the low word: 1033 is 0x409, so the scode is 0x800A0409.
        EXPECT_EQ(err.scode, static_cast<SCODE>(0x800A0000 | c.number));
        EXPECT_EQ(err.line, 10 + c.line);
        EXPECT_EQ(err.column, c.column);
        EXPECT_EQ(err.cookie, 77u);
        EXPECT_FALSE(err.description.empty());
    }
}

TEST(VBScriptEngine, RunTimeErrorsCarryNumberLineAndText)
{
    struct {
        const char* name;
        const char16_t* code;
        // Holds small numbers as they are, and an HRESULT whole: vbObjectError + 5 is expected as
        // 0x80040005, not cut down to 5.
        LONG number;
        ULONG line;
        // The whole source line, with its leading spaces. Null leaves the text of that row
        // unchecked.
        const char16_t* text;
    } cases[] = {
        {"type mismatch", u"x = 1\nx = \"a\" * 2", 13, 1, u"x = \"a\" * 2"},
        {"subscript out of range", u"Dim a(2)\na(3) = 1", 9, 1, u"a(3) = 1"},
        {"division by zero", u"x = 1 / 0", 11, 0, u"x = 1 / 0"},
        {"overflow", u"x = CInt(40000)", 6, 0, u"x = CInt(40000)"},
        {"object required", u"Set x = 5", 424, 0, u"Set x = 5"},
        {"member not supported", u"Host.Nope", 438, 0, u"Host.Nope"},
        {"wrong argument count", u"Sub S(a): End Sub\nS 1, 2", 450, 1, u"S 1, 2"},
        {"variable undefined", u"Option Explicit\nDim a\nb = 1", 500, 2, u"b = 1"},
        {"undefined function", u"x = Nope(1)", 13, 0, u"x = Nope(1)"},
        {"object variable not set", u"Set o = Nothing\no.Foo", 91, 1, u"o.Foo"},
        {"invalid use of null", u"x = Len(Null) + CLng(Null)", 94, 0, u"x = Len(Null) + CLng(Null)"},
        {"array too large", u"ReDim a(10)\nReDim Preserve a(100000000)", 7, 1, nullptr},
        {"fixed array redim", u"Dim a(1)\nReDim a(3)", 10, 1, u"ReDim a(3)"},
        {"inside a function: innermost line", u"Function F()\n  F = 1 / 0\nEnd Function\nx = F()", 11, 1, u"  F = 1 / 0"},
        {"Err.Raise with own number", u"Err.Raise 1234, \"src\", \"my text\"", 1234, 0, nullptr},
        {"Err.Raise with vbObjectError", u"\n Err.Raise vbObjectError + 5", static_cast<LONG>(0x80040005), 1, nullptr},
        {"out of stack space", u"Sub R(): R: End Sub\nR", 28, 0, nullptr},
        {"out of string space", u"s = \"abcdefgh\"\nFor i = 1 To 40\n s = Replace(s, \"a\", s)\nNext", 14, 2, nullptr},
        {"out of string space joining", u"s = Space(1000000)\nDo\n s = s & s\nLoop", 14, 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        EXPECT_EQ(e.Run(c.code, 5, 3), SCRIPT_E_REPORTED);
        ASSERT_EQ(e.site.errors.size(), 1u);
        const auto& err = e.site.errors[0];
        EXPECT_EQ(err.number, c.number) << Narrow(err.description);
        EXPECT_EQ(err.line, 3 + c.line);
        if (c.text) {
            EXPECT_EQ(Narrow(err.text), Narrow(c.text));
        }
    }
    // A run of its own for the description, which the table does not hold: the text given to
    // Err.Raise must reach the site unchanged.
    Engine e;
    e.Run(u"Err.Raise 1234, \"src\", \"my text\"");
    ASSERT_EQ(e.site.errors.size(), 1u);
    EXPECT_EQ(e.site.errors[0].description, u"my text");
}

// The unknown member sets 438 and the next line still runs. Bad has no error handling of its own,
// so the division ends it before its Echo, and the script goes on after the call with Err at 11.
// The host object joins what is echoed with "|", so a missing or extra Echo would show in the
// string.
TEST(VBScriptEngine, OnErrorResumeNextContinuesAndSetsErr)
{
    Engine e;
    ASSERT_EQ(e.Run(u"On Error Resume Next\n"
                    u"x = 1\n"
                    u"Host.Nope 1\n"
                    u"Host.Echo \"continued \" & Err.Number\n"
                    u"Err.Clear\n"
                    u"Host.Echo Err.Number\n"
                    u"Function Bad(): Bad = 1 / 0: Host.Echo \"not here\": End Function\n"
                    u"y = Bad()\n"
                    u"Host.Echo \"after \" & Err.Number & \" \" & Err.Description\n"
                    u"Err.Raise 5\n"
                    u"Host.Echo Err.Number"),
              S_OK);
    EXPECT_EQ(e.host->out, "continued 438|0|after 11 Division by zero|5");
    // Errors the script resumes from are not reported to the site.
    EXPECT_TRUE(e.site.errors.empty());
}

// The calls share the script's state, so their order matters: Total starts at 5, Add raises it to
// 6, OnClick echoes 6, and the last read gives 6. The names are asked for in another case than the
// script's, as ADD and onclick, and must still be found.
TEST(VBScriptEngine, GlobalDispatchExposesProceduresAndVariables)
{
    Engine e;
    ASSERT_EQ(e.Run(u"Dim Total\nTotal = 5\n"
                    u"Function Add(a, b): Add = a + b: Total = Total + 1: End Function\n"
                    u"Sub OnClick(): Host.Echo \"clicked \" & Total: End Sub\n"
                    u"Sub Fails(): x = 1 / 0: End Sub"),
              S_OK);
    CComPtr<IDispatch> global;
    ASSERT_EQ(e.script->GetScriptDispatch(nullptr, &global), S_OK);
    ASSERT_TRUE(global);
    DISPID add, click, total, fails, none;
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"ADD"), const_cast<LPOLESTR>(u"onclick"),
                        const_cast<LPOLESTR>(u"Total"), const_cast<LPOLESTR>(u"Fails"),
                        const_cast<LPOLESTR>(u"Missing")};
    // One name per call, because GetIDsOfNames takes further names in the same call as argument
    // names of the first.
    ASSERT_EQ(global->GetIDsOfNames(IID_NULL, &names[0], 1, 0, &add), S_OK);
    ASSERT_EQ(global->GetIDsOfNames(IID_NULL, &names[1], 1, 0, &click), S_OK);
    ASSERT_EQ(global->GetIDsOfNames(IID_NULL, &names[2], 1, 0, &total), S_OK);
    ASSERT_EQ(global->GetIDsOfNames(IID_NULL, &names[3], 1, 0, &fails), S_OK);
    EXPECT_EQ(global->GetIDsOfNames(IID_NULL, &names[4], 1, 0, &none), DISP_E_UNKNOWNNAME);

    // DISPPARAMS holds arguments last to first, so args[1] is a and args[0] is b.
    VARIANT args[2];
    args[1].vt = VT_I4;  // first argument
    args[1].lVal = 2;
    args[0].vt = VT_BSTR;
    args[0].bstrVal = SysAllocString(u"3");
    DISPPARAMS dp{args, nullptr, 2, 0};
    CComVariant result;
    ASSERT_EQ(global->Invoke(add, IID_NULL, 0, DISPATCH_METHOD, &dp, &result, nullptr, nullptr), S_OK);
    // Adding the integer 2 to the string "3" is arithmetic, not joining: the string is converted
    // to a Double, so the sum is 5 as VT_R8.
    EXPECT_EQ(result.vt, VT_R8);
    EXPECT_EQ(result.dblVal, 5);
    // The caller still owns the arguments after Invoke, so the string is freed here. The integer
    // needs no clearing.
    VariantClear(&args[0]);

    DISPPARAMS none0{nullptr, nullptr, 0, 0};
    ASSERT_EQ(global->Invoke(click, IID_NULL, 0, DISPATCH_METHOD, &none0, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(e.host->out, "clicked 6");
    CComVariant t;
    ASSERT_EQ(global->Invoke(total, IID_NULL, 0, DISPATCH_PROPERTYGET, &none0, &t, nullptr, nullptr), S_OK);
    // Small whole literals are two-byte Integers in VBScript, and 5 + 1 stays one.
    EXPECT_EQ(t.vt, VT_I2);
    EXPECT_EQ(t.iVal, 6);

    // An error in a handler the host calls reaches the site, and the caller.
    EXCEPINFO info{};
    EXPECT_EQ(global->Invoke(fails, IID_NULL, 0, DISPATCH_METHOD, &none0, nullptr, &info, nullptr), DISP_E_EXCEPTION);
    // Division by zero is error 11, which is 0x0B in the low word.
    EXPECT_EQ(info.scode, static_cast<SCODE>(0x800A000B));
    ExcepInfoClear(&info);
    ASSERT_EQ(e.site.errors.size(), 1u);
    EXPECT_EQ(e.site.errors[0].number, 11);
    // Fails is on the fifth line of the text, which is 4 counted from zero, although the call
    // comes long after the text was run.
    EXPECT_EQ(e.site.errors[0].line, 4u);
}

// Drives the engine's interfaces directly, without the fixture, to see the steps before the start:
// the site is set, text is handed over, and only then is the engine started.
TEST(VBScriptEngine, ExpressionsAndDeferredCode)
{
    CoInitialize(nullptr);
    Site site;
    CComPtr<IActiveScript> script;
    ASSERT_EQ(CreateScriptEngine(u"vbscript", &script), S_OK);
    CComPtr<IActiveScriptParse> parse;
    ASSERT_EQ(script->QueryInterface(IID_IActiveScriptParse, reinterpret_cast<void**>(&parse)), S_OK);
    ASSERT_EQ(script->SetScriptSite(&site), S_OK);
    // An engine takes its site once; a second call is refused even with the same site.
    EXPECT_EQ(script->SetScriptSite(&site), E_UNEXPECTED);
    // Text given before the engine starts runs when it starts.
    ASSERT_EQ(parse->ParseScriptText(u"x = 40", nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr), S_OK);
    ASSERT_EQ(script->SetScriptState(SCRIPTSTATE_STARTED), S_OK);
    CComVariant v;
    // With the expression flag the text gives back a value. 40 + 2 = 42 also shows that the
    // deferred assignment ran at the start.
    ASSERT_EQ(parse->ParseScriptText(u"x + 2", nullptr, nullptr, nullptr, 0, 0, SCRIPTTEXT_ISEXPRESSION, &v, nullptr), S_OK);
    EXPECT_EQ(v.vt, VT_I2);
    EXPECT_EQ(v.iVal, 42);
    SCRIPTSTATE state;
    script->GetScriptState(&state);
    EXPECT_EQ(state, SCRIPTSTATE_STARTED);
    // The site already heard of a state change before the engine was started.
    EXPECT_EQ(site.states.front(), SCRIPTSTATE_INITIALIZED);
    EXPECT_EQ(script->Close(), S_OK);
    // The interface pointer is still held and can be called after Close, but it takes no more
    // text.
    EXPECT_EQ(parse->ParseScriptText(u"x = 1", nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr), E_UNEXPECTED);
    // Both pointers are let go before CoUninitialize. Left to their destructors, they would be
    // released only after COM was shut down on this thread.
    parse.Release();
    script.Release();
    CoUninitialize();
}

// The global members flag lets the script use Echo and Value without naming App, while the visible
// flag makes App a name too. Value is set to 3 by its bare name and read back the same way, so
// App.Echo gives 4.
TEST(VBScriptEngine, GlobalMembersOfANamedItem)
{
    Engine e;
    auto* app = new HostObject;
    e.AddObject(u"App", static_cast<IDispatchEx*>(app), SCRIPTITEM_ISVISIBLE | SCRIPTITEM_GLOBALMEMBERS);
    ASSERT_EQ(e.Run(u"Echo \"direct\"\nValue = 3\nApp.Echo Value + 1"), S_OK);
    EXPECT_EQ(app->out, "direct|4");
    // Drops the reference that came with new; out has been read by then.
    app->Release();
}

// An endless loop stops within 100 ms of InterruptScriptThread from another thread.
TEST(VBScriptEngine, InterruptStopsAnEndlessLoop)
{
    // Three loop shapes. The For loop is endless because its body sets i back to 1: Next makes it
    // 2, which is still within the limit, and the body runs again.
    for (const char16_t* code : {u"Do\n x = x + 1\nLoop", u"While True: Wend",
                                 u"Sub S()\n For i = 1 To 2\n  i = 1\n Next\nEnd Sub\nS"}) {
        Engine e;
        // Set by the other thread just before it interrupts, and read here only after the join.
        std::atomic<long long> interruptedAt{0};
        std::thread killer([&] {
            // Gives the script time to compile and get into its loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            interruptedAt = static_cast<long long>(GetTickCount64());
            EXPECT_EQ(e.script->InterruptScriptThread(SCRIPTTHREADID_ALL, nullptr, 0), S_OK);
        });
        const HRESULT hr = e.Run(code);
        // Taken before the join, so that waiting for the other thread does not count as stopping
        // time.
        const long long stoppedAt = static_cast<long long>(GetTickCount64());
        killer.join();
        EXPECT_TRUE(FAILED(hr));
        EXPECT_LT(stoppedAt - interruptedAt, 100);
        // The engine runs again afterwards.
        EXPECT_EQ(e.Run(u"Host.Echo \"again\""), S_OK);
        EXPECT_EQ(e.host->out, "again");
    }
}

// With the raise flag, the interrupt ends the script as an error carrying the caller's number and
// description, so the run returns SCRIPT_E_REPORTED and the site hears of it.
TEST(VBScriptEngine, InterruptWithExceptionIsReported)
{
    Engine e;
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXCEPINFO info{};
        info.scode = static_cast<SCODE>(0x800A0000 | 4321);
        info.bstrDescription = SysAllocString(u"stopped by the user");
        e.script->InterruptScriptThread(SCRIPTTHREADID_ALL, &info, SCRIPTINTERRUPT_RAISEEXCEPTION);
        // The description stays the caller's and is freed here.
        ExcepInfoClear(&info);
    });
    EXPECT_EQ(e.Run(u"Do: Loop"), SCRIPT_E_REPORTED);
    killer.join();
    ASSERT_EQ(e.site.errors.size(), 1u);
    EXPECT_EQ(e.site.errors[0].number, 4321);
    EXPECT_EQ(e.site.errors[0].description, u"stopped by the user");
}

// Malformed text never crashes or hangs: it gives a compile error.
TEST(VBScriptEngine, MalformedTextGivesCompileErrors)
{
    // Broken statements first, then texts whose size is the trouble, such as 5000 open brackets or
    // a number of 100000 digits.
    std::vector<std::u16string> texts = {
        u"\"unterminated", u"End If", u"End Sub", u"Class", u"Class C\nSub", u"Function", u"x = (((1)",
        u"x = #1/2", u"x = &H", u"If If If", u"Select Case\nEnd Select", u"For Each In x\nNext", u"Set = 1",
        u"x = 1 +", u"With\nEnd With", u"Do While\nLoop", u"Dim a(x)", u"On Error Resume", u"x = _", u"x = [abc",
        std::u16string(5000, u'('), u"x = " + std::u16string(100000, u'9'),
    };
    // A thousand blocks opened inside one another and none closed.
    std::u16string deep;
    for (int i = 0; i < 1000; ++i) deep += u"If x Then\n";
    texts.push_back(deep);
    // Nothing is wrong with the grammar here; the length alone has to end in an error rather than
    // exhaust the native stack. The member chain below is the same case.
    std::u16string longChain = u"x = 1";
    for (int i = 0; i < 100000; ++i) longChain += u" + 1";
    texts.push_back(longChain);
    std::u16string longMembers = u"x = a";
    for (int i = 0; i < 100000; ++i) longMembers += u".b";
    texts.push_back(longMembers);
    // Each "-(" nests one level deeper, 3000 in all, and nothing follows the last.
    std::u16string deepExpr = u"x = ";
    for (int i = 0; i < 3000; ++i) deepExpr += u"-(";
    texts.push_back(deepExpr);
    for (const auto& t : texts) {
        Engine e;
        // Only the first 40 characters go into a failure message, as some texts run to hundreds of
        // thousands.
        EXPECT_EQ(e.Run(t), SCRIPT_E_REPORTED) << Narrow(t.substr(0, 40));
        ASSERT_EQ(e.site.errors.size(), 1u);
        // Either a syntax error, or 28, out of stack space, for text that is too long or too deep.
        EXPECT_TRUE(e.site.errors[0].number >= 1001 || e.site.errors[0].number == 28) << e.site.errors[0].number;
    }
}

// Strings random tokens together and runs them. A few mixes are valid, such as a lone Dim x, so
// the test asks for more than 250 compile errors in 300 rounds and not for 300.
TEST(VBScriptEngine, RandomTokenSoupGivesSyntaxErrors)
{
    const char16_t* tokens[] = {u"If", u"Then", u"Else", u"End", u"Sub", u"Function", u"x", u"(", u")", u"=",
                                u"+", u"\"s\"", u"1", u"Next", u"For", u"To", u"Dim", u"\n", u":", u",", u".",
                                u"Class", u"Do", u"Loop", u"Select", u"Case", u"With", u"Set", u"&", u"#1/1/2000#",
                                u"Not", u"Is", u"_\n", u"Property", u"Get", u"'c\n", u"Me", u"New", u"Call"};
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 rng(20261212);
    // One engine takes all the rounds, so a refused text must leave it able to take the next.
    Engine e;
    int compileErrors = 0;
    for (int round = 0; round < 300; ++round) {
        std::u16string text;
        const int n = 1 + static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i) {
            text += tokens[rng() % std::size(tokens)];
            text += u' ';
        }
        // Without this, errors[0] below could be left over from an earlier round.
        e.site.errors.clear();
        const HRESULT hr = e.Run(text);
        // Run-time errors have numbers below 1000, such as 13 for a type mismatch, and are not
        // counted.
        if (hr == SCRIPT_E_REPORTED && !e.site.errors.empty() && e.site.errors[0].number >= 1000) ++compileErrors;
    }
    EXPECT_GT(compileErrors, 250);
}

}  // namespace

namespace {

// The host runs the same event handler written in either language with the
// same outcome.
TEST(VBScriptEngine, SameHandlerAsJScript)
{
    struct {
        const char16_t* language;
        const char16_t* code;
    } handlers[] = {
        {u"VBScript", u"Sub OnSave(name)\n Host.Value = UCase(name) & \":\" & Len(name)\n Host.Echo \"saved\"\nEnd Sub"},
        {u"JScript", u"function OnSave(name) {\n Host.Value = name.toUpperCase() + \":\" + name.length;\n Host.Echo(\"saved\");\n}"},
    };
    std::vector<std::string> outcomes;
    for (const auto& h : handlers) {
        // Tries the language first, so that a build lacking one of the engines skips the test
        // instead of failing inside the fixture.
        CComPtr<IActiveScript> probe;
        if (FAILED(CreateScriptEngine(h.language, &probe))) GTEST_SKIP() << "no JScript engine in this build";
        probe.Release();
        Engine e(h.language);
        // Running the text only defines OnSave; the handler itself runs in the Invoke below.
        ASSERT_EQ(e.Run(h.code), S_OK);
        CComPtr<IDispatch> global;
        ASSERT_EQ(e.script->GetScriptDispatch(nullptr, &global), S_OK);
        DISPID id;
        LPOLESTR name = const_cast<LPOLESTR>(u"OnSave");
        ASSERT_EQ(global->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
        CComVariant arg(u"report.txt");
        DISPPARAMS dp{&arg, nullptr, 1, 0};
        ASSERT_EQ(global->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr), S_OK);
        CComVariant value;
        VariantCopy(&value, &e.host->value);
        // The value is read as a string only if it is one; any other type gives "?", which fails
        // the comparison. For "report.txt", ten characters long, the outcome is
        // "saved/REPORT.TXT:10".
        outcomes.push_back(e.host->out + "/" + (value.vt == VT_BSTR ? Narrow(vesk::com::BstrView(value.bstrVal)) : "?"));
    }
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0], "saved/REPORT.TXT:10");
    EXPECT_EQ(outcomes[0], outcomes[1]);
}

}  // namespace

namespace {

// The handlers are set outside any engine and stay until replaced. The first one refers to the
// local variable shown, so both must be removed before the test returns.
TEST(VBScriptEngine, MsgBoxAndInputBoxGoThroughTheInstalledDialogs)
{
    std::u16string shown;
    SetVbsMessageBoxHandler([&](HWND owner, const std::u16string& prompt, const std::u16string& title, int buttons) {
        EXPECT_EQ(owner, nullptr);  // the test site has no window
        shown = title + u"/" + prompt;
        // The script compares the answer with vbYes, so the echoed True shows that the button code
        // reached the handler and its answer came back.
        return buttons == 4 ? 6 : 1;  // vbYesNo answers vbYes
    });
    SetVbsInputBoxHandler([](HWND, const std::u16string& prompt, const std::u16string&, const std::u16string& def,
                             std::u16string& answer) {
        // Joining prompt and default, "Name" and "x", shows in one string that both arrived.
        answer = prompt + def;
        return true;
    });
    {
        Engine e;
        ASSERT_EQ(e.Run(u"Host.Echo MsgBox(\"Save?\", vbYesNo, \"Editor\") = vbYes\nHost.Echo InputBox(\"Name\", \"T\", \"x\")"), S_OK);
        EXPECT_EQ(e.host->out, "True|Namex");
        EXPECT_EQ(shown, u"Editor/Save?");
    }
    // With no handlers, MsgBox must answer 1 (vbOK) and InputBox an empty string without waiting
    // for anyone, hence "1[]".
    SetVbsMessageBoxHandler(nullptr);
    SetVbsInputBoxHandler(nullptr);
    Engine e;
    ASSERT_EQ(e.Run(u"Host.Echo MsgBox(\"headless\") & \"[\" & InputBox(\"q\") & \"]\""), S_OK);
    EXPECT_EQ(e.host->out, "1[]");
}

}  // namespace

namespace {

// The host may close the engine from a call the script makes, or from
// another thread while the script runs: the script stops, nothing is freed
// under its feet.
TEST(VBScriptEngine, ClosingWhileTheScriptRuns)
{
    // A program object whose one method closes the engine that is calling it, so Close runs while
    // the script is still on the stack.
    class Closer : public DispatchObject {
    public:
        explicit Closer(IActiveScript* s) : script(s)
        {
            Table().Method(u"CloseEngine", DISPID_UNKNOWN, VT_EMPTY, {}, [](DispCall& c) {
                Self<Closer>(c)->script->Close();
            });
        }
        // Borrowed, with no reference taken: the engine must outlive the calls to this object.
        IActiveScript* script;
    };
    {
        Engine e;
        auto* closer = new Closer(e.script);
        e.AddObject(u"Closer", static_cast<IDispatchEx*>(closer));
        // Nothing after the closing call may run. A second Echo would show in the output, and the
        // loop at the end would hang the test.
        EXPECT_TRUE(FAILED(e.Run(u"Host.Echo 1\nCloser.CloseEngine\nHost.Echo 2\nDo: Loop")));
        EXPECT_EQ(e.host->out, "1");
        SCRIPTSTATE state;
        e.script->GetScriptState(&state);
        EXPECT_EQ(state, SCRIPTSTATE_CLOSED);
        closer->Release();
    }
    {
        Engine e;
        std::thread closer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_EQ(e.script->Close(), S_OK);
        });
        EXPECT_TRUE(FAILED(e.Run(u"Do\n x = x + 1\nLoop")));
        // The thread uses the engine, so it must end before the engine goes out of scope.
        closer.join();
    }
    {
        // A procedure the host called through the global dispatch.
        Engine e;
        ASSERT_EQ(e.Run(u"Sub Spin()\n Do: Loop\nEnd Sub"), S_OK);
        CComPtr<IDispatch> global;
        ASSERT_EQ(e.script->GetScriptDispatch(nullptr, &global), S_OK);
        DISPID id;
        LPOLESTR name = const_cast<LPOLESTR>(u"Spin");
        ASSERT_EQ(global->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
        // Says only that the worker is about to call Invoke; the pause after the wait gives the
        // loop time to start.
        std::atomic<bool> started{false};
        // Written by the worker and read only after the join, so it needs no lock.
        HRESULT hr = S_OK;
        std::thread worker([&] {
            DISPPARAMS none{nullptr, nullptr, 0, 0};
            started = true;
            hr = global->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
        });
        while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(e.script->Close(), S_OK);
        worker.join();
        EXPECT_TRUE(FAILED(hr));
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        // The test's reference keeps the dispatch object alive after Close, but a procedure that
        // was found earlier can no longer be called.
        EXPECT_EQ(global->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), E_UNEXPECTED);
    }
}

}  // namespace

namespace {

// CreateObject and GetObject reach the program's classes through the class table.
TEST(VBScriptEngine, CreateObjectAndGetObjectUseTheClassTable)
{
    Engine e;
    const CLSID clsid = {0x1234ABCD, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
    DWORD cookie = 0;
    // Registered with a version, ".1", while the script asks for the name without it and must
    // still find the class.
    ASSERT_EQ(ComRegisterClass(clsid, u"VbsTest.Thing.1",
                               [](IUnknown* outer, REFIID riid, void** ppv) -> HRESULT {
                                   if (outer) return CLASS_E_NOAGGREGATION;
                                   auto* obj = new HostObject;
                                   const HRESULT hr = obj->QueryInterface(riid, ppv);
                                   // Drops the reference from new. QueryInterface took its own for
                                   // the caller, and if it failed this frees the object.
                                   obj->Release();
                                   return hr;
                               },
                               &cookie),
              S_OK);
    auto* active = new HostObject;
    DWORD activeCookie = 0;
    // A strong registration holds its own reference until it is revoked.
    ASSERT_EQ(RegisterActiveObject(static_cast<IDispatchEx*>(active), clsid, ACTIVEOBJECT_STRONG, &activeCookie), S_OK);
    // CreateObject makes a new object, while GetObject with its first argument left out must
    // return the one already registered, so "active" lands in that object's output. Errors are
    // resumed only from the third step on, so a failure in the first two would still fail the run.
    // The unknown class gives 429.
    EXPECT_EQ(e.Run(u"Set t = CreateObject(\"VbsTest.Thing\")\nt.Value = 5\nHost.Echo t.Value\n"
                    u"Set a = GetObject(, \"VbsTest.Thing\")\na.Echo \"active\"\n"
                    u"On Error Resume Next\nSet u = CreateObject(\"No.Such\")\nHost.Echo Err.Number"),
              S_OK);
    EXPECT_EQ(e.host->out, "5|429");
    EXPECT_EQ(active->out, "active");
    // Gives back the table's reference first, then the test's own.
    RevokeActiveObject(activeCookie, nullptr);
    active->Release();
    ComRevokeClass(cookie);
}

}  // namespace
