#include "scripting/CXHost.h"

#include "app/shared/ScriptParams.h"
#include "platform/mfc/afxdisp.h"
#include "scripting/CXParseScript.h"
#include "scripting/CXScript.h"

IMPLEMENT_DYNAMIC(CXHost, CCmdTarget)

BEGIN_DISPATCH_MAP(CXHost, CCmdTarget)
    DISP_PROPERTY_EX(CXHost, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXHost, "getParameter", GetParameter, VT_BSTR, VTS_BSTR)
    DISP_FUNCTION(CXHost, "getData", GetData, VT_BSTR, VTS_BSTR)
    DISP_FUNCTION(CXHost, "newEditor", NewEditor, VT_VARIANT, VTS_BSTR VTS_BOOL)
    DISP_FUNCTION(CXHost, "saveAll", SaveAll, VT_BOOL, VTS_BOOL)
END_DISPATCH_MAP()

namespace {

BSTR Lookup(CXScript* script, LPCTSTR name, bool data)
{
    const CXParseScript* parser = script ? script->Parser() : nullptr;
    if (!parser || !name)
        return AllocBstr(u"");
    const auto& map = data ? parser->Data : parser->Params;
    auto it = map.find(name);
    return AllocBstr(it == map.end() ? std::u16string() : it->second);
}

} // namespace

CXHost::CXHost(CXScript* script) : m_pScript(script) { EnableAutomation(); }

BSTR CXHost::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Host");
}

BSTR CXHost::GetParameter(LPCTSTR name) { return Lookup(m_pScript, name, false); }

BSTR CXHost::GetData(LPCTSTR name) { return Lookup(m_pScript, name, true); }
