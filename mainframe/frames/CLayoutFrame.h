// The child frame of the browser and web-edit views: an MDI child that
// holds one view and nothing else (no rulers, no tabbed panes). It keeps the
// text of its window tab, follows the shared child show state and runs its
// document type's activation script when it is activated or deactivated.
#pragma once

#include "framework/docking/COXMDIChildWndSizeDock.h"

class CLayoutFrame : public COXMDIChildWndSizeDock {
    DECLARE_DYNCREATE(CLayoutFrame)
public:
    CLayoutFrame() = default;
    ~CLayoutFrame() override;

    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    void ActivateFrame(int nCmdShow = -1) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;

    // The text of the frame's window tab; an untitled document takes
    // `given` up to its first "?".
    const CString& BuildTabCaption(LPCTSTR given);
    const CString& TabCaption() const { return m_strTabCaption; }
    // Sets the window text when it differs, rebuilds the tab caption and
    // passes it to the main window's window tabs.
    void SetFrameTitle(LPCTSTR text);

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg LRESULT OnGetTabText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTitleChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRefreshMenu(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CString m_strTabCaption;
};

// Makes CLayoutFrame known to the document templates; the program's start calls it.
void RegisterLayoutFrameClass();
