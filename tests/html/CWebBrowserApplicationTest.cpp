// The program's browser application: Navigate and Navigate2 hand pages and
// addresses to the desktop's opener and remember them; a missing page or an
// address the opener refuses is a script error naming it; a page is handed
// over as a file address, so a page file marked executable is never run;
// Quit lets go of the connected sinks; members it does not have are unknown.
#include "html/CWebBrowserApplication.h"

#include "controls/CSinkDWebBrowserEvents.h"
#include "platform/com/objbase.h"
#include "platform/com/oleauto.h"
#include "platform/base/utf.h"
#include "tests/platform/base/ScopedTestState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using vesk::Utf16ToUtf8;
using vesk::Utf8ToUtf16;

namespace {

// Each test gets its own folder, opener script and browser object. Call drives the object through
// IDispatch as a script would, and Recorded shows what reached the opener.
class CWebBrowserApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        // The opener records its one argument and exits with $VESK_T_EXIT.
        std::ofstream(opener_) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$VESK_T_OUT\"\nexit \"${VESK_T_EXIT:-0}\"\n";
        // Includes the execute permission, without which the script could not be started as a
        // program.
        fs::permissions(opener_, fs::perms::owner_all);
        // Registration must come first, since CoCreateInstance finds the class by its CLSID.
        CWebBrowserApplication::RegisterType();
        ASSERT_EQ(CoCreateInstance(CLSID_InternetExplorer, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                   IID_IDispatch, reinterpret_cast<void**>(&app_)),
                  S_OK);
    }
    void TearDown() override
    {
        // TearDown also runs when the assertion in SetUp fails, so the pointer may still be null.
        // The object is released before COM is shut down.
        if (app_) app_->Release();
        CoUninitialize();
    }
    // Calls a member by name; the error's description when it fails.
    HRESULT Call(const char16_t* member, WORD kind, std::vector<VARIANT> args, VARIANT* result,
                 std::u16string* error = nullptr)
    {
        LPOLESTR name = const_cast<LPOLESTR>(member);
        DISPID id = 0;
        const HRESULT found = app_->GetIDsOfNames(IID_NULL, &name, 1, 0, &id);
        // An unknown name returns the lookup's own error and Invoke is not reached; the GoBack
        // check relies on this.
        if (FAILED(found)) return found;
        // DISPPARAMS wants the last argument first, so Navigate2(page, flags, "_blank") is passed
        // as "_blank", flags, page. The copies share their strings with `args`, so only one of the
        // two vectors may be cleared.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        // A property put must pass its new value as a named argument with this id; other calls
        // have no named arguments.
        DISPID put = DISPID_PROPERTYPUT;
        DISPPARAMS params{reversed.data(), kind == DISPATCH_PROPERTYPUT ? &put : nullptr,
                          static_cast<UINT>(reversed.size()), kind == DISPATCH_PROPERTYPUT ? 1u : 0u};
        EXCEPINFO excep{};
        const HRESULT hr = app_->Invoke(id, IID_NULL, 0, kind, &params, result, &excep, nullptr);
        // `error` is left untouched when there is no description, so a caller reusing the string
        // must clear it first.
        if (error && excep.bstrDescription) *error = excep.bstrDescription;
        // The caller owns the strings in EXCEPINFO; SysFreeString accepts null for those not
        // filled in.
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrHelpFile);
        // Call takes over the arguments: strings made by Text are freed here and must not be used
        // afterwards.
        for (VARIANT& v : args) VariantClear(&v);
        return hr;
    }
    static VARIANT Text(const std::string& text)
    {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_BSTR;
        V_BSTR(&v) = SysAllocString(Utf8ToUtf16(text).c_str());
        return v;
    }
    // Anything other than a string result reads as empty text.
    std::string Location()
    {
        VARIANT r;
        VariantInit(&r);
        EXPECT_EQ(Call(u"LocationURL", DISPATCH_PROPERTYGET, {}, &r), S_OK);
        std::string text = V_VT(&r) == VT_BSTR ? Utf16ToUtf8(V_BSTR(&r)) : "";
        VariantClear(&r);
        return text;
    }
    // Reading also deletes the record, so each call returns only what the opener received since
    // the last one. If the opener was not run there is no file, and the result is empty.
    std::string Recorded()
    {
        std::ifstream in(dir_ + "/args");
        std::string all((std::istreambuf_iterator<char>(in)), {});
        fs::remove(dir_ + "/args");
        return all;
    }

    // Members are initialised in declaration order, and the paths and environment values below are
    // built from this folder, so it must stay first.
    TempFolder tmp_{"webapp"};
    const std::string dir_ = tmp_.Path();
    const std::string opener_ = dir_ + "/opener";
    ScopedEnv openCommand_{"VESK_OPEN_COMMAND", opener_};
    ScopedEnv out_{"VESK_T_OUT", dir_ + "/args"};
    // The script's ${VESK_T_EXIT:-0} exits with 0 when the variable is unset or empty, so the
    // opener succeeds unless a test overrides it.
    ScopedEnv exit_{"VESK_T_EXIT", nullptr};
    IDispatch* app_ = nullptr;
};

TEST_F(CWebBrowserApplicationTest, PagesAndAddressesGoToTheOpenerAndAreRemembered)
{
    // The space and the # are there to be escaped: they must arrive as %20 and %23, since a bare #
    // in a file address would start a fragment.
    const std::string page = dir_ + "/my site/index #1.html";
    fs::create_directories(dir_ + "/my site");
    std::ofstream(page) << "<p>x</p>";
    // Marked executable, a page is still only shown.
    fs::permissions(page, fs::perms::owner_all);
    VARIANT none;
    VariantInit(&none);
    EXPECT_EQ(Call(u"Navigate", DISPATCH_METHOD, {Text("http://example.test/a?b=1")}, &none), S_OK);
    EXPECT_EQ(Recorded(), "http://example.test/a?b=1\n");
    EXPECT_EQ(Location(), "http://example.test/a?b=1");

    VARIANT flags;
    VariantInit(&flags);
    V_VT(&flags) = VT_I4;
    flags.lVal = 2;
    EXPECT_EQ(Call(u"Navigate2", DISPATCH_METHOD, {Text(page), flags, Text("_blank")}, &none), S_OK);
    EXPECT_EQ(Recorded(), "file://" + dir_ + "/my%20site/index%20%231.html\n");
    // The opener gets the escaped file address, but LocationURL gives back the path as the caller
    // wrote it.
    EXPECT_EQ(Location(), page);

    VARIANT yes;
    VariantInit(&yes);
    V_VT(&yes) = VT_BOOL;
    V_BOOL(&yes) = VARIANT_TRUE;
    EXPECT_EQ(Call(u"Visible", DISPATCH_PROPERTYPUT, {yes}, nullptr), S_OK);
    VARIANT r;
    VariantInit(&r);
    EXPECT_EQ(Call(u"Visible", DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(V_VT(&r), VT_BOOL);
    EXPECT_EQ(V_BOOL(&r), VARIANT_TRUE);
    EXPECT_EQ(Call(u"Busy", DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(V_BOOL(&r), VARIANT_FALSE);
    EXPECT_EQ(Call(u"GoBack", DISPATCH_METHOD, {}, &r), DISP_E_UNKNOWNNAME);
}

TEST_F(CWebBrowserApplicationTest, WhatCannotBeShownIsAScriptErrorNamingIt)
{
    const std::string missing = dir_ + "/missing.html";
    std::u16string error;
    VARIANT none;
    VariantInit(&none);
    EXPECT_EQ(Call(u"Navigate", DISPATCH_METHOD, {Text(missing)}, &none, &error), DISP_E_EXCEPTION);
    EXPECT_EQ(Utf16ToUtf8(error), "Cannot show \"" + missing + "\": the file does not exist");
    // The check for the file comes before the opener is started, so there is no record.
    EXPECT_EQ(Recorded(), "") << "nothing reached the opener";

    // The opener finds no program for the address (xdg-open's exit 3).
    ScopedEnv refuse{"VESK_T_EXIT", "3"};
    // Cleared so that the next check cannot match the message of the first failure.
    error.clear();
    EXPECT_EQ(Call(u"Navigate", DISPATCH_METHOD, {Text("gopher://nowhere.test/")}, &none, &error), DISP_E_EXCEPTION);
    // Only the start of the message is fixed here; the reason after the colon is left open.
    EXPECT_NE(Utf16ToUtf8(error).find("Cannot show \"gopher://nowhere.test/\": "), std::string::npos) << Utf16ToUtf8(error);
    EXPECT_EQ(Location(), "") << "only a page that was shown counts";
}

// The sink's reference count shows who holds it: ExternalAddRef returns the new count, and each
// look is undone by a release.
TEST_F(CWebBrowserApplicationTest, QuitLetsGoOfTheSinks)
{
    IConnectionPointContainer* container = nullptr;
    ASSERT_EQ(app_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
    IConnectionPoint* point = nullptr;
    ASSERT_EQ(container->FindConnectionPoint(DIID_DWebBrowserEvents, &point), S_OK);
    auto* sink = new CSinkDWebBrowserEvents;
    DWORD cookie = 0;
    // FALSE asks for the interface without adding a reference, so the one Advise adds is the
    // browser's own.
    ASSERT_EQ(point->Advise(sink->GetIDispatch(FALSE), &cookie), S_OK);
    EXPECT_EQ(sink->ExternalAddRef(), 3u) << "ours, the browser's and this look";
    sink->ExternalRelease();
    VARIANT none;
    VariantInit(&none);
    // There is no Unadvise call, so the drop in the count below can come only from Quit.
    EXPECT_EQ(Call(u"Quit", DISPATCH_METHOD, {}, &none), S_OK);
    EXPECT_EQ(sink->ExternalAddRef(), 2u) << "the browser holds it no more";
    // The first release undoes the look and the second gives up the test's own reference, the last
    // one, which destroys the sink.
    sink->ExternalRelease();
    sink->ExternalRelease();
    point->Release();
    container->Release();
}

} // namespace
