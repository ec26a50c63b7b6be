/*
 * Keeps a current and a default font with their colours for one tree row, draws a sample text in
 * the current font and lets a modal dialog replace font and colour. The CreateFontItem overloads
 * end in the one taking two LOGFONTs, which stores the values and notes the row's height at that
 * moment. ShowEditWindow later uses that height as the least the row may have. CHARFORMAT callers
 * are served by converting between twips and pixels at the screen's resolution.
 */
#include "controls/optiontree/COptionTreeItemFont.h"

#include "controls/optiontree/COptionTree.h"
#include "controls/optiontree/COptionTreeFontSel.h"

#include "platform/mfc/CGdiObject.h"
#include "platform/win/winuser.h"

#include <cstdlib>

COptionTreeItemFont::COptionTreeItemFont()
{
    SetKind(kFont);
}

COptionTreeItemFont::~COptionTreeItemFont()
{
    *m_alive = false;
}

void COptionTreeItemFont::Created()
{
    // The height before any font was chosen; a small font brings the row back to it after a larger
    // one had stretched it.
    m_minimumHeight = GetHeight();
}

BOOL COptionTreeItemFont::CreateFontItem(const LOGFONT& font, COLORREF color, DWORD options)
{
    // With no default given, the starting font and colour also serve as the default.
    return CreateFontItem(font, color, font, color, options);
}

BOOL COptionTreeItemFont::CreateFontItem(const LOGFONT& font, COLORREF color, const LOGFONT& defaultFont,
                                         COLORREF defaultColor, DWORD options)
{
    if (!GetOwnerTree()) return FALSE;
    m_font = font;
    m_color = color;
    m_defaultFont = defaultFont;
    m_defaultColor = defaultColor;
    m_options = options;
    Created();
    return TRUE;
}

BOOL COptionTreeItemFont::CreateFontItem(const CHARFORMAT& font, COLORREF color, DWORD options)
{
    return CreateFontItem(ToLogFont(font), color, options);
}

BOOL COptionTreeItemFont::CreateFontItem(const CHARFORMAT& font, COLORREF color, const CHARFORMAT& defaultFont,
                                         COLORREF defaultColor, DWORD options)
{
    return CreateFontItem(ToLogFont(font), color, ToLogFont(defaultFont), defaultColor, options);
}

void COptionTreeItemFont::SetOption(DWORD options, BOOL set)
{
    // Only the value 1 sets the bits; any other value, nonzero ones included, clears them.
    if (set == 1) m_options |= options;
    else m_options &= ~options;
}

LOGFONT COptionTreeItemFont::ToLogFont(const CHARFORMAT& format)
{
    const int dpi = COptionTreeFontSel::ScreenPixelsPerInch();
    LOGFONT font{};
    // yHeight is in twips, 1440 to the inch. At 96 dots per inch 200 twips give 200 * 96 / 1440 =
    // 13 pixels, the fraction dropped.
    font.lfHeight = std::abs(format.yHeight * dpi / 1440);
    font.lfWeight = (format.dwEffects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
    font.lfItalic = (format.dwEffects & CFE_ITALIC) ? 1 : 0;
    font.lfUnderline = (format.dwEffects & CFE_UNDERLINE) ? 1 : 0;
    font.lfStrikeOut = (format.dwEffects & CFE_STRIKEOUT) ? 1 : 0;
    font.lfPitchAndFamily = format.bPitchAndFamily;
    std::copy(std::begin(format.szFaceName), std::end(format.szFaceName), font.lfFaceName);
    return font;
}

CHARFORMAT COptionTreeItemFont::ToCharFormat(const LOGFONT& font, COLORREF color)
{
    const int dpi = COptionTreeFontSel::ScreenPixelsPerInch();
    CHARFORMAT format{};
    format.cbSize = sizeof format;
    // The mask tells the reader of the structure which members count, so a member filled below
    // needs its bit here.
    format.dwMask = 0xE000000F | CFM_CHARSET;
    if (font.lfWeight >= FW_BOLD) format.dwEffects |= CFE_BOLD;
    if (font.lfItalic == 1) format.dwEffects |= CFE_ITALIC;
    if (font.lfUnderline == 1) format.dwEffects |= CFE_UNDERLINE;
    if (font.lfStrikeOut == 1) format.dwEffects |= CFE_STRIKEOUT;
    // Back to twips by a whole number per pixel: at 96 dots per inch that is 15, so 13 pixels
    // become 195.
    format.yHeight = std::abs(font.lfHeight) * (1440 / dpi);
    std::copy(std::begin(font.lfFaceName), std::end(font.lfFaceName), format.szFaceName);
    format.bCharSet = font.lfCharSet;
    format.bPitchAndFamily = font.lfPitchAndFamily;
    format.crTextColor = color;
    return format;
}

void COptionTreeItemFont::GetCharFormat(CHARFORMAT& format) const
{
    format = ToCharFormat(m_font, m_color);
}

CString COptionTreeItemFont::GetShownText() const
{
    // A custom sample wins over the face name when both options are set, even if the custom text
    // is empty.
    if (m_options & OTREEFS_CUSTOMSAMPLE) return m_sampleText;
    if (m_options & OTREEFS_SAMPLEFACENAME) return CString(m_font.lfFaceName);
    // The dialog's sample text is one string with the row's default; the
    // dialog's resources may not be registered yet when no dialog has shown.
    COptionTreeFontSel::RegisterResources();
    CString text;
    text.LoadString(65053);
    return text;
}

void COptionTreeItemFont::DrawValueArea(CDC* dc, const RECT* value)
{
    if (!GetOwnerTree()) return;
    CFont font;
    // Without a font nothing is drawn, and the device context has not been touched yet.
    if (!font.CreateFontIndirect(&m_font)) return;
    CFont* oldFont = dc->SelectObject(&font);
    const COLORREF oldText = dc->SetTextColor(IsItemReadOnly() || !GetOwnerTree()->IsWindowEnabled()
                                                  ? ::GetSysColor(COLOR_GRAYTEXT)
                                                  : m_color);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldBack = dc->SetBkColor(GetBackgroundColor());
    CRect area(value->left + 1, value->top, value->right, value->bottom);
    dc->DrawText(GetShownText(), &area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    dc->SetBkColor(oldBack);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    // The row's context gets its old font back before the local font is destroyed; a font still
    // selected must not be deleted.
    dc->SelectObject(oldFont);
}

void COptionTreeItemFont::ShowEditWindow()
{
    COptionTree* owner = GetOwnerTree();
    if (!owner) return;
    COptionTreeFontSel dialog(m_options, m_font, m_defaultFont, m_color, m_defaultColor,
                              m_dialogParent ? m_dialogParent : owner);
    dialog.SetSampleText(m_sampleText);
    dialog.SetApplyValue(static_cast<LPARAM>(GetItemId()));
    // A copy of the shared flag, so it can still be read after the item is destroyed; the
    // destructor sets it to false.
    const std::shared_ptr<bool> alive = m_alive;
    const INT_PTR result = dialog.DoModal();
    // The tree (and this item with it) may have gone while the dialog was
    // open.
    if (!*alive || !owner->m_hWnd) return;
    if (result == COptionTreeFontSel::kAccept) {
        dialog.GetCurrentFont(m_font);
        m_color = dialog.GetColor();
        // Ten pixels of room are added to the font's height. With a least height of 20, a font of
        // 24 makes the row 34 high with its label at the top, while one of 9 needs 19 and leaves
        // the row at 20.
        const int needed = std::abs(m_font.lfHeight) + 10;
        if (needed > m_minimumHeight) {
            SetHeight(needed);
            SetLabelAtTop(TRUE);
        } else {
            SetHeight(m_minimumHeight);
            SetLabelAtTop(FALSE);
        }
    }
    owner->UpdateView();
}
