// Runs a script file's function Test on this thread and hands back its
// value as text, or "<error> " and the error text the script reported.
// Output lines (errors, traces) are collected in `out`.
#pragma once

#include "app/shared/OutputLines.h"
#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "scripting/CXScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

// Gives each test its own temporary folder, points the global tools and data paths into it and
// gathers script output while the test runs. Run takes a script from text to answer: Write puts it
// on disk, the script is loaded and started, and Test is called through its dispatch interface.
// Failures come back as text in angle brackets, so a test can compare them like any other answer.
class HostScriptRunner : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        dir = std::filesystem::temp_directory_path() /
              ("vesk_hostrun_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        g_toolsPath = CString(vesk::Utf8ToUtf16(dir.string()).c_str());
        g_dataPath = CString(vesk::Utf8ToUtf16((dir / "data").string()).c_str());
        // The sink holds this fixture's pointer, so TearDown must unset it before the fixture is
        // destroyed.
        SetOutputSink([this](const OutputRequest& r, WPARAM) { out += std::u16string(static_cast<LPCTSTR>(r.text)); });
    }
    void TearDown() override
    {
        SetOutputSink(nullptr);
        std::error_code ec;
        // With an error code passed in, a folder that can't be removed doesn't throw out of
        // TearDown.
        std::filesystem::remove_all(dir, ec);
        CoUninitialize();
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::u16string Write(const std::string& name, const std::string& text)
    {
        // The name may include subfolders, which are made here.
        std::filesystem::create_directories((dir / name).parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Load reads it.
        std::ofstream(dir / name, std::ios::binary) << text;
        return vesk::Utf8ToUtf16((dir / name).string());
    }
    // `prepare` may change the script (its path, its stop flag) before Test runs.
    std::string Run(const std::string& name, const std::string& text,
                    const std::function<void(CXScript&)>& prepare = nullptr)
    {
        auto script = NewScript();
        if (!script->Load(Write(name, text))) return "<no load>";
        script->Start();
        if (prepare) prepare(*script);
        IDispatch* d = script->GetScriptDispatch();
        if (!d) return "<no dispatch>";
        LPOLESTR fn = const_cast<LPOLESTR>(u"Test");
        DISPID id = 0;
        std::string answer = "<no Test>";
        // Drops output from loading and starting, so an error answer carries only what the call
        // produced. The early returns above leave it in place.
        out.clear();
        if (SUCCEEDED(d->GetIDsOfNames(IID_NULL, &fn, 1, 0x400, &id))) {
            VARIANT r;
            VariantInit(&r);
            DISPPARAMS none{nullptr, nullptr, 0, 0};
            EXCEPINFO error{};
            HRESULT hr = d->Invoke(id, IID_NULL, 0x400, DISPATCH_METHOD, &none, &r, &error, nullptr);
            // The result is converted in place, so a numeric 7 answers "7". A result that can't
            // become text takes the error branch too.
            if (SUCCEEDED(hr) && SUCCEEDED(VariantChangeType(&r, &r, 0, VT_BSTR)))
                answer = vesk::Utf16ToUtf8(r.bstrVal ? std::u16string(r.bstrVal, SysStringLen(r.bstrVal)) : u"");
            else
                answer = "<error> " + vesk::Utf16ToUtf8(error.bstrDescription ? error.bstrDescription : u"") +
                         vesk::Utf16ToUtf8(out);
            // The caller owns these strings. They start null, and freeing null does nothing.
            SysFreeString(error.bstrDescription);
            SysFreeString(error.bstrSource);
            SysFreeString(error.bstrHelpFile);
            VariantClear(&r);
        }
        d->Release();
        return answer;
    }
    // A JScript file whose Test returns the expression's value.
    static std::string Js(const std::string& body) { return "!!script\nfunction Test() {\n" + body + "\n}\n!!/script\n"; }

    std::filesystem::path dir;
    std::u16string out;
};
