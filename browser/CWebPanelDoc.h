// The document of a page shown as a tab of the project panel: its path is
// the tab's folder. It holds no file of the user's, so it has nothing to
// save, is never marked modified and does not look for outside changes.
#pragma once

#include "browser/webedit/CWebDoc.h"

class CWebPanelDoc : public CWebDoc {
    DECLARE_DYNCREATE(CWebPanelDoc)
public:
    CWebPanelDoc() = default;

    int CheckOutsideChange(BOOL) override { return 0; }
    BOOL Save(BOOL, BOOL) override { return TRUE; }
    void SetModifiedFlag(BOOL) override {}
    void OnIdle() override {}
};
