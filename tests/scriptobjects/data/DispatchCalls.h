// Calling a script object's members as a script does: by name through
// IDispatch, with the error a script would catch.
#pragma once

#include "platform/com/oaidl.h"
#include "platform/com/oleauto.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace dispatch_calls {

// Plays the part of a script engine for tests: a name is looked up, the member is invoked, and the
// result comes back with any exception text in one Outcome. Str, Int, Bool and their relatives
// build arguments that own their string or reference. Passing them to Call or Put hands that
// ownership over, so a test must not clear or reuse them. The Outcome owns the result and clears
// it when it goes.
struct Outcome {
    HRESULT hr = S_OK;
    VARIANT value{};
    std::u16string error; // the exception's text
    int code = 0;         // the exception's code
    Outcome() { VariantInit(&value); }
    // A plain copy would leave two destructors clearing the same string or reference. The move
    // below avoids this by emptying its source.
    Outcome(const Outcome&) = delete;
    Outcome(Outcome&& other) noexcept : hr(other.hr), value(other.value), error(std::move(other.error)), code(other.code)
    {
        VariantInit(&other.value);
    }
    ~Outcome() { VariantClear(&value); }
    // The readers do not convert: another type gives a fallback, "" here and -999999 in Long. A
    // test that expects such a value should check hr or the type as well.
    std::u16string Text() const { return value.vt == VT_BSTR && value.bstrVal ? value.bstrVal : u""; }
    bool Bool() const { return value.vt == VT_BOOL && value.boolVal != VARIANT_FALSE; }
    long Long() const { return value.vt == VT_I4 ? value.lVal : -999999; }
    // The pointer is borrowed and holds only as long as this Outcome lives, unless the caller adds
    // a reference.
    IDispatch* Object() const { return value.vt == VT_DISPATCH ? value.pdispVal : nullptr; }
};

inline VARIANT Str(const std::u16string& text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return v;
}
inline VARIANT Int(long n)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}
inline VARIANT Bool(bool b)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    // VARIANT_TRUE is -1, not 1, so the C++ bool cannot be stored directly.
    v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}
inline VARIANT Dbl(double d)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = d;
    return v;
}
inline VARIANT Obj(IDispatch* d)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = d;
    // Clearing the VARIANT releases one reference; without this one, Call would use up the
    // caller's own.
    d->AddRef();
    return v;
}

inline VARIANT Unk(IUnknown* u)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_UNKNOWN;
    v.punkVal = u;
    u->AddRef();
    return v;
}

// Calls (or reads) a member with the arguments in script order; the
// arguments are cleared afterwards.
inline Outcome Call(IDispatch* object, const char16_t* name, std::vector<VARIANT> args = {},
                    WORD flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET)
{
    Outcome out;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 0;
    out.hr = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    EXPECT_EQ(out.hr, S_OK) << std::string(name, name + std::char_traits<char16_t>::length(name));
    if (FAILED(out.hr)) return out;
    // IDispatch takes arguments last first, so extract(entry, destination) is passed as
    // destination, entry. These are shallow copies; args stays the owner and only it is cleared.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    // A property put must mark its new value as the named argument DISPID_PROPERTYPUT; other calls
    // pass no named arguments.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), flags == DISPATCH_PROPERTYPUT ? &named : nullptr,
                      static_cast<UINT>(reversed.size()), flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    EXCEPINFO info{};
    out.hr = object->Invoke(id, IID_NULL, 0, flags, &params, flags == DISPATCH_PROPERTYPUT ? nullptr : &out.value,
                            &info, nullptr);
    // The caller of Invoke owns the strings in EXCEPINFO, so the text is copied and all three are
    // freed.
    if (info.bstrDescription) {
        out.error = info.bstrDescription;
        SysFreeString(info.bstrDescription);
    }
    if (info.bstrSource) SysFreeString(info.bstrSource);
    if (info.bstrHelpFile) SysFreeString(info.bstrHelpFile);
    // An exception fills either wCode or scode, so scode counts only when wCode is 0.
    out.code = info.wCode ? info.wCode : static_cast<int>(info.scode);
    for (VARIANT& v : args) VariantClear(&v);
    return out;
}

inline Outcome Put(IDispatch* object, const char16_t* name, VARIANT value)
{
    return Call(object, name, {value}, DISPATCH_PROPERTYPUT);
}

} // namespace dispatch_calls
