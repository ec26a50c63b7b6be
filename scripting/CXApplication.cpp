#include "scripting/CXApplication.h"

#include "app/shared/ScriptParams.h"
#include "platform/mfc/afxdisp.h"

IMPLEMENT_DYNAMIC(CXApplication, CCmdTarget)

BEGIN_DISPATCH_MAP(CXApplication, CCmdTarget)
    DISP_PROPERTY_EX(CXApplication, "type", GetType, SetNotSupported, VT_BSTR)
END_DISPATCH_MAP()

CXApplication::CXApplication() { EnableAutomation(); }

BSTR CXApplication::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Application");
}
