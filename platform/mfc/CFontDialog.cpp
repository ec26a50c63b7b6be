/*
 * Shows the font dialog and converts between its record and rich-edit character formats. Both
 * constructors prepare m_cf and m_lf, the second by translating a CHARFORMAT and turning each
 * attribute missing from its mask into a flag that disables that choice. DoModal lets the dialog
 * write its result into the same two records, and the getters and GetCharFormat read it from
 * there. The disabling flags work in both directions: GetCharFormat leaves out of its mask what
 * could not be chosen.
 */
#include "platform/mfc/CFontDialog.h"

#include "platform/mfc/CDC.h"
#include "platform/gdi/dc.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CFontDialog, CCommonDialog)

CFontDialog::CFontDialog(const LOGFONT* lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_cf{}, m_lf{}
{
    m_cf.lStructSize = sizeof m_cf;
    m_cf.lpLogFont = &m_lf;
    m_cf.Flags = dwFlags;
    if (lplfInitial) {
        m_lf = *lplfInitial;
        // Without this flag the dialog would ignore the contents of m_lf and not start from the
        // given font.
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
    if (pdcPrinter) m_cf.hDC = pdcPrinter->m_hDC;
}

CFontDialog::CFontDialog(const CHARFORMAT& charformat, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_cf{}, m_lf{}
{
    m_cf.lStructSize = sizeof m_cf;
    m_cf.lpLogFont = &m_lf;
    m_cf.Flags = dwFlags | CF_INITTOLOGFONTSTRUCT;
    if (pdcPrinter) m_cf.hDC = pdcPrinter->m_hDC;
    const DWORD mask = charformat.dwMask;
    if (mask & CFM_SIZE) {
        HDC dc = pdcPrinter ? pdcPrinter->m_hDC : ::GetDC(nullptr);
        const int perInch = ::GetDeviceCaps(dc, LOGPIXELSY);
        // Only the screen DC obtained here is released; the printer's belongs to the caller.
        if (!pdcPrinter) ::ReleaseDC(nullptr, dc);
        // There are 1440 twips to an inch: a yHeight of 240 (12 points) at 96 pixels per inch
        // gives 240 * 96 / 1440 = 16, stored as -16 because a negative lfHeight means character
        // height without internal leading. The product is formed in 64 bits so that a large size
        // cannot overflow.
        m_lf.lfHeight = -static_cast<LONG>((static_cast<long long>(charformat.yHeight) * perInch) / 1440);
    } else {
        m_cf.Flags |= CF_NOSIZESEL;
    }
    // Either bold or italic in the mask keeps the style choice open; the one that is missing then
    // starts as off.
    const bool styles = (mask & (CFM_BOLD | CFM_ITALIC)) != 0;
    if (!styles) m_cf.Flags |= CF_NOSTYLESEL;
    m_lf.lfWeight = ((mask & CFM_BOLD) && (charformat.dwEffects & CFE_BOLD)) ? FW_BOLD : FW_NORMAL;
    m_lf.lfItalic = ((mask & CFM_ITALIC) && (charformat.dwEffects & CFE_ITALIC)) ? TRUE : FALSE;
    m_lf.lfUnderline = ((mask & CFM_UNDERLINE) && (charformat.dwEffects & CFE_UNDERLINE)) ? TRUE : FALSE;
    m_lf.lfStrikeOut = ((mask & CFM_STRIKEOUT) && (charformat.dwEffects & CFE_STRIKEOUT)) ? TRUE : FALSE;
    m_lf.lfCharSet = (mask & CFM_CHARSET) ? charformat.bCharSet : DEFAULT_CHARSET;
    if (mask & CFM_FACE) {
        m_lf.lfPitchAndFamily = charformat.bPitchAndFamily;
        std::copy(std::begin(charformat.szFaceName), std::end(charformat.szFaceName), std::begin(m_lf.lfFaceName));
        // The source name may fill its whole array, so the end is forced.
        m_lf.lfFaceName[LF_FACESIZE - 1] = 0;
    } else {
        m_cf.Flags |= CF_NOFACESEL;
    }
    // An automatic colour has no usable crTextColor; rgbColors then stays 0, which is black.
    if ((mask & CFM_COLOR) && !(charformat.dwEffects & CFE_AUTOCOLOR)) m_cf.rgbColors = charformat.crTextColor;
}

void CFontDialog::GetCharFormat(CHARFORMAT& cf) const
{
    cf = CHARFORMAT{};
    cf.cbSize = sizeof cf;
    if (!(m_cf.Flags & CF_NOSIZESEL)) {
        cf.dwMask |= CFM_SIZE;
        // iPointSize is filled in by the dialog, so the size has a meaning only after DoModal. 12
        // points are 120 tenths and become 240 twips.
        cf.yHeight = 2 * m_cf.iPointSize;  // tenths of a point to twips
    }
    if (!(m_cf.Flags & CF_NOSTYLESEL)) {
        cf.dwMask |= CFM_BOLD | CFM_ITALIC;
        if (IsBold()) cf.dwEffects |= CFE_BOLD;
        if (IsItalic()) cf.dwEffects |= CFE_ITALIC;
    }
    // Underline, strikeout and colour can be chosen only with CF_EFFECTS. The first constructor
    // has it by default and the CHARFORMAT one does not, so there the caller must ask for it to
    // get these back.
    if (m_cf.Flags & CF_EFFECTS) {
        cf.dwMask |= CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR;
        if (IsUnderline()) cf.dwEffects |= CFE_UNDERLINE;
        if (IsStrikeOut()) cf.dwEffects |= CFE_STRIKEOUT;
        cf.crTextColor = m_cf.rgbColors;
    }
    if (!(m_cf.Flags & CF_NOFACESEL)) {
        cf.dwMask |= CFM_FACE;
        cf.bPitchAndFamily = m_lf.lfPitchAndFamily;
        std::copy(std::begin(m_lf.lfFaceName), std::end(m_lf.lfFaceName), std::begin(cf.szFaceName));
    }
    cf.dwMask |= CFM_CHARSET;
    cf.bCharSet = m_lf.lfCharSet;
}

INT_PTR CFontDialog::DoModal()
{
    m_cf.hwndOwner = OwnerForModal();
    // m_cf is open to the program, so the pointer is set again: the getters read m_lf and the
    // result has to land there.
    m_cf.lpLogFont = &m_lf;
    m_cf.Flags |= CF_ENABLEHOOK;
    m_cf.lpfnHook = &CCommonDialog::HookProc;
    const ModalState modal;
    // BeginHook and EndHook enclose the call, and EndHook runs whether the user accepts or
    // cancels.
    BeginHook();
    const BOOL ok = ::ChooseFont(&m_cf);
    EndHook();
    return ResultOf(ok);
}

void CFontDialog::GetCurrentFont(LPLOGFONT lplf) const
{
    if (lplf) *lplf = m_lf;
}
