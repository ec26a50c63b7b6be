#include "scripting/CXApplication.h"

#include "app/shared/CXPoint.h"
#include "app/shared/ScriptParams.h"
#include "mainframe/CNoteWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxdisp.h"

IMPLEMENT_DYNAMIC(CXApplication, CCmdTarget)

BEGIN_DISPATCH_MAP(CXApplication, CCmdTarget)
    DISP_PROPERTY_EX(CXApplication, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXApplication, "showNoteWindow", ShowNoteWindow, VT_VARIANT,
                  VTS_BSTR VTS_VARIANT VTS_VARIANT VTS_VARIANT)
END_DISPATCH_MAP()

CXApplication::CXApplication() { EnableAutomation(); }

BSTR CXApplication::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Application");
}

VARIANT CXApplication::ShowNoteWindow(LPCTSTR text, const VARIANT& position, const VARIANT&, const VARIANT&)
{
    VARIANT none;
    VariantInit(&none);
    // The note belongs to the main window's thread; elsewhere, or before
    // the main window exists, nothing is shown.
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->m_hWnd) return none;
    if (const CXPoint* point = CXPoint::FromVariant(position))
        CNoteWnd::Show(text ? CString(text) : CString(), POINT{point->m_x, point->m_y});
    return none;
}
