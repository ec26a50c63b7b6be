// CPageSetupDialog: paper size and margins. m_psd is the layer's record.
#pragma once

#include "platform/mfc/CCommonDialog.h"

// Shows the page setup dialog and reads paper size and margins back from m_psd, unconverted, in
// the unit its flags name.
class CPageSetupDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CPageSetupDialog)
public:
    explicit CPageSetupDialog(DWORD dwFlags = PSD_MARGINS | PSD_INWININIINTLMEASURE, CWnd* pParentWnd = nullptr);
    ~CPageSetupDialog() override;
    INT_PTR DoModal() override;

    CSize GetPaperSize() const { return CSize(m_psd.ptPaperSize.x, m_psd.ptPaperSize.y); }
    void GetMargins(LPRECT lpRectMargins, LPRECT lpRectMinMargins) const;

    PAGESETUPDLG m_psd;
};
