/*
 * Lists font faces in an owner-drawn combo box. Each row's item data points to a record owned by
 * m_records, and drawing reads the face name and font type back through that pointer. The bitmaps
 * for the TrueType mark are made when the first such row is drawn and then kept until the combo is
 * destroyed.
 */
#include "controls/optiontree/COptionTreeFontSelFontCombo.h"

#include "app/shell/InvertedMask.h"

#include "platform/mfc/CGdiObject.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(COptionTreeFontSelFontCombo, CComboBox)

namespace {
constexpr int kMarkSize = 12;
}

COptionTreeFontSelFontCombo::~COptionTreeFontSelFontCombo()
{
    // MakeMark detached these handles from their wrapper objects, so nothing else deletes them.
    if (m_mark) ::DeleteObject(m_mark);
    if (m_markMask) ::DeleteObject(m_markMask);
}

int COptionTreeFontSelFontCombo::AddFace(const LOGFONT& font, DWORD fontType)
{
    const int index = AddString(font.lfFaceName);
    if (index < 0) return index;
    auto record = std::make_unique<OptionTreeFaceRecord>();
    record->fontType = fontType;
    record->font = font;
    // The pointer stays good after the move below and when the vector grows, since only the
    // unique_ptr moves, not the record. Rows are looked up by item data because a sorted list can
    // order them differently from m_records.
    SetItemDataPtr(index, record.get());
    m_records.push_back(std::move(record));
    return index;
}

const OptionTreeFaceRecord* COptionTreeFontSelFontCombo::GetFace(int index) const
{
    // For a bad index the combo box reports CB_ERR, which as a pointer would be -1 and not null.
    if (index < 0 || index >= GetCount()) return nullptr;
    return static_cast<const OptionTreeFaceRecord*>(GetItemDataPtr(index));
}

void COptionTreeFontSelFontCombo::RemoveAll()
{
    // The rows go first, so that none is left pointing to a freed record.
    if (m_hWnd) ResetContent();
    m_records.clear();
}

void COptionTreeFontSelFontCombo::MakeMark()
{
    // The TrueType mark: two overlapping "T"s, drawn on black so that the
    // mask leaves the black out.
    CDC screen;
    screen.Attach(::GetDC(nullptr));
    CBitmap mark;
    mark.CreateCompatibleBitmap(&screen, kMarkSize, kMarkSize);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap* old = dc.SelectObject(&mark);
    dc.FillSolidRect(0, 0, kMarkSize, kMarkSize, RGB(0, 0, 0));
    dc.FillSolidRect(0, 1, 8, 2, RGB(128, 128, 128));
    dc.FillSolidRect(3, 1, 2, 8, RGB(128, 128, 128));
    dc.FillSolidRect(4, 4, 8, 2, RGB(64, 64, 64));
    dc.FillSolidRect(7, 4, 2, 8, RGB(64, 64, 64));
    // A bitmap can be selected into only one DC at a time, so the mark is released before the mask
    // is made from it.
    dc.SelectObject(old);
    ::ReleaseDC(nullptr, screen.Detach());
    CBitmap mask;
    CreateInvertedMask(mask, mark);
    m_mark = static_cast<HBITMAP>(mark.Detach());
    m_markMask = static_cast<HBITMAP>(mask.Detach());
}

void COptionTreeFontSelFontCombo::MeasureItem(LPMEASUREITEMSTRUCT item)
{
    item->itemHeight = 16;
}

void COptionTreeFontSelFontCombo::DrawItem(LPDRAWITEMSTRUCT item)
{
    CDC* dc = CDC::FromHandle(item->hDC);
    CRect r = item->rcItem;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    dc->SetBkColor(::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc->SetTextColor(::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc->ExtTextOut(0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    const int unit = LOWORD(::GetDialogBaseUnits()) / 4;
    // An itemID of -1 means there is no item to draw; the row then gets just its background and
    // any focus rectangle.
    const OptionTreeFaceRecord* face = item->itemID == static_cast<UINT>(-1) ? nullptr
                                                                            : GetFace(static_cast<int>(item->itemID));
    if (face) {
        // With a dialog base width of 8, unit is 2: the mark covers x offsets 2 to 13 and the text
        // starts at 24.
        CRect text(r.left + 2 * unit + 20, r.top, r.right, r.bottom);
        dc->ExtTextOut(text.left, r.top + (r.Height() - 13) / 2, ETO_OPAQUE | ETO_CLIPPED, &text,
                       face->font.lfFaceName, static_cast<UINT>(std::char_traits<char16_t>::length(face->font.lfFaceName)),
                       nullptr);
        if (face->fontType & TRUETYPE_FONTTYPE) {
            if (!m_mark) MakeMark();
            CDC markDc;
            markDc.CreateCompatibleDC(dc);
            const int x = r.left + unit, y = r.top + (r.Height() - kMarkSize) / 2;
            // Clear where the mask is set (its set bits come out in the
            // background colour, white), then paint the mark over it.
            const COLORREF oldBack = dc->SetBkColor(RGB(255, 255, 255));
            const COLORREF oldText = dc->SetTextColor(RGB(0, 0, 0));
            HGDIOBJ old = ::SelectObject(markDc, m_markMask);
            constexpr DWORD kDestAndNotSource = 0x00220326;
            // White source pixels turn the row black and black ones leave it as it is, so the
            // highlight colour survives around the letters.
            dc->BitBlt(x, y, kMarkSize, kMarkSize, &markDc, 0, 0, kDestAndNotSource);
            dc->SetBkColor(oldBack);
            dc->SetTextColor(oldText);
            ::SelectObject(markDc, m_mark);
            // OR puts the greys unchanged onto the blackened pixels, while the mark's black
            // background adds nothing.
            dc->BitBlt(x, y, kMarkSize, kMarkSize, &markDc, 0, 0, SRCPAINT);
            ::SelectObject(markDc, old);
        }
    }
    if (item->itemState & ODS_FOCUS) dc->DrawFocusRect(&r);
}
