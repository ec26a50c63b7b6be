// The tabbed MDI: subclasses the MDI client window of a frame, owns the tab
// control that lies around it and places both whenever the frame lays
// itself out. While detached the client passes every message on untouched.
#pragma once

#include "framework/tabs/COXTabWorkspace.h"

class CMDIFrameWnd;

class COXTabClientWnd : public CWnd {
    DECLARE_DYNAMIC(COXTabClientWnd)
public:
    COXTabClientWnd();
    ~COXTabClientWnd() override;

    BOOL Attach(CMDIFrameWnd* pFrame, DWORD dwTabStyle = COXTabWorkspace::kDefaultStyle);
    BOOL Detach();
    BOOL IsAttached() const { return m_pFrame != nullptr; }
    // The window of the tab at the index; an index outside the tabs raises
    // the invalid-argument exception.
    CWnd* GetTabWindow(int index) const;
    BOOL LoadState(LPCTSTR lpszProfileName);
    BOOL SaveState(LPCTSTR lpszProfileName);

    void SelectTab(CWnd* pChild) { m_workspace.SelectTab(pChild); }
    void ActivateChild(CWnd* pChild, BOOL bAddNew, BOOL bFreezeRedraw) { m_workspace.ActivateChild(pChild, bAddNew, bFreezeRedraw); }
    void RemoveTab(CWnd* pChild) { m_workspace.RemoveTab(pChild); }
    void MoveTab(int from, int to) { m_workspace.MoveTab(from, to); }
    BOOL IsWindowTabSelected(CWnd* pChild) const { return m_workspace.IsWindowTabSelected(pChild); }
    BOOL UpdateTabTitle(CWnd* pChild, LPCTSTR text);

    void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = 0) override;

    // The tab style as it is kept: only the control's own style bits of a
    // value read from the profile count, so no saved value can hide the tabs
    // or make them anything but a visible child.
    static DWORD SanitizeStyle(DWORD style) { return style & 0xFFFF; }

    COXTabWorkspace m_workspace;
    CMDIFrameWnd* m_pFrame = nullptr;
    BOOL m_bLayoutPending = FALSE;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    void ReleaseClientWindow();
};
