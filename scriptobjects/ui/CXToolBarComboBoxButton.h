// A drop-down list with an edit field on a script toolbar; its list height
// is the button's drop height. The edit field is the program's combo edit:
// it paints in the editor's colours and, when Enter goes down, calls the
// function `onReturnHandler` of the script `scriptHandler`.
#pragma once

#include "controls/CComboBoxEdit.h"
#include "scriptobjects/ui/CXToolBarButton.h"

class CXToolBarComboBoxButton : public CXToolBarButton {
    DECLARE_DYNAMIC(CXToolBarComboBoxButton)
public:
    CXToolBarComboBoxButton();
    ~CXToolBarComboBoxButton() override;

    CComboBoxEdit& InnerEdit() { return m_edit; }

    // Script members.
    BSTR GetScriptHandler();
    void SetScriptHandler(LPCTSTR path);
    BSTR GetOnReturnHandler();
    void SetOnReturnHandler(LPCTSTR function);
    DECLARE_DISPATCH_MAP()

protected:
    // The combo box's window is there: its edit field becomes the inner edit.
    void OnWindowAttached() override;
    void OnWindowGoing() override;

private:
    CString m_scriptHandler;
    CString m_onReturnHandler;
    CComboBoxEdit m_edit;
};
