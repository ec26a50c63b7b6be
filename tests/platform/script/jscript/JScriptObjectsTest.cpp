// Program objects seen from JScript: members through the proxy, values of
// every VARIANT type both ways, collections, dispatch exceptions,
// ActiveXObject, VBArray, and script objects handed to the program.
#include "tests/platform/script/jscript/JScriptFixtures.h"

#include <cmath>

using namespace jstest;

namespace {

class JScriptObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = new Host();
        engine = std::make_unique<Engine>();
        engine->AddItem(u"Host", AsDispatch(host));
        engine->Start();
    }
    void TearDown() override
    {
        engine.reset();
        host->last.Clear();  // may hold the host itself
        host->Release();
        EXPECT_EQ(LiveObjects().load(), 0) << "program objects outlived the engine";
    }
    ComThread com;
    Host* host = nullptr;
    std::unique_ptr<Engine> engine;
};

TEST_F(JScriptObjectsTest, PropertiesMethodsAndDefaultMembers)
{
    Engine& e = *engine;
    EXPECT_EQ(e.EvalText(u"Host.Name"), u"host");
    ASSERT_EQ(e.Run(u"Host.Name = 'renamed';"), S_OK);
    EXPECT_EQ(host->name, u"renamed");
    EXPECT_EQ(e.EvalText(u"Host.name"), u"renamed") << "member names ignore case";
    EXPECT_EQ(e.EvalText(u"Host.Add(40, 2)"), u"42");
    EXPECT_EQ(e.EvalText(u"var add = Host.Add; add(1, 2)"), u"3") << "a method read off the object still calls it";
    // Item as method, as the default member called, and through a property.
    EXPECT_EQ(e.EvalText(u"Host.Items.Item(1)"), u"beta");
    EXPECT_EQ(e.EvalText(u"Host.Items(2)"), u"gamma");
    EXPECT_EQ(e.EvalText(u"var c = Host.Items; c.Count + ':' + c(0)"), u"3:alpha");
    EXPECT_EQ(e.EvalText(u"'' + Host.Items.Item(0).length"), u"5");
    // Failures of the member become script errors.
    EXPECT_EQ(e.EvalText(u"try { Host.Items(7); 'no' } catch (x) { 'caught ' + x.number }"),
              u"caught -2146828279");  // subscript out of range
    EXPECT_EQ(e.EvalText(u"try { Host.NoSuch; 'no' } catch (x) { 'caught ' + x.number }"),
              u"caught -2146827850");  // doesn't support this property or method
    EXPECT_EQ(e.EvalText(u"try { Host.Add(1); 'no' } catch (x) { 'caught' }"), u"caught");
    EXPECT_EQ(e.EvalText(u"'Name' in Host"), u"true");
    // Objects are objects to typeof; one with a default member can be called.
    EXPECT_EQ(e.EvalText(u"typeof Host + ' ' + typeof Host.Items + ' ' + typeof Host.Add"), u"object function function");
    EXPECT_EQ(e.EvalText(u"try { Host(1); 'no' } catch (x) { x instanceof TypeError }"), u"true");
}

// A loop reads the same method every turn; the proxy remembers the last one
// read, which must never answer for another name or another object.
TEST_F(JScriptObjectsTest, MethodsReadInTurnEachCallTheirOwnMember)
{
    Engine& e = *engine;
    EXPECT_EQ(e.EvalText(u"var s = ''; for (var i = 0; i < 3; i++) s += Host.Add(i, 10) + Host.Echo('-') + "
                         u"Host.Items.Item(i) + Host.add(i, 1) + ' '; s"),
              u"10-alpha1 11-beta2 12-gamma3 ");
    EXPECT_EQ(e.EvalText(u"Host.Add === Host.Add && Host.Echo !== Host.Add"), u"true");
    EXPECT_EQ(e.EvalText(u"var c = Host.Items; c.Item(0) + Host.Echo(1) + c.Item(2)"), u"alpha1gamma");
    // Deleting the member's cached function makes a new one that still calls it.
    EXPECT_EQ(e.EvalText(u"Host.Add(1, 1); delete Host.Add; Host.Add(2, 3)"), u"5");
    EXPECT_EQ(e.EvalText(u"try { Host.Add = 1; 'no' } catch (x) { 'caught' }"), u"caught");
    EXPECT_EQ(e.EvalText(u"Host.Add(4, 4)"), u"8");
}

TEST_F(JScriptObjectsTest, ValuesFromScriptReachTheProgramAsVariants)
{
    struct Case {
        const char16_t* expr;
        VARTYPE vt;
        const char16_t* text;  // the value as VariantChangeType gives it
    } cases[] = {
        {u"42", VT_I4, u"42"},
        {u"-7", VT_I4, u"-7"},
        {u"3.0", VT_I4, u"3"},
        {u"2.5", VT_R8, u"2.5"},
        {u"4294967296", VT_R8, u"4294967296"},
        {u"'text'", VT_BSTR, u"text"},
        {u"''", VT_BSTR, u""},
        {u"true", VT_BOOL, u"-1"},
        {u"null", VT_NULL, nullptr},
        {u"undefined", VT_EMPTY, u""},
        {u"new Date(2024, 0, 31, 13, 45, 10)", VT_DATE, nullptr},
        {u"({a: 1})", VT_DISPATCH, nullptr},
        {u"function () {}", VT_DISPATCH, nullptr},
        {u"Host", VT_DISPATCH, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expr, c.expr + std::char_traits<char16_t>::length(c.expr)));
        ASSERT_EQ(engine->Run(std::u16string(u"Host.Echo(") + c.expr + u");"), S_OK);
        EXPECT_EQ(host->last.vt, c.vt);
        if (c.text) {
            CComVariant text;
            ASSERT_EQ(VariantChangeType(&text, &host->last, 0, VT_BSTR), S_OK);
            EXPECT_EQ(Text(text.bstrVal), c.text);
        }
    }
    // The date is the same local time.
    ASSERT_EQ(engine->Run(u"Host.Echo(new Date(2024, 0, 31, 13, 45, 10));"), S_OK);
    SYSTEMTIME st{};
    ASSERT_TRUE(VariantTimeToSystemTime(host->last.date, &st));
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wMonth, 1);
    EXPECT_EQ(st.wDay, 31);
    EXPECT_EQ(st.wHour, 13);
    EXPECT_EQ(st.wMinute, 45);
    EXPECT_EQ(st.wSecond, 10);
    // The program object comes back as itself, not a wrapper of a wrapper.
    ASSERT_EQ(engine->Run(u"Host.Echo(Host);"), S_OK);
    EXPECT_EQ(host->last.pdispVal, AsDispatch(host));
}

TEST_F(JScriptObjectsTest, ValuesFromTheProgramReachTheScript)
{
    struct Case {
        const char16_t* kind;
        const char16_t* expected;  // typeof and value as the script sees them
    } cases[] = {
        {u"i1", u"number -5"},      {u"ui1", u"number 200"},         {u"i2", u"number -300"},
        {u"ui2", u"number 60000"},  {u"i4", u"number -70000"},       {u"ui4", u"number 4000000000"},
        {u"i8", u"number 1099511627776"},                            {u"r4", u"number 1.5"},
        {u"r8", u"number 2.25"},    {u"cy", u"number 12.3456"},      {u"bool", u"boolean true"},
        {u"bstr", u"string text"},  {u"null", u"object null"},       {u"empty", u"undefined undefined"},
        {u"error", u"undefined undefined"},                          {u"dispatch", u"object null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind, c.kind + std::char_traits<char16_t>::length(c.kind)));
        const std::u16string expr = std::u16string(u"var v = Host.Value('") + c.kind + u"'); typeof v + ' ' + v";
        EXPECT_EQ(engine->EvalText(expr), c.expected);
    }
    // 45000.5 is 2023-03-15 at noon, local time.
    EXPECT_EQ(engine->EvalText(u"var d = Host.Value('date'); d instanceof Date ? [d.getFullYear(), d.getMonth() + 1,"
                               u" d.getDate(), d.getHours(), d.getMinutes()].join('/') : 'not a date'"),
              u"2023/3/15/12/0");
    // A date makes the round trip unchanged.
    CComVariant back = engine->Eval(u"Host.Echo(Host.Value('date'))");
    ASSERT_EQ(back.vt, VT_DATE);
    EXPECT_DOUBLE_EQ(back.date, 45000.5);
}

TEST_F(JScriptObjectsTest, CollectionsWalkWithForInAndEnumerator)
{
    Engine& e = *engine;
    EXPECT_EQ(e.EvalText(u"var s = []; for (var x in Host.Items) s.push(x); s.join(',')"), u"alpha,beta,gamma");
    EXPECT_EQ(e.EvalText(u"var s = []; for (var en = new Enumerator(Host.Items); !en.atEnd(); en.moveNext())"
                         u" s.push(en.item()); s.join(',')"),
              u"alpha,beta,gamma");
    EXPECT_EQ(e.EvalText(u"var en = new Enumerator(Host.Items); en.moveNext(); en.moveNext(); var a = en.item();"
                         u" en.moveNext(); var end = en.atEnd() + ':' + en.item(); en.moveFirst();"
                         u" a + ',' + end + ',' + en.item()"),
              u"gamma,true:undefined,alpha");
    EXPECT_EQ(e.EvalText(u"new Enumerator().atEnd()"), u"true");
    // An object without an enumerator lists its members.
    EXPECT_EQ(e.EvalText(u"var m = []; for (var k in Host) m.push(k); m.indexOf('Name') >= 0 && m.indexOf('Echo') >= 0"),
              u"true");
    EXPECT_EQ(e.EvalText(u"try { new Enumerator(Host); 'no' } catch (x) { 'not a collection' }"), u"not a collection");
}

TEST_F(JScriptObjectsTest, DispatchExceptionIsCatchableAndUncaughtReachesSite)
{
    Engine& e = *engine;
    EXPECT_EQ(e.EvalText(u"try { Host.Fail(); 'no' } catch (x) {"
                         u" (x instanceof Error) + '|' + x.number + '|' + x.description + '|' + x.message }"),
              u"true|-2146827288|Custom failure|Custom failure");  // 0x800A03E8: code 1000
    // A property that throws, read the first time and again.
    EXPECT_EQ(e.EvalText(u"var m = []; for (var i = 0; i < 2; i++) try { Host.Broken; } catch (x) { m.push(x.message); }"
                         u" m.join('|')"),
              u"Cannot read now|Cannot read now");
    EXPECT_EQ(e.EvalText(u"(x = 0, (function () { try { Host.Fail(); } finally { x = 1; } }), x)"), u"0");
    EXPECT_EQ(e.Run(u"var before = 1;\nHost.Fail();\nvar after = 1;", 30, 9), SCRIPT_E_REPORTED);
    ASSERT_EQ(e.site.errors.size(), 1u);
    const ReportedError& r = e.site.errors[0];
    // The site sees the exception as the member raised it: its program code,
    // description and source.
    EXPECT_EQ(r.description, u"Custom failure");
    EXPECT_EQ(r.wCode, 1000);
    EXPECT_EQ(r.scode, 0);
    EXPECT_EQ(r.source, u"Test.Host");
    EXPECT_EQ(r.line, 31u);
    EXPECT_EQ(r.lineText, u"Host.Fail();");
    EXPECT_EQ(e.EvalText(u"typeof after"), u"undefined");
    // Caught and thrown again, it is still the member's exception.
    EXPECT_EQ(e.Run(u"try { Host.Fail(); } catch (x) { throw x; }"), SCRIPT_E_REPORTED);
    ASSERT_EQ(e.site.errors.size(), 2u);
    EXPECT_EQ(e.site.errors[1].wCode, 1000);
    // A script's own errors carry JScript's codes.
    EXPECT_EQ(e.Run(u"undefinedName;"), SCRIPT_E_REPORTED);
    ASSERT_EQ(e.site.errors.size(), 3u);
    EXPECT_EQ(e.site.errors[2].wCode, 0);
    EXPECT_EQ(e.site.errors[2].scode, (HRESULT)0x800A1391L);
    EXPECT_EQ(e.site.errors[2].source, u"JScript runtime error");
}

TEST_F(JScriptObjectsTest, ArraysAsSafeArraysAndVBArray)
{
    Engine& e = *engine;
    // A member declared to take an array gets a SAFEARRAY of the items.
    EXPECT_EQ(e.EvalText(u"Host.Sum([1, 2.5, '3'])"), u"6.5");
    // A SAFEARRAY coming in is read through VBArray.
    EXPECT_EQ(e.EvalText(u"var a = new VBArray(Host.Grid()); [a.dimensions(), a.lbound(1), a.ubound(1), a.lbound(2),"
                         u" a.ubound(2), a.getItem(2, 1), a.getItem(1, 2)].join(',')"),
              u"2,1,2,0,2,21,12");
    EXPECT_EQ(e.EvalText(u"new VBArray(Host.Grid()).toArray().join(',')"), u"10,20,11,21,12,22");
    EXPECT_EQ(e.EvalText(u"try { new VBArray(Host.Grid()).getItem(3, 0); 'no' } catch (x) { 'range' }"), u"range");
    EXPECT_EQ(e.EvalText(u"try { new VBArray([1]); 'no' } catch (x) { 'not a VBArray' }"), u"not a VBArray");
    // And goes back to the program as the array it was.
    CComVariant back = e.Eval(u"Host.Echo(Host.Grid())");
    EXPECT_EQ(back.vt, VT_ARRAY | VT_I4);
    EXPECT_EQ(SafeArrayGetDim(back.parray), 2u);
}

TEST_F(JScriptObjectsTest, ScriptFunctionsAndObjectsGoToTheProgram)
{
    Engine& e = *engine;
    EXPECT_EQ(e.EvalText(u"Host.Call(function (n) { return n * 2; }, 21)"), u"42");
    EXPECT_EQ(e.EvalText(u"var total = 0; Host.Call(function (s) { total += s.length; return total; }, 'abcd');"
                         u" Host.Call(function (s) { total += s.length; return total; }, 'ef')"),
              u"6");
    EXPECT_EQ(e.EvalText(u"Host.GetProp({colour: 'red', size: 3}, 'colour')"), u"red");
    EXPECT_EQ(e.EvalText(u"Host.GetProp({colour: 'red', size: 3}, 'size')"), u"3");
    // A script object passed out and back is the same object.
    EXPECT_EQ(e.EvalText(u"var o = {}; Host.Echo(o) === o"), u"true");
    // An error inside the callback reaches the outer script as an exception.
    EXPECT_EQ(e.EvalText(u"try { Host.Call(function () { throw new Error('inner'); }, 0); 'no' }"
                         u" catch (x) { 'caught' }"),
              u"caught");
}

TEST_F(JScriptObjectsTest, RecursionThroughTheProgramIsAnErrorNotACrash)
{
    Engine& e = *engine;
    EXPECT_EQ(e.Run(u"function f(n) { return Host.Call(f, n + 1); }\nf(0);"), SCRIPT_E_REPORTED);
    ASSERT_EQ(e.site.errors.size(), 1u);
    EXPECT_EQ(e.EvalText(u"Host.Call(function (n) { return n + 1; }, 1)"), u"2");
}

TEST_F(JScriptObjectsTest, ScriptObjectsOfOneEngineReachAnotherOnTheSameThread)
{
    Engine other;
    other.AddItem(u"Host", AsDispatch(host));
    other.Start();
    ASSERT_EQ(engine->Run(u"Host.Echo({v: 5, twice: function (n) { return 2 * n; }});"), S_OK);
    EXPECT_EQ(other.EvalText(u"var o = Host.Last; o.v + ':' + o.twice(21)"), u"5:42");
    // Once the first engine is closed its objects refuse calls cleanly.
    engine->script->Close();
    EXPECT_EQ(other.EvalText(u"try { Host.Last.v; 'no' } catch (x) { 'refused' }"), u"refused");
    host->last.Clear();
}

TEST_F(JScriptObjectsTest, ActiveXObjectCreatesRegisteredClasses)
{
    const CLSID clsid = {0x1234ABCD, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
    DWORD cookie = 0;
    ASSERT_EQ(ComRegisterClass(clsid, u"Vesk.TestHost.1",
                               [](IUnknown* outer, REFIID riid, void** ppv) -> HRESULT {
                                   if (outer) return CLASS_E_NOAGGREGATION;
                                   Host* h = new Host();
                                   const HRESULT hr = h->QueryInterface(riid, ppv);
                                   h->Release();
                                   return hr;
                               },
                               &cookie),
              S_OK);
    Engine& e = *engine;
    EXPECT_EQ(e.EvalText(u"var h = new ActiveXObject('Vesk.TestHost'); h.Name = 'made'; h.Name + h.Add(1, 1)"),
              u"made2");
    EXPECT_EQ(e.EvalText(u"try { new ActiveXObject('No.Such.Class'); 'no' } catch (x) { x.number }"),
              u"-2146827859");  // can't create object
    ComRevokeClass(cookie);
}

}  // namespace
