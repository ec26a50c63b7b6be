/*
 * Gives a toolbar edit field its script members and passes its text to a script. The script path
 * and function name are only stored by the setters; RunTextHandler reads them at each call, so a
 * change takes effect with the next one.
 */
#include "scriptobjects/ui/CXToolBarEditButton.h"

#include "app/shared/ScriptParams.h"
#include "scriptobjects/ui/CToolBarEdit.h"

IMPLEMENT_DYNAMIC(CXToolBarEditButton, CXToolBarButton)

BEGIN_DISPATCH_MAP(CXToolBarEditButton, CXToolBarButton)
    DISP_PROPERTY_EX(CXToolBarEditButton, "onTextChangeHandler", GetOnTextChangeHandler, SetOnTextChangeHandler,
                     VT_BSTR)
    DISP_PROPERTY_EX(CXToolBarEditButton, "scriptHandler", GetScriptHandler, SetScriptHandler, VT_BSTR)
END_DISPATCH_MAP()

CXToolBarEditButton::CXToolBarEditButton() : CXToolBarButton(kEdit, u"ToolBarEditButton") { m_width = 150; }

// The window gets a reference to this button, so it must not outlive the button.
CEdit* CXToolBarEditButton::NewEditWindow() { return new CToolBarEdit(*this); }

BSTR CXToolBarEditButton::GetScriptHandler() { return AllocBstr(std::u16string(m_scriptHandler.View())); }

void CXToolBarEditButton::SetScriptHandler(LPCTSTR path) { m_scriptHandler = path ? path : u""; }

BSTR CXToolBarEditButton::GetOnTextChangeHandler() { return AllocBstr(std::u16string(m_onTextChangeHandler.View())); }

void CXToolBarEditButton::SetOnTextChangeHandler(LPCTSTR function) { m_onTextChangeHandler = function ? function : u""; }

void CXToolBarEditButton::RunTextHandler()
{
    // A missing script, function or window makes this a silent no-op.
    if (m_scriptHandler.IsEmpty() || m_onTextChangeHandler.IsEmpty() || !HasWindow()) return;
    // The object is held while its script runs: the script may drop it.
    ExternalAddRef();
    CallWithWindowText(m_scriptHandler, m_onTextChangeHandler);
    // Must stay the last statement: it may delete the object if the script dropped the other
    // references.
    ExternalRelease();
}
