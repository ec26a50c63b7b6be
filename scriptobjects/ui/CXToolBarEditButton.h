// An edit field on a script toolbar. Its window paints in the editor's
// colours and font; typing calls the function `onTextChangeHandler` of the
// script `scriptHandler` with the field's text.
#pragma once

#include "scriptobjects/ui/CXToolBarButton.h"

class CEdit;

class CXToolBarEditButton : public CXToolBarButton {
    DECLARE_DYNAMIC(CXToolBarEditButton)
public:
    CXToolBarEditButton();

    // A window for the button, not yet created; the button takes it over
    // once made (AttachWindow).
    CEdit* NewEditWindow();
    // The text handler with the window's text, when both names are set.
    void RunTextHandler();

    // Script members.
    BSTR GetScriptHandler();
    void SetScriptHandler(LPCTSTR path);
    BSTR GetOnTextChangeHandler();
    void SetOnTextChangeHandler(LPCTSTR function);
    DECLARE_DISPATCH_MAP()

private:
    CString m_scriptHandler;
    CString m_onTextChangeHandler;
};
