// The view of the HTML designer. The editing browser view is not hosted
// yet; the view draws nothing.
#pragma once

#include "platform/mfc/CView.h"

class CXHtmlEditor : public CView {
    DECLARE_DYNCREATE(CXHtmlEditor)
public:
    CXHtmlEditor() = default;
    void OnDraw(CDC* pDC) override;
};
