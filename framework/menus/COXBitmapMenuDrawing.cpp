// The measuring and drawing of a bitmap menu's owner-drawn items.
#include "framework/menus/COXBitmapMenu.h"

#include "app/shell/GlobalObjects.h"
#include "framework/menus/COXBitmapMenuOrganizer.h"
#include "framework/menus/COXImageInfo.h"
#include "framework/menus/COXItemInfo.h"
#include "framework/menus/MenuMessageIds.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/imagelist.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/sysparams.h"

#include <algorithm>

namespace {

// Lays out and paints owner-drawn menu items in three columns: image, label and shortcut.
// CalcExtents measures the items and stores the widest entry of each column and the text height in
// the menu object. MeasureItem turns these figures into item sizes, HitTest adds the sizes up to
// find an item by its height in the menu, and CalcItemRects places the columns inside one item.
// DrawItem ties them together: it finds the item's position, gathers its state bits and hands the
// painting to the Draw methods, back to front. The stored extents must be current before an item
// is measured or drawn.
COLORREF MenuFaceColor() { return ::GetSysColor(g_nBarBackgroundColor); }

// The pattern brush of items that are not recently used: an 8×8 checker of
// the highlight and the menu face colours.
void FillDithered(CDC* pDC, const CRect& rect)
{
    // Each row is a WORD because CreateBitmap expects word-aligned scan lines, even when only 8
    // pixels are used.
    static const WORD kRows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    CBitmap bitmap;
    // If the bitmap or the brush can't be made, nothing is painted and the old pixels stay.
    if (!bitmap.CreateBitmap(8, 8, 1, 1, kRows)) return;
    CBrush brush;
    if (!brush.CreatePatternBrush(&bitmap)) return;
    // A monochrome pattern brush has no colours of its own; the fill takes them from the DC's text
    // and background colours. Both are therefore set before FillRect and put back after it, or
    // later drawing on this DC would inherit them.
    const COLORREF oldText = pDC->SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
    const COLORREF oldBk = pDC->SetBkColor(MenuFaceColor());
    pDC->FillRect(rect, &brush);
    pDC->SetTextColor(oldText);
    pDC->SetBkColor(oldBk);
}

// Splits an item text at its first tab.
void SplitAtTab(const CString& sText, CString& sLabel, CString& sShortcut)
{
    // For the text Save, tab, Ctrl+S the tab is at index 4, so Left(4) gives Save and Mid(5) gives
    // Ctrl+S. Further tabs stay in the shortcut part.
    const int tab = sText.Find(u'\t');
    if (tab < 0) {
        sLabel = sText;
        sShortcut.Empty();
    } else {
        sLabel = sText.Left(tab);
        sShortcut = sText.Mid(tab + 1);
    }
}

// The Marlett font of the submenu and expansion arrows.
HFONT CreateMarlettFont()
{
    // The caller owns the returned font and has to delete it. The structure starts zeroed, so the
    // fields not set here keep their defaults.
    LOGFONT lf{};
    lf.lfHeight = ::GetSystemMetrics(SM_CYMENUCHECK);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SYMBOL_CHARSET;
    const char16_t face[] = u"Marlett";
    // The range up to std::end includes the terminating null, so the face name is properly closed.
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    return ::CreateFontIndirect(&lf);
}

// Draws one centred character and leaves the DC as it was. The font is made for each call, and it
// must be selected out of the DC before it is deleted.
void DrawMarlettGlyph(CDC* pDC, const char16_t* glyph, CRect rect, COLORREF color)
{
    HFONT font = CreateMarlettFont();
    HGDIOBJ oldFont = ::SelectObject(pDC->m_hDC, font);
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = pDC->SetTextColor(color);
    pDC->DrawText(glyph, 1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    pDC->SetTextColor(oldColor);
    pDC->SetBkMode(oldMode);
    ::SelectObject(pDC->m_hDC, oldFont);
    ::DeleteObject(font);
}

// Guards the code that reads an image's size or draws it: the info, its list and the list's handle
// must all exist. Callers may pass null.
BOOL HasImage(const COXImageInfo* pImageInfo)
{
    return pImageInfo && pImageInfo->GetImageList() && pImageInfo->GetImageList()->GetSafeHandle();
}

} // namespace

// Takes the maximum over the items rather than a sum, so that the columns line up down the whole
// menu. Must run again when texts, images or the item set change, because MeasureItem and
// CalcItemRects only read the results.
void COXBitmapMenu::CalcExtents()
{
    // Reset first, since the maxima below can only grow and would otherwise keep the width of an
    // item that is gone.
    m_nBitmapExtent = 0;
    m_nAcceleratorExtent = 0;
    m_nStringExtent = 0;

    NONCLIENTMETRICS ncm{};
    ncm.cbSize = sizeof ncm;
    ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
    // Measuring needs the system's menu font; the window DC starts with another font selected,
    // which would give other widths.
    HFONT font = ::CreateFontIndirect(&ncm.lfMenuFont);
    CWnd* pMainWnd = AfxGetMainWnd();
    // Without a main window the handle is null and GetDC yields the screen's DC. The same handle
    // has to go to ReleaseDC below.
    HWND hWnd = pMainWnd ? pMainWnd->GetSafeHwnd() : nullptr;
    HDC hDC = ::GetDC(hWnd);
    HGDIOBJ oldFont = ::SelectObject(hDC, font);

    const int count = static_cast<int>(GetMenuItemCount());
    for (int i = 0; i < count; i++) {
        char16_t buffer[300] = {};
        MENUITEMINFO mii{};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_TYPE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA;
        mii.dwTypeData = buffer;
        mii.cch = 300;
        if (!GetMenuItemInfo(static_cast<UINT>(i), &mii, TRUE)) continue;
        // An item with id 0 and no submenu counts as a separator here, as it does in MeasureItem,
        // and adds nothing to the columns.
        if ((mii.fType & MFT_SEPARATOR) || (mii.wID == 0 && !mii.hSubMenu)) continue;
        // The item data is a COXItemInfo pointer only for owner-drawn items, so the type is tested
        // before the cast.
        auto* pItemInfo = (mii.fType & MFT_OWNERDRAW) ? reinterpret_cast<COXItemInfo*>(mii.dwItemData) : nullptr;
        if (!pItemInfo) continue;
        if (HasImage(pItemInfo->GetImageInfo()))
            m_nBitmapExtent = std::max<int>(m_nBitmapExtent, pItemInfo->GetImageInfo()->GetImageSize().cx);
        CString sLabel;
        CString sShortcut;
        const CString sText = pItemInfo->GetText();
        SplitAtTab(sText, sLabel, sShortcut);
        // A submenu item without a shortcut reserves the width of a W in the shortcut column as
        // room for its arrow.
        if (sText.Find(u'\t') < 0 && mii.hSubMenu) sShortcut = u"W";
        CRect label(0, 0, 0, 0);
        ::DrawText(hDC, sLabel, sLabel.GetLength(), &label, DT_CALCRECT | DT_SINGLELINE);
        m_nStringExtent = std::max<int>(m_nStringExtent, label.Width());
        if (!sShortcut.IsEmpty()) {
            CRect shortcut(0, 0, 0, 0);
            ::DrawText(hDC, sShortcut, sShortcut.GetLength(), &shortcut, DT_CALCRECT | DT_SINGLELINE);
            m_nAcceleratorExtent = std::max<int>(m_nAcceleratorExtent, shortcut.Width());
        }
    }
    // One letter gives the line height, which is the same for every item of the menu.
    SIZE a{0, 0};
    ::GetTextExtentPoint32(hDC, u"A", 1, &a);
    m_nTextHeight = a.cy;
    ::SelectObject(hDC, oldFont);
    ::ReleaseDC(hWnd, hDC);
    ::DeleteObject(font);
}

// Every item gets the same width, and the height varies. With extents of 16, 100 and 40 the width
// is 16 + 100 + 40 + 9 = 165, plus 2 for the shortcut column, so 167.
void COXBitmapMenu::MeasureItem(MEASUREITEMSTRUCT* lpMeasureItemStruct)
{
    if (!lpMeasureItemStruct) return;
    int width = m_nBitmapExtent + m_nStringExtent + m_nAcceleratorExtent + 9;
    if (m_nAcceleratorExtent != 0) width += 2;
    lpMeasureItemStruct->itemWidth = static_cast<UINT>(width);
    // Id 0 marks a separator, which has a fixed height; the item data isn't read for it.
    if (lpMeasureItemStruct->itemID == 0) {
        lpMeasureItemStruct->itemHeight = 8;
        return;
    }
    auto* pItemInfo = reinterpret_cast<COXItemInfo*>(lpMeasureItemStruct->itemData);
    COXImageInfo* pImageInfo = pItemInfo ? pItemInfo->GetImageInfo() : nullptr;
    // The taller of text and image decides. A text height of 15 gives 19 and an image 16 high
    // gives 21, so the item is 21 high; without an image the text wins at 19.
    const int image = HasImage(pImageInfo) ? pImageInfo->GetImageSize().cy + 5 : 3;
    lpMeasureItemStruct->itemHeight = static_cast<UINT>(std::max(m_nTextHeight + 4, image));
}

// Finds the item at a height by measuring the items again from the top, starting at 0. Only the y
// coordinate counts. Returns -1 for a null point, an item that can't be read or a point below the
// last item; a negative y gives item 0.
int COXBitmapMenu::HitTest(LPPOINT ppt, BOOL* pbTopHalf)
{
    if (!ppt) return -1;
    const int count = static_cast<int>(GetMenuItemCount());
    int sum = 0;
    for (int i = 0; i < count; i++) {
        MENUITEMINFO mii{};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_ID | MIIM_DATA | MIIM_SUBMENU;
        if (!GetMenuItemInfo(static_cast<UINT>(i), &mii, TRUE)) return -1;
        MEASUREITEMSTRUCT mis{};
        mis.CtlType = ODT_MENU;
        // A submenu may report id 0, which MeasureItem would take for a separator, so it gets an
        // id that can't be mistaken for one.
        mis.itemID = mii.hSubMenu ? 0xFFFFFFFFu : mii.wID;
        mis.itemData = mii.dwItemData;
        MeasureItem(&mis);
        const int height = static_cast<int>(mis.itemHeight);
        sum += height;
        // A point exactly on the running sum belongs to the upper item. With two items 21 high, y
        // = 30 passes the first (21) and stops at the second (42).
        if (sum >= ppt->y) {
            // In the same example half of 21 is 10, and 42 - 10 = 32 is at least 30, so the point
            // is in the top half.
            if (pbTopHalf) *pbTopHalf = (sum - height / 2 >= ppt->y) ? TRUE : FALSE;
            return i;
        }
    }
    return -1;
}

void COXBitmapMenu::CalcItemRects(UINT, COXImageInfo* pImageInfo, const CRect& itemRect, CRect& buttonRect,
                                  CRect& imageRect, CRect& textRect, CRect& shortcutRect)
{
    // Empty rectangles tell DrawBackground and DrawButtonFrame that the item has no button to
    // paint.
    buttonRect.SetRectEmpty();
    imageRect.SetRectEmpty();
    if (HasImage(pImageInfo)) {
        const SIZE size = pImageInfo->GetImageSize();
        imageRect.left = itemRect.left + 2;
        // In an item 21 high an image 16 high starts (21 - 16) / 2 = 2 below the top. The button
        // is the image grown by 2 on each side, so its left edge meets the item's.
        imageRect.top = itemRect.top + (itemRect.Height() - size.cy) / 2;
        imageRect.right = imageRect.left + size.cx;
        imageRect.bottom = imageRect.top + size.cy;
        buttonRect = imageRect;
        buttonRect.InflateRect(2, 2);
    }
    const int margin = (itemRect.Height() - m_nTextHeight) / 2;
    // The text starts behind the widest image of the menu, not this item's own, which keeps the
    // labels aligned.
    textRect.left = m_nBitmapExtent + 6;
    textRect.right = textRect.left + m_nStringExtent;
    textRect.top = itemRect.top + margin;
    textRect.bottom = itemRect.bottom - margin;

    shortcutRect.right = itemRect.right - 3;
    shortcutRect.left = shortcutRect.right - m_nAcceleratorExtent;
    // The shortcut column is first set against the right edge, then moved left by half the gap to
    // the label column. With labels ending at 122 and shortcuts starting at 164, the shift is 21
    // and the shortcuts start at 143.
    const int shift = (shortcutRect.left - textRect.right) / 2;
    shortcutRect.left -= shift;
    shortcutRect.right -= shift;
    shortcutRect.top = textRect.top;
    shortcutRect.bottom = textRect.bottom;
}

void COXBitmapMenu::DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct)
{
    if (!lpDrawItemStruct) return;
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    CRect itemRect(lpDrawItemStruct->rcItem);
    auto* pItemInfo = reinterpret_cast<COXItemInfo*>(lpDrawItemStruct->itemData);
    COXImageInfo* pImageInfo = pItemInfo ? pItemInfo->GetImageInfo() : nullptr;
    const CString sText = pItemInfo ? pItemInfo->GetText() : CString();
    UINT nState = lpDrawItemStruct->itemState;
    int nID = static_cast<int>(lpDrawItemStruct->itemID);

    CRect buttonRect;
    CRect imageRect;
    CRect textRect;
    CRect shortcutRect;
    if (nID != 0) CalcItemRects(nState, pImageInfo, itemRect, buttonRect, imageRect, textRect, shortcutRect);

    // The draw structure carries no position, so it is recovered from the item's centre. This only
    // works while HitTest and the menu agree on the item heights.
    CPoint centre = itemRect.CenterPoint();
    const int nPos = HitTest(&centre);
    // A submenu item is known by its position whatever id the system gave it.
    if (nPos >= 0 && ::GetSubMenu(m_hMenu, nPos)) nID = -1;

    const int count = static_cast<int>(GetMenuItemCount());
    COXBitmapMenuOrganizer* pOrganizer = Organizer();
    // Without an organizer, or with full menus, no item gets these bits. Despite their names, the
    // PREV and NEXT bits mean that the neighbour is recently used: they mark the upper and lower
    // edge of a run of dithered items.
    if (pOrganizer && pOrganizer->IsShowOnlyRecentlyUsedItems() && nPos >= 0 &&
        !pOrganizer->IsItemRecentlyUsed(this, nPos)) {
        nState |= OXODS_HIDDEN;
        if (nPos > 0 && pOrganizer->IsItemRecentlyUsed(this, nPos - 1)) nState |= OXODS_PREVHIDDEN;
        if (nPos + 1 < count && pOrganizer->IsItemRecentlyUsed(this, nPos + 1)) nState |= OXODS_NEXTHIDDEN;
    }

    if (nID == 0) {
        DrawSeparator(pDC, itemRect);
    } else if (nID == -1) {
        DrawSubmenuItem(pDC, nState, sText, pImageInfo, itemRect, buttonRect, textRect, shortcutRect);
    } else {
        // The order matters: the background would cover the frame, the image and the text if it
        // came later.
        DrawBackground(pDC, nState, pImageInfo, itemRect, buttonRect);
        DrawButtonFrame(pDC, nState, pImageInfo, buttonRect);
        DrawImage(pDC, nState, pImageInfo, imageRect);
        if (static_cast<UINT>(nID) == ID_OXBITMAPMENU_EXPANSION)
            DrawExpansionItem(pDC, itemRect, nState);
        else
            DrawItemText(pDC, nState, sText, textRect, shortcutRect);
    }

    // For a submenu GetMenuItemID returns -1, which matches the nID set above, so submenus can be
    // selected too.
    if (m_nCustomizeSelection >= 0 && m_nCustomizeSelection == nPos &&
        static_cast<int>(GetMenuItemID(m_nCustomizeSelection)) == nID)
        DrawCustomizeSelection(pDC, itemRect);

    if (m_nDropPosition >= 0 && count > 0) {
        // With 5 items, drop position 2 marks the top of item 2; position 5 has no item of its own
        // and marks the bottom of item 4.
        const BOOL bAtTop = m_nDropPosition < count;
        const int markItem = bAtTop ? m_nDropPosition : count - 1;
        if (markItem == nPos) DrawInsertMark(pDC, itemRect, bAtTop);
    }
}

void COXBitmapMenu::DrawBackground(CDC* pDC, UINT nState, COXImageInfo* pImageInfo, CRect itemRect, CRect buttonRect)
{
    const BOOL bHidden = (nState & OXODS_HIDDEN) != 0;
    const BOOL bChecked = (nState & ODS_CHECKED) != 0;
    const BOOL bSelected = (nState & ODS_SELECTED) != 0;
    const BOOL bDefault = pImageInfo && pImageInfo->IsDefaultImage();

    if (!buttonRect.IsRectEmpty()) {
        if ((bHidden && !bDefault) || (bChecked && !bSelected))
            FillDithered(pDC, buttonRect);
        else if (bChecked && bSelected)
            pDC->FillSolidRect(buttonRect, MenuFaceColor());
        else if (bSelected && bDefault)
            pDC->FillSolidRect(buttonRect, ::GetSysColor(COLOR_HIGHLIGHT));
        else
            pDC->FillSolidRect(buttonRect, MenuFaceColor());
    }

    // An unselected item that isn't recently used is dithered over its full width, which also
    // covers the button fill above. The edge lines, shadow above and highlight below, make the run
    // look sunken.
    if (bHidden && !bSelected) {
        FillDithered(pDC, itemRect);
        if (nState & OXODS_PREVHIDDEN) {
            CPen pen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
            CPen* pOld = pDC->SelectObject(&pen);
            pDC->MoveTo(itemRect.left, itemRect.top);
            pDC->LineTo(itemRect.right, itemRect.top);
            pDC->SelectObject(pOld);
        }
        if (nState & OXODS_NEXTHIDDEN) {
            CPen pen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
            CPen* pOld = pDC->SelectObject(&pen);
            pDC->MoveTo(itemRect.left, itemRect.bottom - 1);
            pDC->LineTo(itemRect.right, itemRect.bottom - 1);
            pDC->SelectObject(pOld);
        }
        return;
    }
    const int k = bChecked ? 2 : (bDefault ? -1 : 1);
    CRect text = itemRect;
    // The fill starts at the button's right edge, or next to the image column if the item has no
    // button. With an extent of 16, an unchecked item without an image starts at 16 + 2 + 1 = 19.
    text.left = std::max<int>(buttonRect.right, m_nBitmapExtent + 2 + k);
    text.bottom -= 1;
    pDC->FillSolidRect(text, bSelected ? ::GetSysColor(COLOR_HIGHLIGHT) : MenuFaceColor());
}

// A checked button is sunken whether or not it is selected. An unchecked one is raised only while
// it is selected, enabled and has an image other than the default one.
void COXBitmapMenu::DrawButtonFrame(CDC* pDC, UINT nState, COXImageInfo* pImageInfo, CRect buttonRect)
{
    if (buttonRect.IsRectEmpty()) return;
    const BOOL bChecked = (nState & ODS_CHECKED) != 0;
    const BOOL bDefault = pImageInfo && pImageInfo->IsDefaultImage();
    if ((nState & ODS_SELECTED) && !(nState & ODS_DISABLED)) {
        if (bChecked)
            pDC->DrawEdge(&buttonRect, BDR_SUNKENOUTER, BF_RECT);
        else if (!bDefault)
            pDC->DrawEdge(&buttonRect, BDR_RAISEDINNER, BF_RECT);
    } else if (bChecked) {
        pDC->DrawEdge(&buttonRect, BDR_SUNKENOUTER, BF_RECT);
    }
}

void COXBitmapMenu::DrawImage(CDC* pDC, UINT nState, COXImageInfo* pImageInfo, CRect imageRect)
{
    if (!HasImage(pImageInfo)) return;
    // The default images stand for the check state, so an unchecked item shows nothing in that
    // place.
    if (pImageInfo->IsDefaultImage() && !(nState & ODS_CHECKED)) return;
    const int index = ((nState & ODS_SELECTED) && pImageInfo->HasHotImage()) ? pImageInfo->GetHotIndex()
                                                                                : pImageInfo->GetIndex();
    HIMAGELIST hList = pImageInfo->GetImageList()->GetSafeHandle();
    if (nState & ODS_DISABLED) {
        // ImageList_GetIcon makes a new icon that belongs to this method; it is needed because
        // DrawState greys an icon, not an image list entry.
        HICON hIcon = ::ImageList_GetIcon(hList, index, 0);
        if (!hIcon) return;
        ::DrawState(pDC->m_hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(hIcon), 0, imageRect.left, imageRect.top,
                    imageRect.Width(), imageRect.Height(), DST_ICON | DSS_DISABLED);
        ::DestroyIcon(hIcon);
        return;
    }
    ::ImageList_Draw(hList, index, pDC->m_hDC, imageRect.left, imageRect.top, ILD_TRANSPARENT);
}

void COXBitmapMenu::DrawItemText(CDC* pDC, UINT nState, const CString& sText, CRect textRect, CRect shortcutRect)
{
    CString sLabel;
    CString sShortcut;
    SplitAtTab(sText, sLabel, sShortcut);
    const BOOL bDisabled = (nState & ODS_DISABLED) != 0;
    const BOOL bSelected = (nState & ODS_SELECTED) != 0;
    const COLORREF color = ::GetSysColor(bDisabled ? COLOR_GRAYTEXT : bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    const COLORREF oldColor = pDC->SetTextColor(color);
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    // The embossed disabled look is used only on the plain menu face; a disabled item that is
    // selected gets flat grey text on the highlight.
    const UINT flags = DST_PREFIXTEXT | ((bDisabled && !bSelected) ? DSS_DISABLED : 0);
    ::DrawState(pDC->m_hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(sLabel)),
                static_cast<WPARAM>(sLabel.GetLength()), textRect.left, textRect.top, 0, 0, flags);
    if (!sShortcut.IsEmpty()) {
        // The shortcut is measured so that it can end at the right edge of its column: a text 30
        // wide in a column ending at 183 starts at 153.
        CRect size(0, 0, 0, 0);
        pDC->DrawText(sShortcut, &size, DT_CALCRECT | DT_SINGLELINE);
        ::DrawState(pDC->m_hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(sShortcut)),
                    static_cast<WPARAM>(sShortcut.GetLength()), shortcutRect.right - size.Width(), shortcutRect.top, 0,
                    0, flags);
    }
    pDC->SetBkMode(oldMode);
    pDC->SetTextColor(oldColor);
}

void COXBitmapMenu::DrawSeparator(CDC* pDC, CRect itemRect)
{
    itemRect.DeflateRect(2, 0);
    // Centres a band 2 high: in an item from 0 to 8 it covers 3 to 5. Draw3dRect then gives a
    // shadow line above a highlight line.
    const int top = itemRect.top + (itemRect.bottom - itemRect.top) / 2 - 1;
    CRect band(itemRect.left, top, itemRect.right, top + 2);
    pDC->FillSolidRect(CRect(itemRect.left - 2, itemRect.top, itemRect.right + 2, itemRect.bottom), MenuFaceColor());
    pDC->Draw3dRect(band, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
}

void COXBitmapMenu::DrawSubmenuItem(CDC* pDC, UINT nState, const CString& sText, COXImageInfo* pImageInfo,
                                    CRect itemRect, CRect buttonRect, CRect textRect, CRect shortcutRect)
{
    DrawBackground(pDC, nState, pImageInfo, itemRect, buttonRect);
    // Outside customize mode no glyph is drawn here. In it the glyph is drawn first and takes the
    // DC's current text colour, which DrawItemText sets later only for its own duration.
    if (m_bCustomizeMode) {
        const COLORREF color =
            (nState & ODS_DISABLED) ? ::GetSysColor(COLOR_BTNSHADOW) : ::GetTextColor(pDC->m_hDC);
        DrawMarlettGlyph(pDC, u"8", shortcutRect, color);
    }
    DrawItemText(pDC, nState, sText, textRect, shortcutRect);
}

void COXBitmapMenu::DrawExpansionItem(CDC* pDC, CRect itemRect, UINT nState)
{
    // Disabled is tested before selected, so a disabled item stays grey even on the highlight.
    const int index =
        (nState & ODS_DISABLED) ? COLOR_GRAYTEXT : (nState & ODS_SELECTED) ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
    DrawMarlettGlyph(pDC, u"6", itemRect, ::GetSysColor(index));
}

void COXBitmapMenu::DrawCustomizeSelection(CDC* pDC, CRect itemRect)
{
    // There is no previous rectangle to erase. The frame is inverted into the pixels beneath it,
    // so it must come after the item is painted.
    pDC->DrawDragRect(itemRect, CSize(2, 2), nullptr, CSize(0, 0));
}

void COXBitmapMenu::DrawInsertMark(CDC* pDC, CRect itemRect, BOOL bAtTop)
{
    itemRect.DeflateRect(2, 0);
    // The mark straddles the edge between two items: rows y - 1 and y form the bar, and its ends
    // reach from y - 2 to y + 1. For an item top at 42 that is 41 and 42, with ends from 40 to 43.
    const int y = bAtTop ? itemRect.top : itemRect.bottom;
    const int l = itemRect.left;
    const int r = itemRect.right;
    const POINT points[] = {{l, y - 2},     {l + 1, y - 1}, {r - 1, y - 1}, {r, y - 2}, {r, y + 1},
                            {r - 1, y},     {l + 1, y},     {l, y + 1},     {l, y - 2}};
    pDC->Polyline(points, static_cast<int>(std::size(points)));
}
