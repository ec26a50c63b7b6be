// The window of a script toolbar's edit field: a single-line edit in the
// editor's colours and font. Typing runs the owner's text handler; while it
// has the focus it is the program's Edit command target: Cut, Copy, Paste,
// Delete and Select All (menu or keys) act on it, and the editor's own
// commands are disabled.
#pragma once

#include "platform/mfc/CEdit.h"

class CXToolBarEditButton;

class CToolBarEdit : public CEdit {
    DECLARE_DYNAMIC(CToolBarEdit)
public:
    explicit CToolBarEdit(CXToolBarEditButton& owner);
    ~CToolBarEdit() override;
    CToolBarEdit(const CToolBarEdit&) = delete;
    CToolBarEdit& operator=(const CToolBarEdit&) = delete;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg void OnChange();
    afx_msg void OnFocusIn();
    afx_msg void OnFocusOut();
    DECLARE_MESSAGE_MAP()

private:
    void TakeSchemeLook();

    CXToolBarEditButton& m_owner;
    HBRUSH m_brush = nullptr;
};
