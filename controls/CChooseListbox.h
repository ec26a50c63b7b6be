// A list box that asks its dialog for the dialog's default action: a double
// click or the Edit/Copy command posts UM_LIST_DEFAULT_ACTION to the window
// it is told to notify.
#pragma once

#include "controls/CKeyListCtrl.h"
#include "platform/mfc/CListBox.h"

class CChooseListbox : public CListBox {
    DECLARE_DYNAMIC(CChooseListbox)
public:
    CChooseListbox() = default;

    // Null: nothing is posted.
    void SetNotifyWindow(CWnd* window) { m_notify = window; }
    CWnd* GetNotifyWindow() const { return m_notify; }

protected:
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnEditCopy();
    DECLARE_MESSAGE_MAP()

private:
    void PostDefaultAction();

    CWnd* m_notify = nullptr;
};
