// CFontDialog: the font dialog. m_cf is the layer's record and m_lf the
// font chosen (or the one to start from).
#pragma once

#include "platform/mfc/CCommonDialog.h"

class CDC;

class CFontDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFontDialog)
public:
    explicit CFontDialog(const LOGFONT* lplfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                         CDC* pdcPrinter = nullptr, CWnd* pParentWnd = nullptr);
    // Starts from a rich-edit character format: what its mask leaves out
    // (size, face, style) cannot be chosen. Sizes in twips become the
    // height for the device's (or the screen's) vertical resolution.
    explicit CFontDialog(const CHARFORMAT& charformat, DWORD dwFlags = CF_SCREENFONTS, CDC* pdcPrinter = nullptr,
                         CWnd* pParentWnd = nullptr);
    // The chosen font as a character format (size in twips).
    void GetCharFormat(CHARFORMAT& cf) const;
    INT_PTR DoModal() override;

    void GetCurrentFont(LPLOGFONT lplf) const;
    CString GetFaceName() const { return CString(m_lf.lfFaceName); }
    // In tenths of a point.
    int GetSize() const { return m_cf.iPointSize; }
    COLORREF GetColor() const { return m_cf.rgbColors; }
    int GetWeight() const { return m_lf.lfWeight; }
    BOOL IsBold() const { return m_lf.lfWeight >= FW_SEMIBOLD; }
    BOOL IsItalic() const { return m_lf.lfItalic != 0; }
    BOOL IsUnderline() const { return m_lf.lfUnderline != 0; }
    BOOL IsStrikeOut() const { return m_lf.lfStrikeOut != 0; }

    CHOOSEFONT m_cf;
    LOGFONT m_lf;
};
