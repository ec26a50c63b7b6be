// A plain window a popup editor can stand in for when a page subclasses a
// window of its own: it keeps its own super window procedure, draws nothing
// and has no context menu.
#pragma once

#include "platform/mfc/CWnd.h"

class CDC;

class CPopupEditorView : public CWnd {
    DECLARE_DYNCREATE(CPopupEditorView)
public:
    WNDPROC* GetSuperWndProcAddr() override { return &m_pfnSuperWndProc; }
    virtual void OnDraw(CDC*) {}

protected:
    CPopupEditorView() = default;
    afx_msg void OnContextMenu(CWnd*, CPoint) {}
    DECLARE_MESSAGE_MAP()

private:
    WNDPROC m_pfnSuperWndProc = nullptr;
};
