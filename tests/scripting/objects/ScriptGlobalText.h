// A script global as the scripts would print it, or "<none>" when it is not
// set: what the tests of members run from workers read their answers by.
#pragma once

#include "platform/base/utf.h"
#include "platform/com/oleauto.h"
#include "scripting/objects/ScriptGlobals.h"

#include <string>

inline std::string ScriptGlobalText(const std::u16string& name)
{
    VARIANT v;
    VariantInit(&v);
    std::string text = "<none>";
    if (GetScriptGlobal(name, v) && SUCCEEDED(VariantChangeType(&v, &v, 0, VT_BSTR)))
        text = vesk::Utf16ToUtf8(v.bstrVal ? v.bstrVal : u"");
    VariantClear(&v);
    return text;
}
