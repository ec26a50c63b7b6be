// The status bar of the program's frames: it draws its owner-drawn panes
// itself (in the pane's colour and font; a disabled pane in the grey-text
// colour, so that indicators such as OVR or READ stay readable while off) and turns a left click into the
// main window's line-end menu request.
#pragma once

#include "framework/statusbar/COXStatusBar.h"

// Pane style bit: the pane's value cannot be changed from the bar (the
// line-end pane of a document whose line ends are fixed).
constexpr UINT SBPS_EMPHASIS = 0x40000000;

class CEditorStatusBar : public COXStatusBar {
    DECLARE_DYNAMIC(CEditorStatusBar)
public:
    CEditorStatusBar() = default;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    afx_msg void OnSysColorChange();
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};
