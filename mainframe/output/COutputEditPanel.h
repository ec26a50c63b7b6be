// The output editor as it sits in a panel rather than in a frame of its
// own: it takes all keys, offers neither the file commands nor the Output
// commands, and is left out of the program's list of editor views so that operations over all editors skip it.
#pragma once

#include "mainframe/output/COutputEdit.h"

class CCmdUI;

class COutputEditPanel : public COutputEdit {
    DECLARE_DYNCREATE(COutputEditPanel)
public:
    COutputEditPanel();
    ~COutputEditPanel() override;

    // The scroll bars anew from the view's place; `force` sets them even
    // when nothing changed.
    virtual void UpdateScrollBars(BOOL force);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg UINT OnGetDlgCode();
    // A panel's text is not a file of its own: it is neither closed nor
    // saved from here, and the Output commands belong to editor windows.
    afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};

// The most recently made panel editor, null once any of them goes.
extern COutputEditPanel* g_pOutputEditPanel;
