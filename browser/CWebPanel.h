// A page shown as a tab of the project panel: a web-edit view on a
// CWebPanelDoc, a child of the panel's tab area. The page talks to the
// program as every page in a web-edit view does. The panel keeps the window
// among its tabs; a panel page that goes takes itself out of the panel's
// table first, so that the panel does not destroy it again.
#pragma once

#include "browser/webedit/CWebEdit.h"

class CWebPanel : public CWebEdit {
    DECLARE_DYNCREATE(CWebPanel)
public:
    // The window id of the panel pages.
    static constexpr UINT kWindowId = 9999;

    CWebPanel() = default;

    // Makes a hidden panel page in `container` on a new document named
    // `path` and navigates it to `page`; null when the window could not be
    // made.
    static CWebPanel* Make(CWnd* container, LPCTSTR path, LPCTSTR page);

    void OnDraw(CDC*) override {}

protected:
    ~CWebPanel() override;
    afx_msg void OnDestroy();
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    DECLARE_MESSAGE_MAP()
};
