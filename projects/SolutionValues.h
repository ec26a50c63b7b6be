// Small VARIANT helpers the build, the solution document and the Solution
// object share.
#pragma once

#include "app/shared/ScriptParams.h"
#include "scriptobjects/data/CXProperty.h"

#include "platform/base/CString.h"
#include "platform/com/oleauto.h"

namespace solution_values {

inline VARIANT Empty()
{
    VARIANT out;
    VariantInit(&out);
    return out;
}

// A dispatch VARIANT of the object; with addRef a reference of its own.
inline VARIANT Dispatch(CCmdTarget* object, BOOL addRef = FALSE)
{
    VARIANT out = Empty();
    out.vt = VT_DISPATCH;
    out.pdispVal = object->GetIDispatch(addRef);
    return out;
}

// The value converted to text; empty when it has no text form.
inline CString Text(const VARIANT& value)
{
    VARIANT text = Empty();
    CString out;
    if (SUCCEEDED(VariantChangeType(&text, &value, 0, VT_BSTR)) && text.bstrVal) out = text.bstrVal;
    VariantClear(&text);
    return out;
}

// The property object a stored value holds (no reference added), or null.
inline CXProperty* PropertyIn(const VARIANT* value)
{
    if (!value || value->vt != VT_DISPATCH || !value->pdispVal) return nullptr;
    return dynamic_cast<CXProperty*>(VariantToObject(*value, RUNTIME_CLASS(CXProperty)));
}

} // namespace solution_values
