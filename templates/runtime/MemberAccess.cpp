/*
 * Reads and writes members of script objects by name, and walks dotted paths such as "a.b.c"
 * through nested objects. Each access first resolves the name to a DISPID and then gets or puts
 * through InvokeEx. Failures come back as false or null. GetObjectMember and WalkMemberPath return
 * borrowed pointers, which last only as long as the holding member keeps its object.
 */
#include "templates/runtime/MemberAccess.h"

#include "app/shared/OutputLines.h"
#include "app/shared/ScriptParams.h"
#include "platform/com/oleauto.h"
#include "templates/runtime/IDispatchExImpl.h"

namespace {

constexpr LCID kLocale = 0x400;

// Folds a null object, a failed lookup and an unknown name into DISPID_UNKNOWN, so callers need a
// single test. A missing member is created only if `flags` has fdexNameEnsure.
DISPID Lookup(const std::u16string& name, IDispatchEx* object, DWORD flags)
{
    if (!object) return DISPID_UNKNOWN;
    BSTR text = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
    DISPID id = DISPID_UNKNOWN;
    const HRESULT hr = object->GetDispID(text, flags, &id);
    SysFreeString(text);
    return FAILED(hr) ? DISPID_UNKNOWN : id;
}

bool Put(IDispatchEx* object, DISPID id, const VARIANT& value, WORD kind)
{
    // A shallow copy that owns nothing and is therefore not cleared; the caller still owns the
    // value after the put.
    VARIANT arg = value;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&arg, &named, 1, 1};
    return SUCCEEDED(object->InvokeEx(id, kLocale, kind, &params, nullptr, nullptr, nullptr));
}

// A new object put into the member; the holder keeps the reference.
IDispatchEx* PutNewObject(IDispatchEx* object, DISPID id, bool& stored)
{
    auto* created = new IDispatchExImpl();
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = created;
    stored = Put(object, id, v, DISPATCH_PROPERTYPUTREF);
    // The object starts with one reference and the put adds the member's own, so this leaves the
    // member as sole owner. If the put failed, the object is destroyed here and null is returned.
    created->Release();
    return stored ? created : nullptr;
}

} // namespace

bool GetMember(const std::u16string& name, IDispatchEx* object, VARIANT* out, DWORD flags)
{
    const DISPID id = Lookup(name, object, flags);
    if (id == DISPID_UNKNOWN) return false;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return SUCCEEDED(object->InvokeEx(id, kLocale, DISPATCH_PROPERTYGET, &none, out, nullptr, nullptr));
}

// Adds the member when it is missing, unlike SetStringMember, which creates one only if the
// caller's flags ask for it.
bool SetMember(const std::u16string& name, IDispatchEx* object, const VARIANT& value, DWORD flags)
{
    const DISPID id = Lookup(name, object, flags | fdexNameEnsure);
    if (id == DISPID_UNKNOWN) return false;
    return Put(object, id, value, value.vt == VT_DISPATCH ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT);
}

bool SetStringMember(const std::u16string& name, IDispatchEx* object, const std::u16string& text, DWORD flags)
{
    const DISPID id = Lookup(name, object, flags);
    if (id == DISPID_UNKNOWN) return false;
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    const bool ok = Put(object, id, v, DISPATCH_PROPERTYPUT);
    SysFreeString(v.bstrVal);
    return ok;
}

// `text` keeps its old content when the member cannot be read, so callers can preset a default.
bool GetStringMember(const std::u16string& name, IDispatchEx* object, DWORD flags, std::u16string& text)
{
    VARIANT v;
    VariantInit(&v);
    if (!GetMember(name, object, &v, flags)) return false;
    text = StringFromVariant(v, text.c_str());
    VariantClear(&v);
    return true;
}

bool GetIntMember(const std::u16string& name, IDispatchEx* object, DWORD flags, long& value)
{
    VARIANT v;
    VariantInit(&v);
    if (!GetMember(name, object, &v, flags)) return false;
    value = VariantToInt(v, value);
    VariantClear(&v);
    return true;
}

// Returns the object in a member, making one where the member is empty or holds a literal. An
// object without IDispatchEx gives null and is left in place.
IDispatchEx* GetObjectMember(const std::u16string& name, IDispatchEx* object, DWORD flags,
                             const std::u16string& pathText, COutputEdit* output)
{
    const DISPID id = Lookup(name, object, flags);
    if (id == DISPID_UNKNOWN) return nullptr;
    VARIANT v;
    VariantInit(&v);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (FAILED(object->InvokeEx(id, kLocale, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr))) return nullptr;
    IDispatchEx* result = nullptr;
    bool stored = false;
    if (v.vt == VT_DISPATCH) {
        if (v.pdispVal && SUCCEEDED(v.pdispVal->QueryInterface(IID_IDispatchEx, reinterpret_cast<void**>(&result))) &&
            result)
            result->Release(); // the member still holds it
    } else if (v.vt == VT_EMPTY) {
        result = PutNewObject(object, id, stored);
    } else {
        const std::u16string text = StringFromVariant(v, u"");
        // A starts-with test on the whole path: under "__attributes" a literal is replaced without
        // a warning.
        if (pathText.rfind(u"__attributes", 0) != 0) {
            WriteOutput((u"Warning: " + name + u" in " + pathText + u" is already defined with a literal value of " +
                         text + u". It is being set to a new Object.\n")
                            .c_str(),
                        -1, output, 1);
            WriteOutput(u"\tThe current value will be saved in __constructor.\n", -1, output, 1);
        }
        result = PutNewObject(object, id, stored);
        // Keeps the replaced literal as text inside the new object. If "a" holds "x" and the path
        // is "a.b", "a" becomes an object whose __constructor is "x".
        if (stored) SetStringMember(u"__constructor", result, text, 3);
    }
    VariantClear(&v);
    return result;
}

// Resolves all but the last segment and leaves that one to the caller. For "a.b.c" it returns the
// object in "b" and sets `last` to "c"; a path without a dot returns `start` itself.
IDispatchEx* WalkMemberPath(const std::u16string& path, IDispatchEx* start, DWORD flags, COutputEdit* output,
                            std::u16string& last)
{
    IDispatchEx* holder = start;
    size_t from = 0;
    for (;;) {
        const size_t dot = path.find(u'.', from);
        if (dot == std::u16string::npos) {
            last = path.substr(from);
            return holder;
        }
        // After a failed step the holder stays null, but the loop goes on so that `last` is still
        // set.
        if (holder) holder = GetObjectMember(path.substr(from, dot - from), holder, flags, path, output);
        from = dot + 1;
    }
}
