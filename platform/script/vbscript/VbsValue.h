// A VARIANT that owns its value, movable, as the interpreter passes values.
#pragma once

#include "platform/com/oleauto.h"

#include <string>
#include <string_view>
#include <utility>

namespace vbs {

// Types that own nothing: copied and dropped without the variant calls.
inline bool IsPlain(VARTYPE vt) { return vt <= VT_DATE || vt == VT_BOOL || vt == VT_ERROR || vt == VT_UI1; }

struct Value : VARIANT {
    Value()
    {
        vt = VT_EMPTY;
        wReserved1 = wReserved2 = wReserved3 = 0;
    }
    Value(const Value& o)
    {
        if (IsPlain(o.vt)) {
            *static_cast<VARIANT*>(this) = o;
            return;
        }
        VariantInit(this);
        VariantCopy(this, &o);
    }
    Value(Value&& o) noexcept
    {
        *static_cast<VARIANT*>(this) = o;
        o.vt = VT_EMPTY;
    }
    explicit Value(const VARIANT& o)
    {
        VariantInit(this);
        VariantCopy(this, &o);
    }
    ~Value()
    {
        if (!IsPlain(vt)) VariantClear(this);
    }
    Value& operator=(const Value& o)
    {
        if (this == &o) return *this;
        if (IsPlain(vt) && IsPlain(o.vt)) {
            *static_cast<VARIANT*>(this) = o;
            return *this;
        }
        VariantCopy(this, &o);
        return *this;
    }
    Value& operator=(Value&& o) noexcept
    {
        if (this != &o) {
            if (!IsPlain(vt)) VariantClear(this);
            *static_cast<VARIANT*>(this) = o;
            o.vt = VT_EMPTY;
        }
        return *this;
    }
    // Takes over a VARIANT the caller owned.
    static Value Adopt(VARIANT& v)
    {
        Value r;
        *static_cast<VARIANT*>(&r) = v;
        v.vt = VT_EMPTY;
        return r;
    }
    VARIANT Detach()
    {
        VARIANT v = *this;
        vt = VT_EMPTY;
        return v;
    }

    static Value I2(SHORT x) { Value v; v.vt = VT_I2; v.iVal = x; return v; }
    static Value I4(LONG x) { Value v; v.vt = VT_I4; v.lVal = x; return v; }
    static Value R8(double x) { Value v; v.vt = VT_R8; v.dblVal = x; return v; }
    static Value Bool(bool x) { Value v; v.vt = VT_BOOL; v.boolVal = x ? VARIANT_TRUE : VARIANT_FALSE; return v; }
    static Value Null() { Value v; v.vt = VT_NULL; return v; }
    static Value Date(double x) { Value v; v.vt = VT_DATE; v.date = x; return v; }
    static Value Str(std::u16string_view s)
    {
        Value v;
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
        return v;
    }
    // Takes the reference.
    static Value Object(IDispatch* d)
    {
        Value v;
        v.vt = VT_DISPATCH;
        v.pdispVal = d;
        return v;
    }
    std::u16string_view Text() const { return bstrVal ? std::u16string_view(bstrVal, SysStringLen(bstrVal)) : u""; }
};

// The most elements a script array may have: past it the script gets "Out
// of memory" instead of exhausting the process's memory.
constexpr unsigned long long kMaxArrayElements = 16ull * 1024 * 1024;

// A variant array of the given bounds (left to right), or null when it is
// too large or memory runs out.
inline SAFEARRAY* CreateVariantArray(const SAFEARRAYBOUND* bounds, std::size_t dims)
{
    unsigned long long n = 1;
    for (std::size_t d = 0; d < dims; ++d) {
        n *= bounds[d].cElements;
        if (n > kMaxArrayElements) return nullptr;
    }
    return SafeArrayCreate(VT_VARIANT, static_cast<UINT>(dims), bounds);
}

}  // namespace vbs
