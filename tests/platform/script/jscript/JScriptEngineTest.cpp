// The JScript engine as a host drives it: states, named items, parsing with
// start lines and cookies, errors reported to the site, calling script
// functions through GetScriptDispatch, and bad input.
#include "tests/platform/script/jscript/JScriptFixtures.h"

#include <functional>

using namespace jstest;

namespace {

class JScriptEngineTest : public ::testing::Test {
protected:
    ComThread com;
};

TEST_F(JScriptEngineTest, LanguageNamesGiveTheEngine)
{
    for (const char16_t* name : {u"JScript", u"javascript", u"JAVASCRIPT"}) {
        Engine e(name);
        ASSERT_TRUE(e.script) << "language " << std::string(name, name + 4);
        EXPECT_EQ(e.EvalText(u"ScriptEngine()"), u"JScript");
    }
    CComPtr<IActiveScript> none;
    EXPECT_EQ(CreateScriptEngine(u"Perl", &none), CO_E_CLASSSTRING);
}

TEST_F(JScriptEngineTest, StatesAndDeferredText)
{
    Host* host = new Host();
    {
        Engine e;
        e.AddItem(u"Host", AsDispatch(host));
        SCRIPTSTATE state;
        e.script->GetScriptState(&state);
        EXPECT_EQ(state, SCRIPTSTATE_INITIALIZED);
        // Text parsed before the start waits for it.
        ASSERT_EQ(e.Run(u"Host.Name = 'started';"), S_OK);
        EXPECT_EQ(host->name, u"host");
        e.Start();
        EXPECT_EQ(host->name, u"started");
        EXPECT_EQ(e.script->SetScriptState(SCRIPTSTATE_CONNECTED), S_OK);
        EXPECT_EQ(e.script->SetScriptState(SCRIPTSTATE_DISCONNECTED), S_OK);
        EXPECT_EQ(e.script->Close(), S_OK);
        EXPECT_EQ(e.script->GetScriptState(&state), S_OK);
        EXPECT_EQ(state, SCRIPTSTATE_CLOSED);
        const std::vector<SCRIPTSTATE> expected{SCRIPTSTATE_INITIALIZED, SCRIPTSTATE_STARTED, SCRIPTSTATE_CONNECTED,
                                                SCRIPTSTATE_DISCONNECTED, SCRIPTSTATE_CLOSED};
        EXPECT_EQ(e.site.states, expected);
        EXPECT_EQ(e.site.enters, e.site.leaves);
        // A closed engine refuses work and has let go of the site.
        EXPECT_EQ(e.Run(u"1"), E_UNEXPECTED);
        EXPECT_EQ(e.site.refs.load(), 1u);
    }
    host->Release();
    EXPECT_EQ(LiveObjects().load(), 0) << "the engine kept program objects";
}

TEST_F(JScriptEngineTest, NamedItemsVisibleAndGlobalMembers)
{
    Host* host = new Host();
    Host* globals = new Host();
    globals->name = u"global";
    {
        Engine e;
        e.AddItem(u"Host", AsDispatch(host));
        e.AddItem(u"App", AsDispatch(globals), SCRIPTITEM_ISVISIBLE | SCRIPTITEM_GLOBALMEMBERS);
        e.Start();
        EXPECT_EQ(e.EvalText(u"Host.Name"), u"host");
        // Members of a global-members item are globals: properties read and
        // written, methods called, the item still reachable by name.
        EXPECT_EQ(e.EvalText(u"Name"), u"global");
        EXPECT_EQ(e.EvalText(u"Add(2, 3) + Add(4, 5)"), u"14");
        ASSERT_EQ(e.Run(u"Name = 'changed';"), S_OK);
        EXPECT_EQ(globals->name, u"changed");
        EXPECT_EQ(e.EvalText(u"App.Name"), u"changed");
        // Script globals still win over nothing and unknown names stay errors.
        EXPECT_EQ(e.Run(u"NoSuchThing();"), SCRIPT_E_REPORTED);
        ASSERT_EQ(e.site.errors.size(), 1u);
        EXPECT_NE(e.site.errors[0].description.find(u"NoSuchThing"), std::u16string::npos);
        // Adding the same name twice is refused.
        EXPECT_EQ(e.script->AddNamedItem(u"Host", SCRIPTITEM_ISVISIBLE), E_INVALIDARG);
    }
    host->Release();
    globals->Release();
    EXPECT_EQ(LiveObjects().load(), 0);
}

struct ErrorCase {
    const char* what;
    std::u16string code;
    ULONG startLine;
    ULONG line;     // reported, with the start line added
    LONG column;
    std::u16string lineText;
    std::u16string descriptionPart;
};

TEST_F(JScriptEngineTest, ErrorsReachTheSiteWithTheirPosition)
{
    const ErrorCase cases[] = {
        {"syntax", u"var a = 1;\nvar b = ;\n", 10, 11, 8, u"var b = ;", u""},
        {"syntax, CRLF lines", u"x = 1;\r\n\r\n  if (x {\r\n", 0, 2, 8, u"  if (x {", u""},
        {"undefined name", u"var ok = 1;\n  missing.member = 2;", 100, 101, 2, u"  missing.member = 2;", u"missing"},
        {"throw", u"function f() {\n  throw new Error('boom');\n}\nf();", 5, 6, 8, u"  throw new Error('boom');",
         u"boom"},
        {"null member", u"var o = null;\no.x;", 0, 1, 0, u"o.x;", u""},
        // Hosts put a unit number in the high word of the start line.
        {"unit-numbered lines", u"a = 1;\n\tb.c.d = 2;", (3u << 16) + 1, (3u << 16) + 2, 1, u"\tb.c.d = 2;", u"b"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        e.Start();
        EXPECT_EQ(e.Run(c.code, c.startLine, 0x77), SCRIPT_E_REPORTED);
        ASSERT_EQ(e.site.errors.size(), 1u);
        const ReportedError& r = e.site.errors[0];
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.column, c.column);
        EXPECT_EQ(r.lineText, c.lineText);
        EXPECT_EQ(r.context, 0x77u);
        EXPECT_FALSE(r.description.empty());
        EXPECT_NE(r.description.find(c.descriptionPart), std::u16string::npos)
            << std::string(r.description.begin(), r.description.end());
        EXPECT_TRUE(FAILED(r.scode));
        // The engine stays usable after an error.
        EXPECT_EQ(e.EvalText(u"1 + 1"), u"2");
    }
}

TEST_F(JScriptEngineTest, SyntaxErrorBeforeStartIsReportedAtParse)
{
    Engine e;
    EXPECT_EQ(e.Run(u"function ok() {}\nfunction bad( {", 20, 3), SCRIPT_E_REPORTED);
    ASSERT_EQ(e.site.errors.size(), 1u);
    EXPECT_EQ(e.site.errors[0].line, 21u);
    EXPECT_EQ(e.site.errors[0].lineText, u"function bad( {");
    EXPECT_EQ(e.site.errors[0].scode, (HRESULT)0x800A03EAL);
    e.Start();  // nothing of the bad text runs
    EXPECT_EQ(e.EvalText(u"typeof ok"), u"undefined");
}

TEST_F(JScriptEngineTest, ErrorInFunctionOfEarlierTextMapsToThatText)
{
    Engine e;
    e.Start();
    ASSERT_EQ(e.Run(u"// library\nfunction f(o) {\n  return o.p.q;\n}", 40, 1), S_OK);
    EXPECT_EQ(e.Run(u"f({});", 7, 2), SCRIPT_E_REPORTED);
    ASSERT_EQ(e.site.errors.size(), 1u);
    EXPECT_EQ(e.site.errors[0].context, 1u);
    EXPECT_EQ(e.site.errors[0].line, 42u);
    EXPECT_EQ(e.site.errors[0].lineText, u"  return o.p.q;");
}

TEST_F(JScriptEngineTest, GetScriptDispatchCallsScriptFunctions)
{
    Engine e;
    e.Start();
    ASSERT_EQ(e.Run(u"var counter = 5;\n"
                    u"function Join(a, b, c) { return a + '-' + b + '-' + c; }\n"
                    u"function Twice(n) { counter++; return n * 2; }\n"
                    u"function Broken() { null.x; }\n"),
              S_OK);
    CComPtr<IDispatch> disp;
    ASSERT_EQ(e.script->GetScriptDispatch(nullptr, &disp), S_OK);

    LPOLESTR names[] = {const_cast<LPOLESTR>(u"Join")};
    DISPID join;
    ASSERT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0, &join), S_OK);
    CComVariant args[3] = {CComVariant(true), CComVariant(2.5), CComVariant(u"x")};  // right to left
    DISPPARAMS p{args, nullptr, 3, 0};
    CComVariant result;
    ASSERT_EQ(disp->Invoke(join, IID_NULL, 0, DISPATCH_METHOD, &p, &result, nullptr, nullptr), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(Text(result.bstrVal), u"x-2.5-true");

    names[0] = const_cast<LPOLESTR>(u"twice");  // without regard to case
    DISPID twice;
    ASSERT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0, &twice), S_OK);
    CComVariant n(LONG(21));
    DISPPARAMS p1{&n, nullptr, 1, 0};
    result.Clear();  // Invoke's result is an out parameter: the caller clears what it held
    ASSERT_EQ(disp->Invoke(twice, IID_NULL, 0, DISPATCH_METHOD, &p1, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 42);

    // Global variables read as properties.
    names[0] = const_cast<LPOLESTR>(u"counter");
    DISPID counter;
    ASSERT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0, &counter), S_OK);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    result.Clear();
    ASSERT_EQ(disp->Invoke(counter, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.lVal, 6);

    names[0] = const_cast<LPOLESTR>(u"NotThere");
    DISPID missing;
    EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0, &missing), DISP_E_UNKNOWNNAME);

    // An error in a function the host calls goes to the site.
    names[0] = const_cast<LPOLESTR>(u"Broken");
    DISPID broken;
    ASSERT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0, &broken), S_OK);
    EXPECT_EQ(disp->Invoke(broken, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr), SCRIPT_E_REPORTED);
    ASSERT_EQ(e.site.errors.size(), 1u);
    EXPECT_EQ(e.site.errors[0].line, 3u);
    EXPECT_EQ(e.site.enters, e.site.leaves);

    // After Close the dispatch refuses calls rather than touching freed state.
    e.script->Close();
    EXPECT_EQ(disp->Invoke(twice, IID_NULL, 0, DISPATCH_METHOD, &p1, &result, nullptr, nullptr), E_UNEXPECTED);
}

// A host that closes and lets go of the engine from inside a call the script
// made (a dialog's handler, say): the call unwinds on an engine still there,
// which goes once the call is over.
class Closer : public Counted {
public:
    std::function<void()> onGo;
    Closer()
    {
        Table().Method(u"Go", 1, VT_EMPTY, {}, [this](DispCall&) {
            if (onGo) onGo();
        });
    }
};

TEST_F(JScriptEngineTest, AnEngineReleasedFromInsideItsOwnCallUnwindsBeforeItGoes)
{
    Closer* closer = new Closer();
    {
        Engine e;
        e.AddItem(u"Closer", AsDispatch(closer));
        e.Start();
        closer->onGo = [&] {
            e.script->Close();
            e.parse.Release();
            e.script.Release();
        };
        // The rest of the text after the call does not run: the engine is closed.
        e.Run(u"Closer.Go(); var after = 1;");
        EXPECT_FALSE(e.script);
    }
    closer->onGo = nullptr;
    closer->Release();
    EXPECT_EQ(LiveObjects().load(), 0);
}

TEST_F(JScriptEngineTest, LanguageExtrasAndConditionalComments)
{
    Engine e;
    e.Start();
    EXPECT_EQ(e.EvalText(u"ScriptEngine() + ' ' + ScriptEngineMajorVersion() + '.' + ScriptEngineMinorVersion()"),
              u"JScript 5.8");
    EXPECT_EQ(e.Eval(u"ScriptEngineBuildVersion() > 0").boolVal, VARIANT_TRUE);
    // Conditional compilation is not supported: its comments stay comments.
    EXPECT_EQ(e.EvalText(u"/*@cc_on @*/ /*@if (@_jscript) var v = 'cc'; @else @*/ var v = 'plain'; /*@end @*/ v"),
              u"plain");
    EXPECT_EQ(e.EvalText(u"//@cc_on\n'after'"), u"after");
    EXPECT_TRUE(e.site.errors.empty());
}

TEST_F(JScriptEngineTest, BadTextNeverCrashes)
{
    Engine e;
    e.Start();
    const std::u16string texts[] = {
        std::u16string(u"var s = '\xD800';"),            // a lone high surrogate in a string
        std::u16string(u"var \xDC00 = 1;"),              // a lone low surrogate as a name
        std::u16string(u"var t = '\xFFFD\xFFFD';"),      // what invalid UTF-8 becomes
        std::u16string(u"x = 1;\0 y = 2;", 14),          // an embedded NUL
        std::u16string(u"}}}}"),
        std::u16string(u"/* never closed"),
        std::u16string(u"'unterminated"),
        std::u16string(100000, u'('),
        std::u16string(u""),
    };
    for (const auto& text : texts) {
        const HRESULT hr = e.Run(text);
        EXPECT_TRUE(hr == S_OK || hr == SCRIPT_E_REPORTED) << std::hex << hr;
    }
    // Strings with lone surrogates travel to the program unchanged.
    CComVariant v = e.Eval(u"'a\\uD800b'");
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(Text(v.bstrVal), std::u16string(u"a\xD800" u"b"));
    // A string grown past the engine's limits is an error, not a crash.
    EXPECT_EQ(e.Run(u"var s = 'x'; for (;;) s = s + s;"), SCRIPT_E_REPORTED);
    // Deep recursion is an error, not a crash.
    EXPECT_EQ(e.Run(u"function r(n) { return r(n + 1) + 1; } r(0);"), SCRIPT_E_REPORTED);
    EXPECT_EQ(e.EvalText(u"'still ' + 'fine'"), u"still fine");

    // Calls out of order fail cleanly.
    CComPtr<IActiveScript> raw;
    ASSERT_EQ(CreateScriptEngine(u"JScript", &raw), S_OK);
    CComPtr<IActiveScriptParse> parse;
    raw.QueryInterface(&parse);
    EXPECT_EQ(parse->ParseScriptText(u"1", nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr), E_UNEXPECTED);
    EXPECT_EQ(raw->SetScriptState(SCRIPTSTATE_STARTED), E_UNEXPECTED);
    EXPECT_EQ(raw->AddNamedItem(u"X", SCRIPTITEM_ISVISIBLE), E_UNEXPECTED);
    EXPECT_EQ(raw->SetScriptSite(nullptr), E_POINTER);
    TestSite site;
    EXPECT_EQ(raw->SetScriptSite(&site), S_OK);
    EXPECT_EQ(raw->SetScriptSite(&site), E_UNEXPECTED);
    EXPECT_EQ(raw->AddNamedItem(nullptr, SCRIPTITEM_ISVISIBLE), E_INVALIDARG);
    EXPECT_EQ(raw->Close(), S_OK);
}

}  // namespace
