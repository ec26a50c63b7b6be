// A host for VBScript tests: a site that records errors, a "Host" object that
// collects output (Host.Echo) and further named objects.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/DispatchObject.h"
#include "platform/com/comutil.h"
#include "platform/com/objbase.h"
#include "platform/script/ScriptEngines.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vbstest {

// One output character per UTF-16 unit: anything from 0x80 up becomes '?', so a surrogate pair
// prints as two of them.
inline std::string Narrow(std::u16string_view s)
{
    std::string out;
    for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

struct ReportedError {
    LONG number = 0;  // VBScript error number (low word of the scode)
    SCODE scode = 0;
    std::u16string description;
    ULONG line = 0;
    LONG column = 0;
    std::u16string text;
    DWORD cookie = 0;
};

// Host.Echo(v) appends the text of v; Host.Value is a read/write property.
class HostObject : public DispatchObject {
public:
    HostObject()
    {
        // Echo a, b... writes its arguments separated by blanks.
        Table().Method(u"Echo", DISPID_UNKNOWN, VT_EMPTY,
                       {DispParam{VT_VARIANT}, Optional(VT_VARIANT), Optional(VT_VARIANT), Optional(VT_VARIANT)},
                       [](DispCall& c) {
            auto* self = Self<HostObject>(c);
            std::string line;
            // The loop ends at the first omitted argument, so a value after a gap is not printed.
            for (UINT i = 0; i < c.ArgCount() && !c.IsMissing(i); ++i) {
            VARIANT v;
            VariantInit(&v);
            // Script variables may arrive by reference; copying through the indirection lets the
            // type tests below see the value itself.
            VariantCopyInd(&v, &c.Arg(i));
            std::u16string text;
            // Null, a null object pointer and arrays are picked out before the conversion, which
            // has no text for them. A value whose conversion fails prints as empty text.
            if (v.vt == VT_NULL) text = u"Null";
            else if (v.vt == VT_DISPATCH && !v.pdispVal) text = u"Nothing";
            else if (v.vt & VT_ARRAY) text = u"<array>";
            else if (SUCCEEDED(VariantChangeType(&v, &v, VARIANT_ALPHABOOL, VT_BSTR))) text = vesk::com::BstrView(v.bstrVal);
            VariantClear(&v);
            if (i) line += " ";
            line += Narrow(text);
            }
            // Calls are parted by a bar, but one that comes while out is still empty gets none:
            // Echo "" and then Echo "a" leave "a", not "|a".
            if (!self->out.empty()) self->out += "|";
            self->out += line;
        });
        Table().Property(
            u"Value", DISPID_UNKNOWN, VT_VARIANT, [](DispCall& c) { c.ReturnVariant(Self<HostObject>(c)->value); },
            [](DispCall& c) { VariantCopyInd(&Self<HostObject>(c)->value, &c.Value()); });
    }
    // HostObject holds its own copy of the last assigned value, so an object stored by a script
    // lives until it is overwritten, cleared or released here.
    ~HostObject() override { VariantClear(&value); }
    std::string out;
    VARIANT value{};
};

class Site : public IActiveScriptSite {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IActiveScriptSite) {
            *ppv = static_cast<IActiveScriptSite*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }  // lives on the test's stack
    HRESULT GetLCID(LCID* lcid) override
    {
        *lcid = 0x0409;
        return S_OK;
    }
    // Names are folded before the search, so keys in items must be stored folded. The caller
    // receives its own reference, since the map holds plain pointers.
    HRESULT GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** ti) override
    {
        if (ti) *ti = nullptr;
        auto it = items.find(vesk::com::FoldName(vesk::com::StrView(name)));
        if (it == items.end()) return TYPE_E_ELEMENTNOTFOUND;
        if (mask & SCRIPTINFO_IUNKNOWN) {
            *item = it->second;
            (*item)->AddRef();
        }
        return S_OK;
    }
    HRESULT GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
    HRESULT OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    HRESULT OnStateChange(SCRIPTSTATE s) override
    {
        states.push_back(s);
        return S_OK;
    }
    HRESULT OnScriptError(IActiveScriptError* error) override
    {
        ReportedError r;
        EXCEPINFO info{};
        error->GetExceptionInfo(&info);
        r.scode = ExcepInfoResult(info);
        // Scodes of the form 0x800Axxxx carry a script error number: 0x800A000B becomes 11. Other
        // scodes are kept whole.
        r.number = (static_cast<ULONG>(r.scode) & 0xFFFF0000UL) == 0x800A0000UL ? (r.scode & 0xFFFF) : r.scode;
        r.description = vesk::com::BstrView(info.bstrDescription);
        ExcepInfoClear(&info);
        DWORD_PTR cookie = 0;
        error->GetSourcePosition(reinterpret_cast<DWORD*>(&cookie), &r.line, &r.column);
        r.cookie = static_cast<DWORD>(cookie);
        // Stays null when no source text is available, and SysFreeString accepts null.
        BSTR line = nullptr;
        if (SUCCEEDED(error->GetSourceLineText(&line))) r.text = vesk::com::BstrView(line);
        SysFreeString(line);
        errors.push_back(r);
        return S_OK;
    }
    HRESULT OnEnterScript() override { return S_OK; }
    HRESULT OnLeaveScript() override { return S_OK; }

    std::map<std::u16string, IUnknown*> items;
    std::vector<ReportedError> errors;
    std::vector<SCRIPTSTATE> states;
    ULONG refs = 1;
};

// An engine with a site, the Host object, started.
class Engine {
public:
    // Order matters: the site must know the Host object before the name is added, and the engine
    // gets its site and InitNew before it is started.
    explicit Engine(const char16_t* language = u"VBScript")
    {
        CoInitialize(nullptr);
        host = new HostObject;
        site.items[u"host"] = static_cast<IDispatchEx*>(host);
        EXPECT_EQ(CreateScriptEngine(language, &script), S_OK);
        EXPECT_EQ(script->QueryInterface(IID_IActiveScriptParse, reinterpret_cast<void**>(&parse)), S_OK);
        EXPECT_EQ(script->SetScriptSite(&site), S_OK);
        parse->InitNew();
        EXPECT_EQ(script->AddNamedItem(u"Host", SCRIPTITEM_ISVISIBLE), S_OK);
        EXPECT_EQ(script->SetScriptState(SCRIPTSTATE_STARTED), S_OK);
    }
    // Close makes the engine let go of the site and its script objects while the host still
    // exists. The smart pointers are released by hand because, as members, they would otherwise be
    // released after CoUninitialize.
    ~Engine()
    {
        if (script) script->Close();
        parse.Release();
        script.Release();
        host->Release();
        CoUninitialize();
    }
    // The map entry comes first so that a lookup by the engine finds it. The map takes no
    // reference; the caller keeps obj alive.
    void AddObject(const char16_t* name, IDispatch* obj, DWORD flags = SCRIPTITEM_ISVISIBLE)
    {
        site.items[vesk::com::FoldName(name)] = obj;
        script->AddNamedItem(name, flags);
    }
    HRESULT Run(std::u16string_view code, DWORD cookie = 0, ULONG line = 0)
    {
        // A string_view need not end in a null, which ParseScriptText expects, hence the copy.
        const std::u16string text(code);
        return parse->ParseScriptText(text.c_str(), nullptr, nullptr, nullptr, cookie, line, 0, nullptr, nullptr);
    }
    // The value of an expression as text ("Null", "Empty" for those).
    CComVariant Eval(std::u16string_view code)
    {
        const std::u16string text(code);
        CComVariant v;
        // The variant comes back with the type the engine gave it. After a failure the test goes
        // on and v is returned as it stands.
        EXPECT_EQ(parse->ParseScriptText(text.c_str(), nullptr, nullptr, nullptr, 0, 0, SCRIPTTEXT_ISEXPRESSION, &v,
                                         nullptr),
                  S_OK)
            << Narrow(code);
        return v;
    }

    Site site;
    HostObject* host;
    CComPtr<IActiveScript> script;
    CComPtr<IActiveScriptParse> parse;
};

}  // namespace vbstest
