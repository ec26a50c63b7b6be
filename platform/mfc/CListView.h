// CListView: a view that is a list view control. The view's window is the
// control itself; GetListCtrl hands out the control wrapper for it, and the
// control's notifications come back to the view through reflection
// (ON_NOTIFY_REFLECT in the view's map).
#pragma once

#include "platform/mfc/CCtrlView.h"
#include "platform/mfc/CListCtrl.h"

class CListView : public CCtrlView {
    DECLARE_DYNCREATE(CListView)
public:
    CListView();
    ~CListView() override;

    CListCtrl& GetListCtrl() const;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

private:
    // Speaks for this view's window without being registered for it: the
    // view is the window's one permanent object.
    mutable CListCtrl m_ctrl;
};
