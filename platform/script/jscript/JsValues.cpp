// Script values to and from VARIANTs, and dispatch failures as script errors.
#include "platform/com/ComPtr.h"
#include "platform/com/comutil.h"
#include "platform/script/jscript/JsRuntime.h"

#include <js/Array.h>
#include <js/Date.h>
#include <js/PropertyAndElement.h>
#include <js/Symbol.h>
#include <js/Wrapper.h>

#include <cmath>
#include <ctime>

namespace vesk::jscript {

bool DateToJs(JSContext* cx, DATE date, JS::MutableHandleValue out)
{
    SYSTEMTIME st{};
    if (!VariantTimeToSystemTime(date, &st)) return ThrowScriptError(cx, JSERR_TYPE_MISMATCH, u"Invalid date");
    // Automation dates are local time, as script dates built from parts are.
    JSObject* obj = JS::NewDateObject(cx, st.wYear, st.wMonth - 1, st.wDay, st.wHour, st.wMinute, st.wSecond);
    if (!obj) return false;
    out.setObject(*obj);
    return true;
}

bool JsDateToVariant(JSContext* cx, JS::HandleObject obj, DATE* out)
{
    double ms = 0;
    if (!js::DateGetMsecSinceEpoch(cx, obj, &ms)) return false;
    if (!std::isfinite(ms)) return ThrowScriptError(cx, JSERR_TYPE_MISMATCH, u"Invalid date");
    const time_t secs = static_cast<time_t>(std::floor(ms / 1000.0));
    tm local{};
    if (!localtime_r(&secs, &local)) return ThrowScriptError(cx, JSERR_TYPE_MISMATCH, u"Invalid date");
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(local.tm_year + 1900);
    st.wMonth = static_cast<WORD>(local.tm_mon + 1);
    st.wDay = static_cast<WORD>(local.tm_mday);
    st.wHour = static_cast<WORD>(local.tm_hour);
    st.wMinute = static_cast<WORD>(local.tm_min);
    st.wSecond = static_cast<WORD>(local.tm_sec);
    double value = 0;
    if (!SystemTimeToVariantTime(&st, &value)) return ThrowScriptError(cx, JSERR_TYPE_MISMATCH, u"Invalid date");
    *out = value;
    return true;
}

bool VariantToJs(JSContext* cx, const VARIANT& in, JS::MutableHandleValue out)
{
    if (in.vt & VT_BYREF) {
        CComVariant plain;
        if (FAILED(VariantCopyInd(&plain, &in))) return ThrowScriptError(cx, JSERR_TYPE_MISMATCH, u"Type mismatch");
        return VariantToJs(cx, plain, out);
    }
    if (in.vt & VT_ARRAY) {
        JSObject* arr = nullptr;
        // A SAFEARRAY reaches the script as a VBArray of its own copy.
        SAFEARRAY* copy = nullptr;
        if (!in.parray || FAILED(SafeArrayCopy(in.parray, &copy)))
            return ThrowScriptError(cx, JSERR_TYPE_MISMATCH, u"Type mismatch");
        arr = NewVBArray(cx, copy);
        if (!arr) return false;
        out.setObject(*arr);
        return true;
    }
    switch (in.vt) {
    case VT_EMPTY: out.setUndefined(); return true;
    case VT_NULL: out.setNull(); return true;
    case VT_I1: out.setInt32(in.cVal); return true;
    case VT_UI1: out.setInt32(in.bVal); return true;
    case VT_I2: out.setInt32(in.iVal); return true;
    case VT_UI2: out.setInt32(in.uiVal); return true;
    case VT_I4: out.setInt32(in.lVal); return true;
    case VT_INT: out.setInt32(in.intVal); return true;
    case VT_UI4: out.setNumber(static_cast<double>(in.ulVal)); return true;
    case VT_UINT: out.setNumber(static_cast<double>(in.uintVal)); return true;
    case VT_I8: out.setNumber(static_cast<double>(in.llVal)); return true;
    case VT_UI8: out.setNumber(static_cast<double>(in.ullVal)); return true;
    case VT_R4: out.setNumber(static_cast<double>(in.fltVal)); return true;
    case VT_R8: out.setNumber(in.dblVal); return true;
    case VT_CY: out.setNumber(static_cast<double>(in.cyVal.int64) / 10000.0); return true;
    case VT_DECIMAL: {
        double d = 0;
        VarR8FromDec(&in.decVal, &d);
        out.setNumber(d);
        return true;
    }
    case VT_BOOL: out.setBoolean(in.boolVal != VARIANT_FALSE); return true;
    case VT_ERROR:
        // A missing optional argument reads as undefined, other codes as numbers.
        if (in.scode == DISP_E_PARAMNOTFOUND)
            out.setUndefined();
        else
            out.setNumber(static_cast<double>(in.scode));
        return true;
    case VT_DATE: return DateToJs(cx, in.date, out);
    case VT_BSTR: {
        JSString* s = NewJsString(cx, vesk::com::BstrView(in.bstrVal));
        if (!s) return false;
        out.setString(s);
        return true;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        if (!in.punkVal) {
            out.setNull();
            return true;
        }
        CComPtr<IDispatch> disp;
        if (in.vt == VT_DISPATCH) {
            disp = in.pdispVal;
        } else if (FAILED(in.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp))) || !disp) {
            return ThrowScriptError(cx, JSERR_TYPE_MISMATCH, u"Type mismatch");
        }
        // One of our own script objects comes back as itself.
        if (JSObject* own = ScriptObjectOfDispatch(disp)) {
            out.setObject(*own);
            return JS_WrapValue(cx, out);
        }
        JSObject* proxy = NewDispatchProxy(cx, disp);
        if (!proxy) return false;
        out.setObject(*proxy);
        return true;
    }
    default:
        return ThrowScriptError(cx, JSERR_TYPE_MISMATCH, u"Type mismatch");
    }
}

bool JsToVariant(JSContext* cx, JS::HandleValue v, VARIANT* out)
{
    VariantInit(out);
    if (v.isUndefined()) return true;
    if (v.isNull()) {
        out->vt = VT_NULL;
        return true;
    }
    if (v.isBoolean()) {
        out->vt = VT_BOOL;
        out->boolVal = v.toBoolean() ? VARIANT_TRUE : VARIANT_FALSE;
        return true;
    }
    if (v.isInt32()) {
        out->vt = VT_I4;
        out->lVal = v.toInt32();
        return true;
    }
    if (v.isDouble()) {
        // Whole numbers within range travel as VT_I4, as JScript hands them out.
        const double d = v.toDouble();
        if (d == std::trunc(d) && d >= -2147483648.0 && d <= 2147483647.0 && !(d == 0 && std::signbit(d))) {
            out->vt = VT_I4;
            out->lVal = static_cast<LONG>(d);
        } else {
            out->vt = VT_R8;
            out->dblVal = d;
        }
        return true;
    }
    if (v.isString()) {
        out->bstrVal = vesk::com::AllocBstr(JsToText(cx, v.toString()));
        if (!out->bstrVal) return ThrowScriptError(cx, E_OUTOFMEMORY, u"Out of memory");
        out->vt = VT_BSTR;
        return true;
    }
    if (v.isObject()) {
        JS::RootedObject obj(cx, &v.toObject());
        if (IDispatch* disp = DispatchOfProxy(obj)) {
            disp->AddRef();
            out->vt = VT_DISPATCH;
            out->pdispVal = disp;
            return true;
        }
        bool isDate = false;
        if (!JS::ObjectIsDate(cx, obj, &isDate)) return false;
        if (isDate) {
            if (!JsDateToVariant(cx, obj, &out->date)) return false;
            out->vt = VT_DATE;
            return true;
        }
        if (SAFEARRAY* sa = SafeArrayOfVBArray(cx, obj)) {
            VARTYPE vt = VT_VARIANT;
            SafeArrayGetVartype(sa, &vt);
            SAFEARRAY* copy = nullptr;
            if (FAILED(SafeArrayCopy(sa, &copy))) return ThrowScriptError(cx, E_OUTOFMEMORY, u"Out of memory");
            out->vt = VT_ARRAY | vt;
            out->parray = copy;
            return true;
        }
        IDispatch* disp = nullptr;
        const HRESULT hr = NewScriptObjectDispatch(cx, obj, &disp);
        if (FAILED(hr)) return ThrowScriptError(cx, hr, u"Out of memory");
        out->vt = VT_DISPATCH;
        out->pdispVal = disp;
        return true;
    }
    // Symbols and BigInts have no automation form.
    return ThrowScriptError(cx, JSERR_TYPE_MISMATCH, u"Type mismatch");
}

bool JsToSafeArray(JSContext* cx, JS::HandleValue v, VARIANT* out)
{
    VariantInit(out);
    if (!v.isObject()) return JsToVariant(cx, v, out);
    JS::RootedObject obj(cx, &v.toObject());
    if (SafeArrayOfVBArray(cx, obj)) return JsToVariant(cx, v, out);
    uint32_t length = 0;
    if (!JS::GetArrayLength(cx, obj, &length)) return false;
    SAFEARRAY* sa = SafeArrayCreateVector(VT_VARIANT, 0, length);
    if (!sa) return ThrowScriptError(cx, E_OUTOFMEMORY, u"Out of memory");
    for (uint32_t i = 0; i < length; ++i) {
        JS::RootedValue item(cx);
        CComVariant value;
        if (!JS_GetElement(cx, obj, i, &item) || !JsToVariant(cx, item, &value)) {
            SafeArrayDestroy(sa);
            return false;
        }
        LONG index = static_cast<LONG>(i);
        SafeArrayPutElement(sa, &index, &value);
    }
    out->vt = VT_ARRAY | VT_VARIANT;
    out->parray = sa;
    return true;
}

bool ThrowScriptError(JSContext* cx, HRESULT code, std::u16string_view message)
{
    return ThrowAutomationError(cx, code, message, 0, {});
}

bool ThrowAutomationError(JSContext* cx, HRESULT code, std::u16string_view message, WORD wCode,
                          std::u16string_view source)
{
    JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
    JS::RootedValue ctor(cx);
    if (!global || !JS_GetProperty(cx, global, "Error", &ctor)) return false;
    JS::RootedString msg(cx, NewJsString(cx, message));
    if (!msg) return false;
    JS::RootedValueArray<1> args(cx);
    args[0].setString(msg);
    JS::RootedObject error(cx);
    if (!JS::Construct(cx, ctor, JS::HandleValueArray(args), &error)) return false;
    JS::RootedValue number(cx, JS::NumberValue(static_cast<double>(static_cast<int32_t>(code))));
    JS::RootedValue text(cx, JS::StringValue(msg));
    if (!JS_DefineProperty(cx, error, "number", number, JSPROP_ENUMERATE) ||
        !JS_DefineProperty(cx, error, "description", text, JSPROP_ENUMERATE))
        return false;
    if (wCode || !source.empty()) {
        // Kept out of sight of the script (a symbol of our own, not enumerable).
        JsThread* t = JsThread::CurrentIfAny();
        JS::Symbol* sym = t ? t->ExceptionSymbol() : nullptr;
        JS::RootedObject info(cx, JS_NewPlainObject(cx));
        JS::RootedString src(cx, NewJsString(cx, source));
        if (!sym || !info || !src) return false;
        JS::RootedValue codeValue(cx, JS::Int32Value(wCode));
        JS::RootedValue srcValue(cx, JS::StringValue(src));
        JS::RootedId key(cx, JS::PropertyKey::Symbol(sym));
        if (!JS_DefineProperty(cx, info, "code", codeValue, 0) || !JS_DefineProperty(cx, info, "source", srcValue, 0) ||
            !JS_DefinePropertyById(cx, error, key, info, 0))
            return false;
    }
    JS::RootedValue ev(cx, JS::ObjectValue(*error));
    JS_SetPendingException(cx, ev);
    return false;
}

bool AutomationErrorInfo(JSContext* cx, JS::HandleObject error, WORD* wCode, std::u16string* source)
{
    JsThread* t = JsThread::CurrentIfAny();
    JS::Symbol* sym = t ? t->ExceptionSymbol() : nullptr;
    if (!sym) return false;
    JS::RootedId key(cx, JS::PropertyKey::Symbol(sym));
    JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(cx);
    if (!JS_GetOwnPropertyDescriptorById(cx, error, key, &desc) || desc.isNothing() || !desc->hasValue() ||
        !desc->value().isObject())
        return false;
    JS::RootedObject info(cx, &desc->value().toObject());
    JS::RootedValue code(cx), src(cx);
    if (!JS_GetProperty(cx, info, "code", &code) || !JS_GetProperty(cx, info, "source", &src)) return false;
    *wCode = code.isInt32() ? static_cast<WORD>(code.toInt32()) : 0;
    *source = src.isString() ? JsToText(cx, src.toString()) : std::u16string();
    return true;
}

bool ThrowDispatchError(JSContext* cx, HRESULT hr, EXCEPINFO* excep, std::u16string_view member)
{
    if (JsThread* t = JsThread::CurrentIfAny(); t && t->Interrupted()) {
        // Stopping the script: nothing may catch this.
        if (excep) ExcepInfoClear(excep);
        return false;
    }
    if (hr == DISP_E_EXCEPTION && excep) {
        ExcepInfoFill(excep);
        const HRESULT code = ExcepInfoResult(*excep);
        std::u16string text(vesk::com::BstrView(excep->bstrDescription));
        const std::u16string source(vesk::com::BstrView(excep->bstrSource));
        if (text.empty()) text = source;
        const WORD wCode = excep->wCode;
        ExcepInfoClear(excep);
        return ThrowAutomationError(cx, code, text, wCode, source);
    }
    if (excep) ExcepInfoClear(excep);
    switch (hr) {
    case DISP_E_MEMBERNOTFOUND:
    case DISP_E_UNKNOWNNAME:
        return ThrowScriptError(cx, JSERR_OBJECT_NOT_SUPPORT_PROPERTY, u"Object doesn't support this property or method");
    case DISP_E_BADPARAMCOUNT:
        return ThrowScriptError(cx, JSERR_WRONG_ARG_COUNT, u"Wrong number of arguments or invalid property assignment");
    case DISP_E_TYPEMISMATCH: return ThrowScriptError(cx, JSERR_TYPE_MISMATCH, u"Type mismatch");
    case DISP_E_BADINDEX: return ThrowScriptError(cx, JSERR_SUBSCRIPT_RANGE, u"Subscript out of range");
    case DISP_E_PARAMNOTOPTIONAL: return ThrowScriptError(cx, (HRESULT)0x800A01C1L, u"Argument not optional");
    case DISP_E_OVERFLOW: return ThrowScriptError(cx, (HRESULT)0x800A0006L, u"Overflow");
    default: break;
    }
    char buf[64];
    snprintf(buf, sizeof buf, "Automation error 0x%08X", static_cast<unsigned>(hr));
    std::u16string text(buf, buf + strlen(buf));
    if (!member.empty()) text += u" in " + std::u16string(member);
    return ThrowScriptError(cx, hr, text);
}

}  // namespace vesk::jscript
