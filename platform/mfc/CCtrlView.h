// CCtrlView: a view that is a control of a given window class (an edit, a
// list, a tree...), painted by the control itself.
#pragma once

#include "platform/mfc/CView.h"

class CCtrlView : public CView {
    DECLARE_DYNCREATE(CCtrlView)
public:
    CCtrlView(LPCTSTR lpszClass = u"", DWORD dwStyle = 0);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnDraw(CDC*) override {}

    CString m_strClass;
    DWORD m_dwDefaultStyle;

protected:
    afx_msg void OnPaint() { Default(); }  // the control paints itself
    DECLARE_MESSAGE_MAP()
};
