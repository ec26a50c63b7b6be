// An owner-drawn list box in the editor's colour scheme. Enter goes to the
// parent as kEnterMessage (wParam 0, lParam 13) instead of the dialog.
#pragma once

#include "platform/mfc/CListBox.h"

class CZvListBox : public CListBox {
    DECLARE_DYNAMIC(CZvListBox)
public:
    // Posted to the parent for Enter. The main window gives the same number
    // another meaning: it is for the list's own parent only.
    static constexpr UINT kEnterMessage = 35360;

    CZvListBox();
    ~CZvListBox() override;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The brush all list boxes answer colour requests with, of the current
    // "background window" colour: made anew when that colour has changed.
    static HBRUSH SharedBrush();

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg void OnSysColorChange();
    DECLARE_MESSAGE_MAP()
};
