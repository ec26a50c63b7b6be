#include "app/shared/ScriptParams.h"

#include "app/shared/CodePages.h"
#include "platform/base/CObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/mfc/CCmdTarget.h"

thread_local CObject* g_pLastTypedObject = nullptr;

// Private interface by which the program's own objects answer for themselves.
// {6B1F0C52-3E7A-4B8E-9C1D-5A2F7E44A101}
const IID IID_IScriptObjectLink = {0x6b1f0c52, 0x3e7a, 0x4b8e, {0x9c, 0x1d, 0x5a, 0x2f, 0x7e, 0x44, 0xa1, 0x01}};

CObject* DispatchToObject(IDispatch* dispatch)
{
    if (!dispatch)
        return nullptr;
    // The program's own dispatch: the command target that embeds it.
    if (CCmdTarget* target = CCmdTarget::FromIDispatch(dispatch))
        return target;
    void* out = nullptr;
    if (SUCCEEDED(dispatch->QueryInterface(IID_IScriptObjectLink, &out)) && out)
        return static_cast<CObject*>(out); // not reference counted
    // A wrapper of a program object: its `type` getter names the object.
    g_pLastTypedObject = nullptr;
    LPOLESTR name = const_cast<LPOLESTR>(u"type");
    DISPID id = -10000;
    if (FAILED(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0x400, &id)) || id == -10000)
        return nullptr;
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    dispatch->Invoke(id, IID_NULL, 0x400, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
    VariantClear(&result);
    return g_pLastTypedObject;
}

namespace {

bool NoValue(const VARIANT& v) { return V_VT(&v) == VT_EMPTY || V_VT(&v) == VT_ERROR; }

bool Convert(const VARIANT& v, VARTYPE vt, VARIANT& out)
{
    VariantInit(&out);
    return SUCCEEDED(VariantChangeType(&out, &v, 0, vt));
}

[[noreturn]] void Raise(std::u16string text) { throw DispatchException(1000, std::move(text)); }

std::u16string M1(const std::u16string& p, const std::u16string& m)
{
    return u"Invalid parameter " + p + u" in call to " + m;
}

std::u16string M2(const std::u16string& p, const std::u16string& m)
{
    return u"Cannot comvert parameter " + p + u" in call to " + m;
}

} // namespace

LONG GetIntParam(const VARIANT& value, const std::u16string& param, const std::u16string& member)
{
    if (NoValue(value))
        Raise(M1(param, member));
    VARIANT out;
    if (!Convert(value, VT_I4, out))
        Raise(M2(param, member) + u" to an integer");
    return out.lVal;
}

bool GetBoolParam(const VARIANT& value, const std::u16string& param, const std::u16string& member)
{
    if (NoValue(value))
        Raise(M1(param, member));
    VARIANT out;
    if (!Convert(value, VT_BOOL, out))
        Raise(M2(param, member) + u" to a boolean");
    return (out.boolVal & 1) != 0;
}

std::u16string GetStringParam(const VARIANT& value, const std::u16string& param, const std::u16string& member)
{
    if (NoValue(value))
        Raise(M1(param, member));
    VARIANT out;
    if (!Convert(value, VT_BSTR, out))
        Raise(M2(param, member) + u" to a string");
    std::u16string s = out.bstrVal ? std::u16string(out.bstrVal, SysStringLen(out.bstrVal)) : std::u16string();
    VariantClear(&out);
    return s;
}

LONG VariantToInt(const VARIANT& value, LONG defaultValue)
{
    VARIANT out;
    return !NoValue(value) && Convert(value, VT_I4, out) ? out.lVal : defaultValue;
}

LONG OptionalIntParam(const VARIANT& value, LONG defaultValue)
{
    if (V_VT(&value) == VT_EMPTY)
        return 0;
    return VariantToInt(value, defaultValue);
}

LONG IntFromVariant(const VARIANT& value) { return V_VT(&value) == VT_I4 ? value.lVal : -1; }

bool VariantToBool(const VARIANT& value, bool defaultValue)
{
    VARIANT out;
    return !NoValue(value) && Convert(value, VT_BOOL, out) ? (out.boolVal & 1) != 0 : defaultValue;
}

bool OptionalBoolParam(const VARIANT& value, bool defaultValue)
{
    if (V_VT(&value) == VT_EMPTY)
        return false;
    return VariantToBool(value, defaultValue);
}

std::u16string StringFromVariant(const VARIANT& value, const char16_t* defaultValue)
{
    VARIANT out;
    if (NoValue(value) || !Convert(value, VT_BSTR, out))
        return defaultValue ? defaultValue : u"";
    std::u16string s = out.bstrVal ? std::u16string(out.bstrVal, SysStringLen(out.bstrVal)) : std::u16string();
    VariantClear(&out);
    return s;
}

std::u16string& StringFromOptionalVariant(const VARIANT& value, const char16_t* defaultValue, std::u16string& out)
{
    out = StringFromVariant(value, defaultValue);
    return out;
}

std::u16string BstrFromVariant(const VARIANT& value)
{
    if (V_VT(&value) != VT_BSTR || !value.bstrVal)
        return {};
    return std::u16string(value.bstrVal, SysStringLen(value.bstrVal));
}

std::string NarrowStringFromVariant(const VARIANT& value, const char* defaultValue)
{
    VARIANT out;
    if (NoValue(value) || !Convert(value, VT_BSTR, out))
        return defaultValue ? defaultValue : "";
    std::string s = out.bstrVal ? WideToNewMultiByte(out.bstrVal, static_cast<int>(SysStringLen(out.bstrVal))) : "";
    VariantClear(&out);
    return s;
}

BSTR AnsiToBstr(const char* text)
{
    const CString wide = MultiByteToNewWide(text ? text : "", -1);
    return AllocBstr(wide.View());
}

void SetVariantString(VARIANT& value, const std::u16string& text)
{
    V_VT(&value) = VT_BSTR;
    value.bstrVal = AllocBstr(text);
}

void SetVariantInt(VARIANT& value, LONG number)
{
    VariantClear(&value);
    V_VT(&value) = VT_I4;
    value.lVal = number;
}

void SetVariantBool(VARIANT& value, bool flag)
{
    VariantClear(&value);
    V_VT(&value) = VT_BOOL;
    value.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
}

IDispatch* VariantToDispatch(const VARIANT& value)
{
    switch (V_VT(&value)) {
    case VT_DISPATCH:
        return value.pdispVal;
    case VT_BYREF | VT_VARIANT:
        return value.pvarVal && V_VT(value.pvarVal) == VT_DISPATCH ? value.pvarVal->pdispVal : nullptr;
    case VT_BYREF | VT_DISPATCH:
        return value.ppdispVal ? *value.ppdispVal : nullptr;
    default:
        return nullptr;
    }
}

CObject* VariantToObject(const VARIANT& value, const CRuntimeClass* cls)
{
    CObject* object = DispatchToObject(VariantToDispatch(value));
    return object && cls && object->IsKindOf(cls) ? object : nullptr;
}

CObject* GetObjectParam(const VARIANT& value, const std::u16string& param, const std::u16string& member,
                        const CRuntimeClass* cls)
{
    if (CObject* object = VariantToObject(value, cls))
        return object;
    std::u16string name;
    if (cls && cls->m_lpszClassName)
        for (const char* c = cls->m_lpszClassName; *c; ++c)
            name += static_cast<char16_t>(static_cast<unsigned char>(*c));
    Raise(M1(param, member) + u". Expected " + (name.size() > 2 ? name.substr(2) : name) + u" object.");
}
