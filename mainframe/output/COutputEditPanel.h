// The output editor as it sits in a panel rather than in a frame of its
// own: it shows no line numbers, takes all keys, offers neither the file commands nor the Output
// commands, and is left out of the program's list of editor views so that operations over all editors skip it.
#pragma once

#include "mainframe/output/COutputEdit.h"

class CCmdUI;

class COutputEditPanel : public COutputEdit {
    DECLARE_DYNCREATE(COutputEditPanel)
public:
    COutputEditPanel();
    ~COutputEditPanel() override;

    // The text starts 10 pixels from the left, without the line-number
    // column, whatever the documents show.
    static constexpr int kLeftMargin = 10;
    bool UpdateMarginWidth() override;
    // A printed page as an editor's, without the line-number column; a
    // printed selection does not decide alone when printing ends.
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    // A printed page has no line numbers either, whatever the documents show.
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    // Whether "MAPI32.DLL" is on the search path (looked up once a run).
    static bool MailAvailable();
    // The scroll bars anew from the view's place; `force` sets them even
    // when nothing changed.
    virtual void UpdateScrollBars(BOOL force);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnPaint();
    // A panel's text is not a file of its own: it is neither closed nor
    // saved from here, and the Output commands belong to editor windows.
    afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEnabled(CCmdUI* pCmdUI);
    afx_msg void OnUpdateSendMail(CCmdUI* pCmdUI);
    // The margin cursor left of the text, the I-beam over it, the arrow
    // outside the client area.
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    // The panel editor with the focus (or the last one clicked) is the
    // program's focused panel view: it is offered the commands the active
    // document leaves, never before it.
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

// The most recently made panel editor, null once any of them goes.
extern COutputEditPanel* g_pOutputEditPanel;
