// CColorDialog: the colour dialog. m_cc is the layer's record; the custom
// colours are kept for the whole program (GetSavedCustomColors) unless the
// program points m_cc.lpCustColors elsewhere.
#pragma once

#include "platform/mfc/CCommonDialog.h"

class CColorDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CColorDialog)
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF clr) { m_cc.rgbResult = clr; }
    static COLORREF* GetSavedCustomColors();

    CHOOSECOLOR m_cc;
};
