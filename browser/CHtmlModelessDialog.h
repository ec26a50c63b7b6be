// The page view of a tool window (CModelessHtmlView): an information view
// that paints nothing of its own.
#pragma once

#include "browser/CKernoView.h"

class CHtmlModelessDialog : public CKernoView {
    DECLARE_DYNCREATE(CHtmlModelessDialog)
public:
    CHtmlModelessDialog() = default;
    void OnDraw(CDC* pDC) override;

protected:
    ~CHtmlModelessDialog() override = default;
};
