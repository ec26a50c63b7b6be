#include "platform/script/ScriptEngines.h"

HRESULT CreateJScriptEngine(IActiveScript** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    return E_NOTIMPL;
}
