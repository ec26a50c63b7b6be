// CTreeView: a view that is a tree view control. GetTreeCtrl hands out the
// control wrapper for the view's own window; notifications come back to the
// view through reflection (ON_NOTIFY_REFLECT in the view's map).
#pragma once

#include "platform/mfc/CCtrlView.h"
#include "platform/mfc/CTreeCtrl.h"

class CTreeView : public CCtrlView {
    DECLARE_DYNCREATE(CTreeView)
public:
    CTreeView();
    ~CTreeView() override;

    CTreeCtrl& GetTreeCtrl() const;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

private:
    mutable CTreeCtrl m_ctrl;  // see CListView
};
