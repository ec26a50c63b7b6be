// Shared pieces of the JScript tests: a site that records what the engine
// tells it, a program object with members of every kind, a collection, and
// an engine set up the way hosts do it.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/DispatchObject.h"
#include "platform/com/EnumVariant.h"
#include "platform/com/comutil.h"
#include "platform/script/ScriptEngines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace jstest {

// Sets up a script engine the way a host does and gives it objects to call, so a test can check
// both sides. Engine joins a TestSite to the engine it creates; AddItem stores an object in the
// site and then announces its name, and GetItemInfo hands the object out when asked. Text goes in
// through Run or Eval, and failures come back through OnScriptError into the site's errors.
// Counted objects keep one shared count, which a test reads after the Engine and its own
// references are gone. A ComThread has to outlive the Engine on its thread.
inline std::u16string Text(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

// Plain copies of what the error object gave, so a test can look at them after that object is
// gone.
struct ReportedError {
    HRESULT scode = 0;
    WORD wCode = 0;
    std::u16string description;
    std::u16string source;
    // The cookie passed with the text that failed: a Run with cookie 0x77 is reported with context
    // 0x77.
    DWORD context = 0;
    // Counted from zero with the text's start line added: an error on the second line of text
    // started at 10 is reported as 11. The column also counts from zero, so the semicolon in "var
    // b = ;" is column 8.
    ULONG line = 0;
    LONG column = 0;
    std::u16string lineText;
};

class TestSite final : public IActiveScriptSite {
public:
    // Looked up by exact spelling, case included. The entries hold references to the objects until
    // the site itself is destroyed.
    std::map<std::u16string, CComPtr<IUnknown>> items;
    std::vector<ReportedError> errors;
    std::vector<SCRIPTSTATE> states;
    // Tests expect the two to be equal once a call is over, also when the script failed.
    int enters = 0, leaves = 0;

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
    // The count never frees the site, so whoever declares it must keep it alive until the engine
    // has let go.
    ULONG Release() override { return --refs; }  // lives on the test's stack
    HRESULT GetLCID(LCID* lcid) override
    {
        *lcid = 0x0409;
        return S_OK;
    }
    HRESULT GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** info) override
    {
        // Both outputs are cleared before the lookup, so an unknown name leaves no stale pointer
        // behind. Type information stays null even when the mask asks for it; only the object
        // itself is supplied.
        if (info) *info = nullptr;
        if (item) *item = nullptr;
        auto it = items.find(name);
        if (it == items.end()) return TYPE_E_ELEMENTNOTFOUND;
        if ((mask & SCRIPTINFO_IUNKNOWN) && item) it->second.CopyTo(item);
        return S_OK;
    }
    HRESULT GetDocVersionString(BSTR* v) override
    {
        *v = nullptr;
        return E_NOTIMPL;
    }
    HRESULT OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    HRESULT OnStateChange(SCRIPTSTATE state) override
    {
        // The order is kept, so a test can compare the whole path from SCRIPTSTATE_INITIALIZED to
        // SCRIPTSTATE_CLOSED.
        states.push_back(state);
        return S_OK;
    }
    HRESULT OnScriptError(IActiveScriptError* error) override
    {
        ReportedError r;
        EXCEPINFO info{};
        EXPECT_EQ(error->GetExceptionInfo(&info), S_OK);
        r.scode = info.scode;
        r.wCode = info.wCode;
        r.description = Text(info.bstrDescription);
        r.source = Text(info.bstrSource);
        // The strings in info must be copied into r before this clears them.
        ExcepInfoClear(&info);
        error->GetSourcePosition(&r.context, &r.line, &r.column);
        CComBSTR text;
        // When the engine has no line text to give, lineText stays empty.
        if (SUCCEEDED(error->GetSourceLineText(&text))) r.lineText = std::u16string(text.View());
        errors.push_back(r);
        return S_OK;
    }
    HRESULT OnEnterScript() override
    {
        ++enters;
        return S_OK;
    }
    HRESULT OnLeaveScript() override
    {
        ++leaves;
        return S_OK;
    }
    // The starting 1 stands for the test's own hold, so reading 1 after Close shows that the
    // engine has dropped its references.
    std::atomic<ULONG> refs{1};
};

// Live program objects, so that tests see the engine let go of them.
inline std::atomic<int>& LiveObjects()
{
    // A static inside an inline function is one object for the whole program, so all test sources
    // count together.
    static std::atomic<int> n{0};
    return n;
}

// The count goes up with construction and down with destruction. A Host accounts for two, itself
// and the Collection it makes, so zero at the end means both were freed.
class Counted : public DispatchObject {
public:
    Counted() { ++LiveObjects(); }

protected:
    ~Counted() override { --LiveObjects(); }
};

// A collection of strings: Count, Item(i) as default member, _NewEnum.
class Collection : public Counted {
public:
    std::vector<std::u16string> names;
    explicit Collection(std::vector<std::u16string> n) : names(std::move(n))
    {
        Table()
            .Property(u"Count", 1, VT_I4, [this](DispCall& c) { c.Return(static_cast<LONG>(names.size())); })
            .Property(u"Item", DISPID_VALUE, VT_BSTR,
                      [this](DispCall& c) {
                          const LONG i = c.ArgI4(0);
                          // Indexes start at zero: with three names 0 to 2 are good, while -1 and
                          // 3 raise DISP_E_BADINDEX.
                          if (i < 0 || i >= static_cast<LONG>(names.size())) throw DispatchError{DISP_E_BADINDEX, 0};
                          c.Return(names[i]);
                      },
                      {}, {DispParam{VT_I4}})
            .Method(u"_NewEnum", DISPID_NEWENUM, VT_UNKNOWN, {}, [this](DispCall& c) {
                // The enumerator gets a snapshot with its own strings, so later changes to names
                // do not show in a loop already running.
                std::vector<VARIANT> items;
                for (const auto& n : names) {
                    VARIANT v;
                    VariantInit(&v);
                    v.vt = VT_BSTR;
                    v.bstrVal = SysAllocStringLen(n.data(), static_cast<UINT>(n.size()));
                    items.push_back(v);
                }
                IEnumVARIANT* e = nullptr;
                CreateEnumVariant(std::move(items), &e);
                c.Return(static_cast<IUnknown*>(e));
                // Gives up the reference from CreateEnumVariant, so it has to come after c.Return
                // has been handed the pointer.
                e->Release();
            });
    }
};

// The program object scripts talk to.
class Host : public Counted {
public:
    std::u16string name = u"host";
    CComVariant last;  // what the script last passed to Echo
    // Raised by Add alone; the other members leave it as it is.
    long calls = 0;
    CComPtr<IDispatch> items;

    Host()
    {
        auto* coll = new Collection({u"alpha", u"beta", u"gamma"});
        // Attach takes over the reference that new gave, so the collection goes with the host. The
        // cast through IDispatchEx settles which IDispatch base is meant.
        items.Attach(static_cast<IDispatch*>(static_cast<IDispatchEx*>(coll)));
        Table()
            .Property(u"Name", 1, VT_BSTR, [this](DispCall& c) { c.Return(name); },
                      [this](DispCall& c) { name = c.ArgStr(0); })
            .Method(u"Echo", 2, VT_VARIANT, {DispParam{VT_VARIANT}},
                    [this](DispCall& c) {
                        last = c.Arg(0);
                        c.ReturnVariant(c.Arg(0));
                    })
            .Method(u"Add", 3, VT_I4, {DispParam{VT_I4}, DispParam{VT_I4}},
                    [this](DispCall& c) {
                        ++calls;
                        c.Return(c.ArgI4(0) + c.ArgI4(1));
                    })
            .Method(u"Fail", 4, VT_EMPTY, {},
                    [](DispCall&) { throw DispatchException(1000, u"Custom failure", u"Test.Host"); })
            .Property(u"Broken", 12, VT_BSTR,
                      [](DispCall&) { throw DispatchException::FromSCode(E_FAIL, u"Cannot read now", u"Test.Host"); })
            .Property(u"Items", 5, VT_DISPATCH, [this](DispCall& c) { c.Return(items.Get()); })
            .Method(u"Sum", 6, VT_R8, {DispParam{VT_ARRAY | VT_VARIANT}},
                    [](DispCall& c) {
                        const VARIANT& a = c.Arg(0);
                        double total = 0;
                        // These presets describe an empty range: if the bounds cannot be read, the
                        // loop does not run and the sum is 0.
                        LONG lo = 0, hi = -1;
                        SafeArrayGetLBound(a.parray, 1, &lo);
                        SafeArrayGetUBound(a.parray, 1, &hi);
                        for (LONG i = lo; i <= hi; ++i) {
                            // A fresh variant for each element, so the copy fetched in one round
                            // is cleared before the next.
                            CComVariant v;
                            SafeArrayGetElement(a.parray, &i, &v);
                            v.ChangeType(VT_R8);
                            total += v.dblVal;
                        }
                        c.Return(total);
                    })
            .Method(u"Grid", 7, VT_VARIANT, {},
                    [](DispCall& c) {
                        // 2 x 3, bounds 1..2 and 0..2, element (i, j) = 10 * i + j
                        SAFEARRAYBOUND b[2] = {{2, 1}, {3, 0}};
                        // Each bound is a count followed by a lower bound, so {2, 1} covers 1 to 2
                        // and {3, 0} covers 0 to 2.
                        SAFEARRAY* sa = SafeArrayCreate(VT_I4, 2, b);
                        for (LONG i = 1; i <= 2; ++i)
                            for (LONG j = 0; j <= 2; ++j) {
                                // Indexes go in the same order as the bounds in b; i = 2, j = 1
                                // stores 21.
                                LONG idx[2] = {i, j};
                                LONG v = 10 * i + j;
                                SafeArrayPutElement(sa, idx, &v);
                            }
                        VARIANT& r = c.Result();
                        // The type must match the VT_I4 the array was created with. The result now
                        // holds the array, so it is not destroyed here.
                        r.vt = VT_ARRAY | VT_I4;
                        r.parray = sa;
                    })
            .Method(u"Call", 8, VT_VARIANT, {DispParam{VT_DISPATCH}, DispParam{VT_VARIANT}},
                    [](DispCall& c) {
                        IDispatch* fn = c.ArgDispatch(0);
                        // A plain VARIANT rather than a CComVariant: this is a shallow copy of an
                        // argument the caller still owns, and clearing it here would free it
                        // twice.
                        VARIANT arg = c.Arg(1);
                        DISPPARAMS p{&arg, nullptr, 1, 0};
                        EXCEPINFO ex{};
                        const HRESULT hr =
                            fn->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, &p, &c.Result(), &ex, nullptr);
                        // Only the HRESULT travels on to the calling script; the description and
                        // source in ex are freed and dropped.
                        if (FAILED(hr)) {
                            ExcepInfoClear(&ex);
                            throw DispatchError{hr};
                        }
                    })
            .Method(u"Value", 9, VT_VARIANT, {DispParam{VT_BSTR}},
                    [](DispCall& c) {
                        // One value of each kind a member may hand out.
                        const std::u16string kind = c.ArgStr(0);
                        // An unknown kind leaves the result untouched. Several values are picked
                        // beyond the signed range of their width, such as 60000 for ui2 and
                        // 4000000000 for ui4. Currency is scaled by 10000, so 123456 means
                        // 12.3456.
                        VARIANT& r = c.Result();
                        if (kind == u"i1") { r.vt = VT_I1; r.cVal = -5; }
                        else if (kind == u"ui1") { r.vt = VT_UI1; r.bVal = 200; }
                        else if (kind == u"i2") { r.vt = VT_I2; r.iVal = -300; }
                        else if (kind == u"ui2") { r.vt = VT_UI2; r.uiVal = 60000; }
                        else if (kind == u"i4") { r.vt = VT_I4; r.lVal = -70000; }
                        else if (kind == u"ui4") { r.vt = VT_UI4; r.ulVal = 4000000000u; }
                        else if (kind == u"i8") { r.vt = VT_I8; r.llVal = 1LL << 40; }
                        else if (kind == u"r4") { r.vt = VT_R4; r.fltVal = 1.5f; }
                        else if (kind == u"r8") { r.vt = VT_R8; r.dblVal = 2.25; }
                        else if (kind == u"cy") { r.vt = VT_CY; r.cyVal.int64 = 123456; }
                        else if (kind == u"bool") { r.vt = VT_BOOL; r.boolVal = VARIANT_TRUE; }
                        else if (kind == u"bstr") { r.vt = VT_BSTR; r.bstrVal = SysAllocString(u"text"); }
                        else if (kind == u"null") { r.vt = VT_NULL; }
                        else if (kind == u"empty") { r.vt = VT_EMPTY; }
                        else if (kind == u"date") { r.vt = VT_DATE; r.date = 45000.5; }  // 2023-03-15 12:00
                        else if (kind == u"error") { r.vt = VT_ERROR; r.scode = DISP_E_PARAMNOTFOUND; }
                        else if (kind == u"dispatch") { r.vt = VT_DISPATCH; r.pdispVal = nullptr; }
                    })
            .Property(u"Last", 11, VT_VARIANT, [this](DispCall& c) { c.ReturnVariant(last); })
            .Method(u"GetProp", 10, VT_VARIANT, {DispParam{VT_DISPATCH}, DispParam{VT_BSTR}},
                    [](DispCall& c) {
                        // Reads a property of a script object the way the program does.
                        CComPtr<IDispatchEx> ex;
                        if (FAILED(c.ArgDispatch(0)->QueryInterface(IID_IDispatchEx, reinterpret_cast<void**>(&ex))))
                            throw DispatchError{E_NOINTERFACE};
                        CComBSTR name(c.ArgStr(1));
                        DISPID id;
                        // The name must match in case, and without a flag to create it a missing
                        // property is an error instead of a new member.
                        if (FAILED(ex->GetDispID(name, fdexNameCaseSensitive, &id))) throw DispatchError{DISP_E_UNKNOWNNAME};
                        DISPPARAMS none{nullptr, nullptr, 0, 0};
                        if (FAILED(ex->InvokeEx(id, 0, DISPATCH_PROPERTYGET, &none, &c.Result(), nullptr, nullptr)))
                            throw DispatchError{E_FAIL};
                    });
    }
};

// An engine with a site and named items, as a host sets one up.
struct Engine {
    // Declared first so that it is destroyed last: the engine's pointers to the site do not keep
    // it alive, and script and parse must be released before it goes.
    TestSite site;
    CComPtr<IActiveScript> script;
    // A second reference to the same engine; a test that wants the engine gone early has to
    // release this as well as script.
    CComPtr<IActiveScriptParse> parse;

    explicit Engine(const char16_t* language = u"JScript")
    {
        EXPECT_EQ(CreateScriptEngine(language, &script), S_OK);
        // After a failed creation both pointers stay null, so a test must check script before it
        // calls the other members.
        if (!script) return;
        EXPECT_EQ(script.QueryInterface(&parse), S_OK);
        EXPECT_EQ(parse->InitNew(), S_OK);
        // Comes last because this makes the engine ready for work: before it has a site, parsing,
        // starting and adding items return E_UNEXPECTED.
        EXPECT_EQ(script->SetScriptSite(&site), S_OK);
    }
    ~Engine()
    {
        // Runs while the site still exists, so the engine can report its last state and let go.
        // The pointer is null if the test released the engine itself, and a test may already have
        // closed it.
        if (script) script->Close();
    }
    void AddItem(const char16_t* name, IDispatch* object, DWORD flags = SCRIPTITEM_ISVISIBLE)
    {
        // Stored before the name is announced, so the engine can find the object whenever it asks.
        // The map holds its own reference; the test still releases the one it got from new.
        site.items[name] = static_cast<IUnknown*>(object);
        EXPECT_EQ(script->AddNamedItem(name, flags), S_OK);
    }
    HRESULT Run(const std::u16string& code, ULONG startLine = 0, DWORD_PTR cookie = 0)
    {
        // The text is passed without a length, so the engine sees it only up to the first NUL: "x
        // = 1;\0 y = 2;" arrives as "x = 1;".
        return parse->ParseScriptText(code.c_str(), nullptr, nullptr, nullptr, cookie, startLine, 0, nullptr, nullptr);
    }
    // Text parsed earlier waits for this call and runs during it.
    void Start() { EXPECT_EQ(script->SetScriptState(SCRIPTSTATE_STARTED), S_OK); }
    // The value of an expression, converted to text (VT_BSTR) unless asked otherwise.
    CComVariant Eval(const std::u16string& expr)
    {
        // Keeps the type the engine returned; turning it into text is left to EvalText. If the
        // evaluation fails, the test is marked as failed and still gets a variant back.
        CComVariant v;
        const HRESULT hr = parse->ParseScriptText(expr.c_str(), nullptr, nullptr, nullptr, 0, 0,
                                                  SCRIPTTEXT_ISEXPRESSION, &v, nullptr);
        EXPECT_EQ(hr, S_OK) << "evaluating: " << std::string(expr.begin(), expr.end())
                            << (site.errors.empty() ? std::string()
                                                    : " error: " + std::string(site.errors.back().description.begin(),
                                                                               site.errors.back().description.end()));
        return v;
    }
    std::u16string EvalText(const std::u16string& expr)
    {
        CComVariant v = Eval(expr);
        // Handled before the conversion, because Automation's usual change to text turns
        // VARIANT_TRUE into "-1".
        if (v.vt == VT_BOOL) return v.boolVal ? u"true" : u"false";
        // A number such as 14 becomes "14". A value with no text form gives a marker that fails
        // the comparison, instead of bstrVal being read from a variant of another type.
        if (v.vt != VT_BSTR && FAILED(v.ChangeType(VT_BSTR))) return u"<no text>";
        return Text(v.bstrVal);
    }
};

// Each test thread initialises the object layer as script threads do.
struct ComThread {
    // Declare this before the Engine in a scope: locals are destroyed in reverse, so the engine is
    // gone before CoUninitialize runs.
    ComThread() { CoInitialize(nullptr); }
    ~ComThread() { CoUninitialize(); }
};

// Only casts and adds no reference, so the caller's own hold on the object is unchanged.
template <class T>
IDispatch* AsDispatch(T* p)
{
    return static_cast<IDispatch*>(static_cast<IDispatchEx*>(p));
}

}  // namespace jstest
