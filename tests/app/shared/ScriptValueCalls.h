// Calling the value objects as scripts do: members through IDispatch with
// their arguments in natural order, and short JScript or VBScript texts run
// in an engine that sees the given objects by name.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/comutil.h"
#include "platform/script/ScriptEngines.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace script_values {

// Cuts each UTF-16 unit down to one char, so only ASCII text comes through unchanged; U+00E9 would
// become the single byte E9, not UTF-8.
inline std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// `hr` comes from the name lookup when that fails and otherwise from Invoke, so `value` and
// `error` can only be filled once the name was found.
struct CallResult {
    HRESULT hr = S_OK;
    CComVariant value;
    std::u16string error; // the exception's description
};

// Resolves the name to an id and invokes it. The default flags let one call reach either a method
// or a property getter. To set a property, pass DISPATCH_PROPERTYPUT alone, because the flag is
// compared for equality and not tested as a bit.
inline CallResult Call(IDispatch* object, const char16_t* name, std::vector<CComVariant> args = {},
                       WORD flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET)
{
    CallResult r;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 0;
    r.hr = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (FAILED(r.hr)) return r;
    std::vector<VARIANT> reversed;
    // Invoke expects the last argument first, so (1, 2, 3) is passed as 3, 2, 1. The copies are
    // shallow and `args` keeps ownership, so `reversed` must not be cleared.
    for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(*it);
    // A property put has to label its new value with this id. Named arguments come first in the
    // array, and after the reversal the last of `args` is at index 0, so the new value goes last
    // in `args`.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), flags == DISPATCH_PROPERTYPUT ? &named : nullptr,
                      static_cast<UINT>(reversed.size()), flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    EXCEPINFO info{};
    r.hr = object->Invoke(id, IID_NULL, 0, flags, &params, &r.value, &info, nullptr);
    // Copied before ExcepInfoClear frees the string; taking the length from SysStringLen keeps
    // embedded nulls.
    if (info.bstrDescription) r.error = std::u16string(info.bstrDescription, SysStringLen(info.bstrDescription));
    ExcepInfoClear(&info);
    return r;
}

// An integer value (LONG: `long` is wider here).
inline CComVariant I(long value) { return CComVariant(static_cast<LONG>(value)); }

// A null BSTR gives the marker as well, so it can be told apart from an allocated empty string.
inline std::u16string TextOf(const VARIANT& v)
{
    return V_VT(&v) == VT_BSTR && v.bstrVal ? std::u16string(v.bstrVal, SysStringLen(v.bstrVal)) : u"<not text>";
}

// One engine with named objects; errors the scripts raise are collected.
class ScriptRun final : public IActiveScriptSite {
public:
    explicit ScriptRun(const char16_t* language)
    {
        CoInitialize(nullptr);
        EXPECT_EQ(CreateScriptEngine(language, &m_script), S_OK);
    }
    ~ScriptRun()
    {
        // The engine is closed while this site still exists. Both pointers are then released by
        // hand, because the members' own destructors would run only after CoUninitialize.
        if (m_script) m_script->Close();
        m_parse.Release();
        m_script.Release();
        CoUninitialize();
    }
    // Stores the pointer without a reference, so the object must outlive the run. Names reach the
    // engine during the first Run; one added later is not announced to it.
    void Add(const char16_t* name, IDispatch* object) { m_items[name] = object; }
    // Runs the text; false when the engine reported an error.
    bool Run(const std::u16string& code)
    {
        // Set up once, in this order: the site goes in before the named items, and both before the
        // engine starts. Later calls parse more text into the same engine.
        if (!m_started) {
            EXPECT_EQ(m_script->QueryInterface(IID_IActiveScriptParse, reinterpret_cast<void**>(&m_parse)), S_OK);
            EXPECT_EQ(m_script->SetScriptSite(this), S_OK);
            m_parse->InitNew();
            for (const auto& [name, object] : m_items) m_script->AddNamedItem(name.c_str(), SCRIPTITEM_ISVISIBLE);
            EXPECT_EQ(m_script->SetScriptState(SCRIPTSTATE_STARTED), S_OK);
            m_started = true;
        }
        // Success is judged by whether OnScriptError added an entry during this call, so errors
        // from earlier runs do not count.
        const std::size_t before = errors.size();
        m_parse->ParseScriptText(code.c_str(), nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr);
        return errors.size() == before;
    }
    std::vector<std::u16string> errors;

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IActiveScriptSite) {
            *ppv = static_cast<IActiveScriptSite*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; } // lives on the test's stack
    HRESULT GetLCID(LCID* lcid) override
    {
        *lcid = 0x0409;
        return S_OK;
    }
    HRESULT GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** info) override
    {
        if (info) *info = nullptr;
        if (item) *item = nullptr;
        for (const auto& [known, object] : m_items) {
            if (vesk::com::FoldName(known) != vesk::com::FoldName(name)) continue;
            if ((mask & SCRIPTINFO_IUNKNOWN) && item) {
                *item = object;
                // The engine receives its own reference and releases it when done, which leaves
                // the caller's count as it was.
                object->AddRef();
            }
            return S_OK;
        }
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT GetDocVersionString(BSTR* v) override
    {
        *v = nullptr;
        return E_NOTIMPL;
    }
    HRESULT OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    HRESULT OnStateChange(SCRIPTSTATE) override { return S_OK; }
    HRESULT OnScriptError(IActiveScriptError* error) override
    {
        EXCEPINFO info{};
        error->GetExceptionInfo(&info);
        // An error without a description still adds an empty entry, since Run relies on the count
        // going up.
        errors.push_back(info.bstrDescription ? std::u16string(info.bstrDescription) : u"");
        ExcepInfoClear(&info);
        return S_OK;
    }
    HRESULT OnEnterScript() override { return S_OK; }
    HRESULT OnLeaveScript() override { return S_OK; }

private:
    CComPtr<IActiveScript> m_script;
    CComPtr<IActiveScriptParse> m_parse;
    std::map<std::u16string, IDispatch*> m_items;
    bool m_started = false;
};

} // namespace script_values
