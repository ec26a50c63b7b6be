#include "scriptobjects/ui/CXToolBarComboBoxButton.h"

#include "app/shared/ScriptParams.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(CXToolBarComboBoxButton, CXToolBarButton)

BEGIN_DISPATCH_MAP(CXToolBarComboBoxButton, CXToolBarButton)
    DISP_PROPERTY_EX(CXToolBarComboBoxButton, "scriptHandler", GetScriptHandler, SetScriptHandler, VT_BSTR)
    DISP_PROPERTY_EX(CXToolBarComboBoxButton, "onReturnHandler", GetOnReturnHandler, SetOnReturnHandler, VT_BSTR)
END_DISPATCH_MAP()

CXToolBarComboBoxButton::CXToolBarComboBoxButton() : CXToolBarButton(kComboBox, u"ToolBarComboBoxButton")
{
    m_width = 150;
}

CXToolBarComboBoxButton::~CXToolBarComboBoxButton() { OnWindowGoing(); }

BSTR CXToolBarComboBoxButton::GetScriptHandler() { return AllocBstr(std::u16string(m_scriptHandler.View())); }

void CXToolBarComboBoxButton::SetScriptHandler(LPCTSTR path)
{
    m_scriptHandler = path ? path : u"";
    m_edit.m_strScriptPath = m_scriptHandler;
}

BSTR CXToolBarComboBoxButton::GetOnReturnHandler() { return AllocBstr(std::u16string(m_onReturnHandler.View())); }

void CXToolBarComboBoxButton::SetOnReturnHandler(LPCTSTR function)
{
    m_onReturnHandler = function ? function : u"";
    m_edit.m_strFunction = m_onReturnHandler;
}

void CXToolBarComboBoxButton::OnWindowAttached()
{
    CWnd* combo = Window();
    if (!combo || !combo->m_hWnd) return;
    const HWND edit = ::GetWindow(combo->m_hWnd, GW_CHILD);
    if (edit && !m_edit.m_hWnd) m_edit.SubclassWindow(edit);
    m_edit.m_strScriptPath = m_scriptHandler;
    m_edit.m_strFunction = m_onReturnHandler;
}

void CXToolBarComboBoxButton::OnWindowGoing()
{
    if (m_edit.m_hWnd) m_edit.UnsubclassWindow();
}
