// What every Host member call passes through before it acts: the stop check
// after the script was interrupted, the refusal of members whose part of the
// program is missing, the members only a script read from a local file may
// use, and the errors for parameters of the wrong kind.
#include "scripting/CXHost.h"
#include "scripting/CXScript.h"
#include "scripting/objects/HostMemberTable.h"
#include "scripting/objects/MapFileCache.h"
#include "scripting/objects/ScriptGlobals.h"

#include "app/shared/CXList.h"
#include "app/shared/OutputLines.h"
#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/com/objidl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <variant>

namespace fs = std::filesystem;
using vesk::Utf16ToUtf8;
using vesk::Utf8ToUtf16;

namespace {

// An argument of a call in a table row.
using Arg = std::variant<std::monostate, long, std::u16string, bool, IDispatch*>;

VARIANT ToVariant(const Arg& a)
{
    VARIANT v;
    VariantInit(&v);
    if (auto* n = std::get_if<long>(&a)) {
        V_VT(&v) = VT_I4;
        v.lVal = *n;
    } else if (auto* s = std::get_if<std::u16string>(&a)) {
        V_VT(&v) = VT_BSTR;
        v.bstrVal = SysAllocStringLen(s->data(), static_cast<UINT>(s->size()));
    } else if (auto* b = std::get_if<bool>(&a)) {
        V_VT(&v) = VT_BOOL;
        v.boolVal = *b ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (auto* d = std::get_if<IDispatch*>(&a)) {
        V_VT(&v) = VT_DISPATCH;
        v.pdispVal = *d;
        (*d)->AddRef();
    }
    return v;
}

struct Outcome {
    HRESULT hr = E_FAIL;
    std::string text;   // the result as text ("<empty>", "<object>")
    std::string error;  // the exception's text
    WORD code = 0;
};

Outcome Call(IDispatch* host, const char16_t* name, const std::vector<Arg>& args, WORD flags = DISPATCH_METHOD)
{
    Outcome o;
    LPOLESTR n = const_cast<LPOLESTR>(name);
    DISPID id = 0;
    o.hr = host->GetIDsOfNames(IID_NULL, &n, 1, 0x400, &id);
    if (FAILED(o.hr)) return o;
    std::vector<VARIANT> v;
    for (auto it = args.rbegin(); it != args.rend(); ++it) v.push_back(ToVariant(*it));
    DISPPARAMS p{v.data(), nullptr, static_cast<UINT>(v.size()), 0};
    VARIANT r;
    VariantInit(&r);
    EXCEPINFO e{};
    o.hr = host->Invoke(id, IID_NULL, 0x400, flags, &p, &r, &e, nullptr);
    if (o.hr == DISP_E_EXCEPTION) {
        o.code = e.wCode;
        o.error = Utf16ToUtf8(e.bstrDescription ? e.bstrDescription : u"");
        SysFreeString(e.bstrDescription);
        SysFreeString(e.bstrSource);
        SysFreeString(e.bstrHelpFile);
    }
    if (V_VT(&r) == VT_EMPTY) {
        o.text = "<empty>";
    } else if (V_VT(&r) == VT_BOOL) {
        o.text = r.boolVal ? "True" : "False";
    } else if (V_VT(&r) == VT_DISPATCH) {
        o.text = r.pdispVal ? "<object>" : "<empty>";
    } else {
        VARIANT t;
        VariantInit(&t);
        o.text = SUCCEEDED(VariantChangeType(&t, &r, 0, VT_BSTR)) ? Utf16ToUtf8(t.bstrVal ? t.bstrVal : u"") : "?";
        VariantClear(&t);
    }
    VariantClear(&r);
    for (auto& x : v) VariantClear(&x);
    return o;
}

class HostConventions : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        dir = fs::temp_directory_path() / ("vesk_hostconv_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "data");
        g_toolsPath = CString(Utf8ToUtf16(dir.string()).c_str());
        g_dataPath = CString(Utf8ToUtf16((dir / "data").string()).c_str());
        SetOutputSink([this](const OutputRequest& r, WPARAM) { out += std::u16string(static_cast<LPCTSTR>(r.text)); });
        // The other script sets a global when it runs.
        Write("other.script", "!!script\nfunction DoCommand() { setGlobal('other ran', 1); }\n!!/script\n");
        script = NewScript();
        path = Write("self.script", "!!param width = 20\n!!script\nfunction DoCommand() {}\n!!/script\n");
        ASSERT_TRUE(script->Load(path));
        host = script->HostObject();
    }
    void TearDown() override
    {
        script.reset();
        ReleaseScriptGlobals();
        MapFileCache::SaveAndRelease();
        SetOutputSink(nullptr);
        fs::remove_all(dir);
        CoUninitialize();
    }
    std::u16string Write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir / name, std::ios::binary) << text;
        return Utf8ToUtf16((dir / name).string());
    }
    fs::path dir;
    std::u16string out;
    std::u16string path;
    CXScriptPtr script;
    IDispatch* host = nullptr;
};

struct StopRow {
    const char16_t* name;
    std::vector<Arg> args;
    bool checked;        // stop-checked: empty after Stop, nothing done
    std::string running; // the result while the script runs
    WORD flags = DISPATCH_METHOD;
};

// After Stop the stop-checked members answer empty and do nothing; the others
// go on working.
TEST_F(HostConventions, AfterStopCheckedMembersAnswerEmptyAndTheOthersWork)
{
    const std::string self = Utf16ToUtf8(path);
    const std::vector<StopRow> rows = {
        {u"encodeHex", {65L, 1L}, true, "A"},
        {u"replaceInString", {u"abcdef", 1L, 2L, u"XY"}, true, "aXYdef"},
        {u"getParameter", {u"width"}, true, "20"},
        {u"appName", {}, true, "Vesk Pro", DISPATCH_PROPERTYGET},
        {u"searchInString", {u"abc", u"b"}, true, "<object>"},
        {u"run", {u"other.script"}, true, "True"},
        {u"getScriptPath", {}, false, self},
        {u"setGlobal", {u"kept", 5L}, false, "True"},
        {u"getGlobal", {u"kept"}, false, "5"},
        {u"getMapFileValue", {u"conventions", u"absent", 9L}, false, "9"},
        {u"type", {}, false, "Host", DISPATCH_PROPERTYGET},
        {u"removeGlobal", {u"kept"}, false, "True"},
    };
    for (bool stopped : {false, true}) {
        script->Aborted = stopped ? 1 : 0;
        ReleaseScriptGlobals();
        MapFileCache::SaveAndRelease();
        fs::remove(dir / "data" / "conventions.map");
        for (const StopRow& row : rows) {
            SCOPED_TRACE(Utf16ToUtf8(row.name) + (stopped ? " stopped" : " running"));
            const Outcome o = Call(host, row.name, row.args, row.flags);
            ASSERT_EQ(o.hr, S_OK) << o.error;
            if (stopped && row.checked) {
                // The empty answer of the member's type.
                EXPECT_TRUE(o.text == "<empty>" || o.text == "" || o.text == "False") << o.text;
            } else {
                EXPECT_EQ(o.text, row.running);
            }
        }
        // The run's effect only while running; the map file either way.
        VARIANT v;
        VariantInit(&v);
        EXPECT_EQ(GetScriptGlobal(u"other ran", v), !stopped);
        VariantClear(&v);
        EXPECT_TRUE(fs::exists(dir / "data" / "conventions.map"));
    }
}

struct ErrorRow {
    const char16_t* name;
    std::vector<Arg> args;
    std::string text;
};

// Parameters of the wrong kind and refused values give error 1000 with their
// fixed texts, and the member does nothing.
TEST_F(HostConventions, WrongParametersGiveTheirTexts)
{
    auto* list = new CXList;
    IDispatch* object = list->GetIDispatch(FALSE);
    const std::string otherResolved = Utf16ToUtf8(g_toolsPath.GetString()) + "/nowhere.script";
    const std::vector<ErrorRow> rows = {
        {u"setGlobal", {std::monostate{}, 1L}, "Invalid parameter 1 in call to Host.setGlobal()"},
        {u"setGlobal", {object, 1L}, "Cannot comvert parameter 1 in call to Host.setGlobal() to a string"},
        {u"getMapFileValue", {u"x.txt", u"k"}, "Parameter 1 \"\nx.txt\" in call to getMapFileValue() is not a .map file"},
        {u"deleteMapFile", {u"x.txt"}, "Parameter 1 \"\nx.txt\" in call to deleteMapFile() is not a .map file"},
        {u"run", {u"dlg.dscript.bak"},
         "Cannot open a dialog script \"dlg.dscript.bak\" in call to Host.run(). Use Host.runDialogScript() instead of "
         "Host.run()"},
        {u"searchInString", {u"abc", u"(b"}, "Invalid regular expression in searchInString()"},
    };
    for (const ErrorRow& row : rows) {
        SCOPED_TRACE(Utf16ToUtf8(row.name) + " " + row.text);
        const Outcome o = Call(host, row.name, row.args);
        ASSERT_EQ(o.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(o.code, 1000);
        EXPECT_EQ(o.error, row.text);
    }
    // The failed calls made nothing: no global, no x.txt file anywhere.
    EXPECT_EQ(CountScriptGlobals(), 0u);
    EXPECT_FALSE(fs::exists(dir / "data" / "x.txt"));
    EXPECT_FALSE(fs::exists(dir / "data" / "x.txt.map"));
    // A script that is not there names the path the search completed.
    const Outcome missing = Call(host, u"run", {u"nowhere"});
    EXPECT_EQ(missing.code, 1000);
    EXPECT_EQ(missing.error.rfind("Cannot open script \"", 0), 0u) << missing.error;
    EXPECT_NE(missing.error.find("nowhere.script\" in call to Host.run()"), std::string::npos) << missing.error;
    object->Release();
}

// A member whose part of the program is not there refuses before it does
// anything, and works once that part registers.
TEST_F(HostConventions, MembersWithoutTheirTargetAreNotAvailable)
{
    const struct {
        const char16_t* name;
        std::vector<Arg> args;
    } rows[] = {
        {u"editDirectoryPath", {u"t", u"text", u"/p"}},
        {u"confirmFile", {u"Label", u"Browse", u"a"}},
        {u"chooseNewSubpackage", {}},
        {u"runDialogScript", {u"d.dscript"}},
    };
    // The dialogs of the first three are linked into this test program:
    // taken out of the table here, they stand for a part that is not there.
    const char16_t* linked[] = {u"CEditDirectory", u"CConfirmFile", u"CInsertJavaPackage"};
    for (const char16_t* target : linked) UnregisterHostTarget(target);
    for (const auto& row : rows) {
        const Outcome o = Call(host, row.name, row.args);
        ASSERT_EQ(o.hr, DISP_E_EXCEPTION) << Utf16ToUtf8(row.name);
        EXPECT_EQ(o.code, 1000);
        EXPECT_EQ(o.error, "Host." + Utf16ToUtf8(row.name) + "() is not available in this version");
    }
    for (const char16_t* target : linked) RegisterHostTarget(target);
    // Once its class is registered the member is let through to its handler.
    RegisterHostTarget(u"CWebEditFrameWnd");
    EXPECT_EQ(Call(host, u"runDialogScript", {u"d.dscript"}).hr, S_OK);
    UnregisterHostTarget(u"CWebEditFrameWnd");
}

// Only a script whose text was read from a file on this machine may start
// programs or other scripts.
TEST_F(HostConventions, RestrictedMembersActOnlyForLocalScriptFiles)
{
    // A Host of no script, and one whose script file is gone.
    auto* loose = new CXHost(nullptr);
    IDispatch* looseHost = loose->GetIDispatch(FALSE);
    const Outcome refused = Call(looseHost, u"run", {u"other.script"});
    EXPECT_EQ(refused.code, 1000);
    EXPECT_EQ(refused.error, "Host.run() is not allowed for this script");
    looseHost->Release();

    const std::u16string kept = script->Path;
    script->Path = u"//server/share/self.script";
    EXPECT_EQ(Call(host, u"run", {u"other.script"}).error, "Host.run() is not allowed for this script");
    script->Path = kept;
    EXPECT_EQ(Call(host, u"run", {u"other.script"}).text, "True");
    VARIANT v;
    VariantInit(&v);
    EXPECT_TRUE(GetScriptGlobal(u"other ran", v));
    VariantClear(&v);
    const bool restricted[] = {ScriptFromLocalFile(nullptr), ScriptFromLocalFile(script.get())};
    EXPECT_FALSE(restricted[0]);
    EXPECT_TRUE(restricted[1]);
}

// Bad input gives a clear error or an empty answer and touches nothing: a NUL
// inside a file name, 10 MB texts, and a Host whose script has ended.
TEST_F(HostConventions, BadInputIsRefusedOrAnsweredEmpty)
{
    const std::u16string withNul(u"bad\0name", 8);
    const struct {
        const char16_t* name;
        std::vector<Arg> args;
        std::string error;
    } refused[] = {
        {u"getMapFileValue", {withNul, u"k"}, "Invalid parameter 1 in call to Host.getMapFileValue()"},
        {u"deleteMapFile", {withNul}, "Invalid parameter 1 in call to Host.deleteMapFile()"},
        {u"run", {std::u16string(u"other.script\0x", 14)}, "Invalid parameter 1 in call to Host.run()"},
        {u"getScriptObject", {withNul}, "Invalid parameter 1 in call to Host.getScriptObject()"},
    };
    for (const auto& row : refused) {
        const Outcome o = Call(host, row.name, row.args);
        EXPECT_EQ(o.code, 1000) << Utf16ToUtf8(row.name);
        EXPECT_EQ(o.error, row.error);
    }
    // Nothing was made or run for the part before the NUL.
    EXPECT_FALSE(fs::exists(dir / "data" / "bad.map"));
    EXPECT_FALSE(fs::exists(dir / "data" / "bad"));
    VARIANT v;
    VariantInit(&v);
    EXPECT_FALSE(GetScriptGlobal(u"other ran", v));

    // 10 MB in and out.
    const std::u16string big(10 * 1024 * 1024, u'z');
    const Outcome replaced = Call(host, u"replaceInString", {big, 0L, 1L, u"a"});
    ASSERT_EQ(replaced.hr, S_OK);
    EXPECT_EQ(replaced.text.size(), big.size());
    EXPECT_EQ(replaced.text.substr(0, 2), "az");
    EXPECT_EQ(Call(host, u"getMapFileValue", {u"big", big, 3L}).text, "3");
    EXPECT_EQ(Call(host, u"searchInString", {big, u"y"}).text, "<empty>");

    // The script ends while a script object still holds its Host.
    host->AddRef();
    script.reset();
    const struct {
        const char16_t* name;
        std::vector<Arg> args;
        std::string text;
        WORD flags = DISPATCH_METHOD;
    } orphaned[] = {
        {u"getScriptPath", {}, ""},
        {u"getParameter", {u"width"}, "20"},
        {u"encodeHex", {66L, 1L}, "B"},
        {u"type", {}, "Host", DISPATCH_PROPERTYGET},
        {u"exit", {}, "<empty>"},
    };
    for (const auto& row : orphaned) EXPECT_EQ(Call(host, row.name, row.args, row.flags).text, row.text) << Utf16ToUtf8(row.name);
    EXPECT_EQ(Call(host, u"run", {u"other.script"}).error, "Host.run() is not allowed for this script");
    host->Release();
    host = nullptr;
}

// A parameter the script file does not have answers empty, and says so in a
// trace line only while tracing.
TEST_F(HostConventions, AMissingParameterIsTracedOnlyWhileTracing)
{
    for (int tracing : {0, 1}) {
        out.clear();
        g_bTraceScripts = tracing;
        EXPECT_EQ(Call(host, u"getParameter", {u"height"}).text, "<empty>");
        EXPECT_EQ(Utf16ToUtf8(out), tracing ? "Trace: Host::getParameter(\"height\") - Invalid parameter\r\n" : "");
    }
    g_bTraceScripts = 0;
}

// The Host's stored form is empty.
TEST_F(HostConventions, HostAnswersAnEmptyStoredForm)
{
    IPersistStreamInit* persist = nullptr;
    ASSERT_EQ(host->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)), S_OK);
    CLSID clsid{};
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(clsid == CLSID_VeskHost);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    ULARGE_INTEGER size{};
    EXPECT_EQ(persist->GetSizeMax(&size), E_NOTIMPL);
    EXPECT_EQ(persist->InitNew(), S_OK);
    persist->Release();
}

// Small services that give exact answers.
TEST_F(HostConventions, StringServicesGiveExactAnswers)
{
    const struct {
        const char16_t* name;
        std::vector<Arg> args;
        std::string text;
    } rows[] = {
        {u"replaceInString", {u"abc", 3L, 0L, u"d"}, "abcd"},
        {u"replaceInString", {u"abc", 2L, 2L, u"d"}, "<empty>"},
        {u"replaceInString", {u"abc", -1L, 1L, u"d"}, "<empty>"},
        {u"searchInString", {u"abc", u"z"}, "<empty>"},
        {u"searchInString", {u"abc", u"b", 5L}, "<empty>"},
        {u"searchInString", {u"", u"b"}, "<empty>"},
        {u"isKeyDown", {u"Alt"}, "False"},
        {u"getOSVersion", {}, ""},
    };
    for (const auto& row : rows) EXPECT_EQ(Call(host, row.name, row.args).text, row.text) << Utf16ToUtf8(row.name);
    // encodeHex: the value's low bytes first, every other byte zero.
    const struct {
        long value, size;
        std::vector<unsigned char> bytes;
    } hex[] = {
        {65, 1, {65, 0}},
        {0x4241, 2, {0x41, 0x42, 0, 0}},
        {0x01020304, 7, {4, 3, 2, 1, 0, 0, 0, 0}},
    };
    for (const auto& h : hex) {
        LPOLESTR n = const_cast<LPOLESTR>(u"encodeHex");
        DISPID id = 0;
        ASSERT_EQ(host->GetIDsOfNames(IID_NULL, &n, 1, 0x400, &id), S_OK);
        VARIANT a[2];
        VariantInit(&a[0]);
        VariantInit(&a[1]);
        V_VT(&a[0]) = VT_I4;
        a[0].lVal = h.size;
        V_VT(&a[1]) = VT_I4;
        a[1].lVal = h.value;
        DISPPARAMS p{a, nullptr, 2, 0};
        VARIANT r;
        VariantInit(&r);
        ASSERT_EQ(host->Invoke(id, IID_NULL, 0x400, DISPATCH_METHOD, &p, &r, nullptr, nullptr), S_OK);
        ASSERT_EQ(V_VT(&r), VT_BSTR);
        ASSERT_EQ(SysStringByteLen(r.bstrVal), h.bytes.size());
        EXPECT_EQ(std::vector<unsigned char>(reinterpret_cast<unsigned char*>(r.bstrVal),
                                             reinterpret_cast<unsigned char*>(r.bstrVal) + h.bytes.size()),
                  h.bytes);
        VariantClear(&r);
    }
    // A case-blind search answers the match in lower case at its place.
    LPOLESTR n = const_cast<LPOLESTR>(u"searchInString");
    DISPID id = 0;
    ASSERT_EQ(host->GetIDsOfNames(IID_NULL, &n, 1, 0x400, &id), S_OK);
    VARIANT a[4];
    for (auto& x : a) VariantInit(&x);
    V_VT(&a[0]) = VT_BOOL;
    a[0].boolVal = VARIANT_FALSE;
    V_VT(&a[1]) = VT_I4;
    a[1].lVal = 1;
    V_VT(&a[2]) = VT_BSTR;
    a[2].bstrVal = SysAllocString(u"B+");
    V_VT(&a[3]) = VT_BSTR;
    a[3].bstrVal = SysAllocString(u"aBbBc");
    DISPPARAMS p{a, nullptr, 4, 0};
    VARIANT r;
    VariantInit(&r);
    ASSERT_EQ(host->Invoke(id, IID_NULL, 0x400, DISPATCH_METHOD, &p, &r, nullptr, nullptr), S_OK);
    ASSERT_EQ(V_VT(&r), VT_DISPATCH);
    EXPECT_EQ(Call(r.pdispVal, u"key", {}, DISPATCH_PROPERTYGET).text, "bbb");
    EXPECT_EQ(Call(r.pdispVal, u"value", {}, DISPATCH_PROPERTYGET).text, "1");
    VariantClear(&r);
    for (auto& x : a) VariantClear(&x);
}

} // namespace
