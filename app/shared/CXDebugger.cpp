/*
 * Keeps script paths by handler property name and publishes one such object through the named
 * script objects, where FindNamed looks it up again.
 */
#include "app/shared/CXDebugger.h"

#include "app/shared/NamedScriptObjects.h"
#include "app/shared/ScriptParams.h"

IMPLEMENT_DYNAMIC(CXDebugger, CCmdTarget)

namespace {
constexpr char16_t kDebuggerName[] = u"Debugger";
}

CXDebugger::CXDebugger() { EnableAutomation(); }

CString CXDebugger::GetHandler(LPCTSTR property) const
{
    // Uses find, since operator[] would add an empty entry for an unknown property.
    auto it = m_handlers.find(CString(property));
    return it == m_handlers.end() ? CString() : it->second;
}

void CXDebugger::SetHandler(LPCTSTR property, const CString& path) { m_handlers[CString(property)] = path; }

CXDebugger* CXDebugger::FindNamed()
{
    VARIANT value;
    if (!GetNamedScriptObject(kDebuggerName, value)) return nullptr;
    CXDebugger* debugger = static_cast<CXDebugger*>(VariantToObject(value, RUNTIME_CLASS(CXDebugger)));
    // The table still holds its reference, which keeps the object.
    VariantClear(&value);
    return debugger;
}

void CXDebugger::SetNamed(CXDebugger* debugger)
{
    if (!debugger) {
        SetNamedScriptObject(kDebuggerName, nullptr);
        return;
    }
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_DISPATCH;
    // No reference is added for `value`, so it is not cleared after the table has taken its own.
    value.pdispVal = debugger->GetIDispatch(FALSE);
    SetNamedScriptObject(kDebuggerName, &value);
}
