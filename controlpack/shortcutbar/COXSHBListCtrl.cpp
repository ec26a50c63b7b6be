/*
 * Lays out, paints, scrolls, renames and drags the items of a shortcut list itself, while the base
 * list control stores their texts, images and data. CalculateLayout fills three maps keyed by item
 * index: cells in content coordinates, and picture and label rectangles relative to their cell.
 * Subtracting m_ptOrigin turns content into client coordinates. WindowProc answers list-view
 * messages from these maps, so a change of items must be followed by a new layout. Settings come
 * from the attached bar, or from the list's own styles without one, and the owner can veto or take
 * over many steps by its answer to Notify.
 */
#include "controlpack/shortcutbar/COXSHBListCtrl.h"

#include "controlpack/shortcutbar/ShortcutItemBlock.h"
#include "framework/hooks/ControlPackGlobals.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/COleDataObject.h"
#include "platform/mfc/COleDataSource.h"
#include "platform/win/commctrl/tooltips.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNCREATE(COXSHBListCtrl, CListCtrl)

namespace {

// RDW_UPDATENOW paints before the call returns, so the state to be shown must be set before a
// repaint is asked for.
constexpr UINT kRedraw = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;

CRect Offset(CRect r, int dx, int dy)
{
    r.OffsetRect(dx, dy);
    return r;
}

CRect BoxOf(const CRect& image, const CRect& label)
{
    CRect box;
    // An empty part is left out of the box; if both are empty, the result is empty too.
    if (image.IsRectEmpty()) return label;
    if (label.IsRectEmpty()) return image;
    box.UnionRect(image, label);
    return box;
}

bool KeyDown(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

} // namespace

COXSHBListCtrl::COXSHBListCtrl() = default;

COXSHBListCtrl::~COXSHBListCtrl()
{
    m_cells.clear();
    m_images.clear();
    m_labels.clear();
    delete m_pDragImage;
    m_pDragImage = nullptr;
    // WM_DESTROY must still reach this class's WindowProc, which kills the timers. A base
    // destructor would destroy the window too late for that.
    if (::IsWindow(m_hWnd)) DestroyWindow();
}

// --- Settings from the bar or the list's own styles

DWORD COXSHBListCtrl::GetBarStyle() const
{
    if (m_pBar) return m_pBar->GetBarStyle();
    if (!::IsWindow(m_hWnd)) return 0;
    const DWORD style = GetStyle();
    const DWORD exStyle = GetExStyle();
    // The list's own styles are translated so that the other methods test one set of flags. Flags
    // not set here stay clear: without a bar, dragging and dropping are allowed, while
    // auto-scrolling and the drag image are off.
    DWORD bar = 0;
    if (style & LVS_EDITLABELS) bar |= SHB_STYLE_EDIT_ITEMS;
    if (style & LVS_NOSCROLL) bar |= SHB_STYLE_NO_SCROLL;
    if (style & LVS_SHOWSELALWAYS) bar |= SHB_STYLE_SHOW_SELECTION;
    if (exStyle & 0x800) bar |= SHB_STYLE_UNDERLINE_HOT_ITEM;
    if (exStyle & 0x400) bar |= SHB_STYLE_INFO_TIPS;
    return bar;
}

int COXSHBListCtrl::GetView() const
{
    if (m_pBar) return m_pBar->GetGroupView(m_hGroup);
    if (!::IsWindow(m_hWnd)) return 1;
    // View 1 puts the label under a large picture, view 2 puts it to the right of a small one. The
    // layout, painting and rename code branch on these two values.
    return (GetStyle() & LVS_SMALLICON) ? 2 : 1;
}

LRESULT COXSHBListCtrl::SendNotify(NMSHORTCUTBAR* pNotify)
{
    if (m_pBar) return m_pBar->SendNotify(pNotify);
    pNotify->hdr.hwndFrom = m_hWnd;
    pNotify->hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(m_hWnd));
    HWND parent = ::GetParent(m_hWnd);
    // Without a parent the answer is 0, which the callers read as consent.
    if (!parent) return 0;
    return ::SendMessage(parent, WM_NOTIFY, pNotify->hdr.idFrom, reinterpret_cast<LPARAM>(pNotify));
}

LRESULT COXSHBListCtrl::Notify(UINT code, int nItem, LPARAM lParam)
{
    NMSHORTCUTBAR nm{};
    nm.hdr.code = code;
    nm.hGroup = m_hGroup;
    nm.nItem = nItem;
    nm.lParam = lParam;
    return SendNotify(&nm);
}

COLORREF COXSHBListCtrl::GetBkColor() const
{
    if (m_pBar) return m_pBar->GetListBackColor(m_hGroup);
    // The base procedure is called directly to read the stored colour without passing through this
    // class's own handling of the message.
    return static_cast<COLORREF>(const_cast<COXSHBListCtrl*>(this)->CListCtrl::WindowProc(LVM_GETBKCOLOR, 0, 0));
}

COLORREF COXSHBListCtrl::GetTextColor() const
{
    if (m_pBar) return m_pBar->GetListTextColor(m_hGroup);
    return static_cast<COLORREF>(const_cast<COXSHBListCtrl*>(this)->CListCtrl::WindowProc(LVM_GETTEXTCOLOR, 0, 0));
}

// Expects an empty CFont and fills it with a copy that belongs to the caller. The bar's font comes
// first, then the window's, then the stock GUI font.
void COXSHBListCtrl::FontOf(CFont& font) const
{
    if (m_pBar) {
        if (const LOGFONTW* lf = m_pBar->GetListFont(m_hGroup)) {
            font.CreateFontIndirect(lf);
            return;
        }
    }
    HFONT own = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
    LOGFONT lf{};
    if (!own) own = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    if (::GetObject(own, sizeof(lf), &lf)) font.CreateFontIndirect(&lf);
}

// --- Item states

int COXSHBListCtrl::SetPressedItem(int nItem)
{
    if (nItem == m_nPressedItem) return nItem;
    // A non-zero answer vetoes the change. The current item is then returned in place of the
    // previous one, so a caller that redraws the result stays within valid items. This method
    // redraws nothing itself.
    if (Notify(SHB_NOTIFY_PRESS_ITEM, nItem, 0)) return m_nPressedItem;
    const int previous = m_nPressedItem;
    m_nPressedItem = nItem;
    return previous;
}

// Follows the same veto rule as SetPressedItem. The caller has to redraw both the old and the new
// hot item.
int COXSHBListCtrl::SetHotItem(int nItem)
{
    if (nItem == m_nHotItem) return nItem;
    if (Notify(SHB_NOTIFY_HOT_ITEM, nItem, 0)) return m_nHotItem;
    const int previous = m_nHotItem;
    m_nLastHotItem = previous;
    m_nHotItem = nItem;
    return previous;
}

int COXSHBListCtrl::SetSelectedItem(int nItem)
{
    if (nItem == m_nSelectedItem) return nItem;
    if (Notify(SHB_NOTIFY_SELECT_ITEM, nItem, 0)) return m_nSelectedItem;
    const int previous = m_nSelectedItem;
    // Stored before the redraws, because they paint at once and DrawItem compares against this
    // value.
    m_nSelectedItem = nItem;
    RedrawItem(previous);
    RedrawItem(nItem);
    return previous;
}

// --- Set-up

BOOL COXSHBListCtrl::CreateEditControl() { return m_edit.CreateHidden(this); }

void COXSHBListCtrl::PreSubclassWindow()
{
    CListCtrl::PreSubclassWindow();
    // The type bits are cleared to icon view, since the arrangement is computed in CalculateLayout
    // and not by the base control.
    if (GetStyle() & LVS_TYPEMASK) ModifyStyle(LVS_TYPEMASK, 0);
    // While m_bCreating is set, the remaining set-up is not done here.
    if (m_bCreating) return;
    if (CreateEditControl()) {
        EnableToolTips(TRUE);
        // The target may be one supplied by the owner, so it is asked for rather than taken from
        // the member.
        if (COleDropTarget* target = GetDropTarget()) target->Register(this);
    }
}

// --- Layout

CImageList* COXSHBListCtrl::ViewImageList() const
{
    const int view = GetView();
    if (view != 1 && view != 2) return nullptr;
    HIMAGELIST h = reinterpret_cast<HIMAGELIST>(const_cast<COXSHBListCtrl*>(this)->CListCtrl::WindowProc(
        LVM_GETIMAGELIST, view == 1 ? LVSIL_NORMAL : LVSIL_SMALL, 0));
    // FromHandle may return a temporary wrapper, so the pointer is for immediate use and not for
    // keeping. It is null when no list is set.
    return CImageList::FromHandle(h);
}

// Returns the label relative to the item's cell, or an empty rectangle when there is nothing to
// show. In view 2 it may also move rectImage down, so callers must use the picture rectangle as it
// is afterwards.
CRect COXSHBListCtrl::CalcTextRect(int nWidth, CRect& rectImage, const CString& text) const
{
    const int view = GetView();
    CRect label(0, 0, 0, 0);
    if (text.IsEmpty() || nWidth <= 0 || (view != 1 && view != 2)) return label;
    CClientDC dc(const_cast<COXSHBListCtrl*>(this));
    CFont font;
    FontOf(font);
    CFont* old = font.GetSafeHandle() ? dc.SelectObject(&font) : nullptr;
    if (view == 1) {
        // The text wraps within the width less 4, and the 4 pixels added back form a margin of 2
        // on each side. With a width of 100 and a text 60 wide, the label is 64 wide and runs from
        // 18 to 82.
        CRect measure(0, 0, nWidth - 4, 0);
        dc.DrawText(text, &measure, DT_CALCRECT | DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_EDITCONTROL);
        const int width = measure.Width() + 4, height = measure.Height() + 4;
        label.top = rectImage.bottom;
        label.bottom = label.top + height;
        // A word that cannot be broken may measure wider than the cell; the label is then cut to
        // the full width.
        if (width > nWidth) {
            label.left = 0;
            label.right = nWidth;
        } else {
            label.left = (nWidth - width) / 2;
            label.right = label.left + width;
        }
    } else if (rectImage.Width() < nWidth) {
        // A picture as wide as the cell leaves no room, and the label stays empty. Otherwise the
        // text is measured without wrapping.
        CRect measure(0, 0, 0, 0);
        dc.DrawText(text, &measure, DT_CALCRECT | DT_VCENTER);
        const int width = measure.Width() + 4, height = measure.Height() + 4;
        label = CRect(0, rectImage.top, width, rectImage.top + height);
        // The taller part keeps its top and the other is centred against it: beside a picture 22
        // high, a label 17 high moves down by 2.
        if (height > rectImage.Height() && !rectImage.IsRectEmpty())
            rectImage.OffsetRect(0, (height - rectImage.Height()) / 2);
        else if (rectImage.Height() > height)
            label.OffsetRect(0, (rectImage.Height() - height) / 2);
        // A text without a picture starts 2 pixels in. Otherwise the whole label moves to the
        // right edge of the picture.
        if (rectImage.IsRectEmpty())
            label.left = 2;
        else
            label.OffsetRect(rectImage.right, 0);
        label.right = std::min<LONG>(label.right, nWidth);
    }
    if (old) dc.SelectObject(old);
    return label;
}

// Rebuilds the maps from nothing, since an insertion, deletion or sort changes what an index
// stands for. It paints nothing; callers repaint when they need to.
void COXSHBListCtrl::CalculateLayout()
{
    m_cells.clear();
    m_images.clear();
    m_labels.clear();
    const int count = GetItemCount();
    if (count > 0 && ::IsWindow(m_hWnd)) {
        CRect client;
        GetClientRect(&client);
        if (client.IsRectEmpty()) {
            // A window without area still gets an entry for each item, so that lookups by index
            // succeed until the next WM_SIZE brings real sizes.
            for (int i = 0; i < count; ++i) m_cells[i] = m_images[i] = m_labels[i] = client;
        } else {
            // The same 2-pixel margin at top and bottom is taken off wherever the view is
            // computed. These places have to agree, or scrolling and hit testing would be off.
            client.top += 2;
            client.bottom -= 2;
            const int view = GetView();
            CImageList* images = ViewImageList();
            int y = client.top;
            for (int i = 0; i < count; ++i) {
                const CString text = GetItemText(i, 0);
                LVITEM item{};
                item.mask = LVIF_IMAGE;
                item.iItem = i;
                item.iImage = -1;
                CListCtrl::WindowProc(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
                int image = item.iImage;
                // An index outside the image list counts as no picture, so the item is laid out
                // with its text alone.
                if (!images || image < 0 || image >= images->GetImageCount()) image = -1;
                CRect p(0, 0, 0, 0);
                if (images && image >= 0) {
                    IMAGEINFO info{};
                    if (images->GetImageInfo(image, &info)) {
                        p = info.rcImage;
                        // Three pixels around the picture leave room for the frame: DrawItem takes
                        // off 1 for the frame and 2 inside it. A 32 by 32 picture gets a rectangle
                        // of 38 by 38.
                        p.InflateRect(3, 3);
                        p.OffsetRect(-p.left, -p.top);
                    }
                }
                CRect l = CalcTextRect(client.Width(), p, text);
                int height = 0;
                if (view == 1) {
                    const int w = p.Width();
                    // Centred after the label was placed, which is fine because the label depends
                    // on the picture's bottom and not on its left edge.
                    p.left = (client.Width() - w) / 2;
                    p.right = p.left + w;
                    height = p.Height() + l.Height();
                } else {
                    height = std::max(p.Height(), l.Height());
                }
                // A cell spans the full width. With a picture of 38 and a label of 17 the first
                // cell runs from 2 to 57, and after the 6-pixel gap the next begins at 63.
                // GetGapRect relies on that gap.
                const CRect cell(client.left, y, client.right, y + height);
                m_cells[i] = cell;
                m_images[i] = p;
                m_labels[i] = l;
                y = cell.bottom + 6;
            }
        }
    }
    // The buttons depend on the height of the content, so they follow each new layout.
    CalculateScrollButtons();
}

void COXSHBListCtrl::CalculateScrollButtons()
{
    // An empty rectangle means that the button is not shown; painting, hit testing and the scroll
    // timer test for this.
    m_rectTopButton.SetRectEmpty();
    m_rectBottomButton.SetRectEmpty();
    if (!::IsWindow(m_hWnd)) return;
    CRect view;
    GetClientRect(&view);
    view.top += 2;
    view.bottom -= 2;
    if (view.Height() <= 0) return;
    const CSize size = m_pBar ? m_pBar->GetScrollButtonSize() : CSize(16, 16);
    if (m_ptOrigin.y != 0)
        m_rectTopButton = CRect(view.right - size.cx, view.top, view.right, view.top + size.cy);
    CRect scrollable;
    // The bottom button appears while the scrollable content reaches below the view. At origin 0,
    // with the view ending at 198 and the content at 300, it is shown.
    if (GetScrollableRect(&scrollable, -1) && m_ptOrigin.y + view.bottom < scrollable.bottom)
        m_rectBottomButton = CRect(view.right - size.cx, view.bottom - size.cy, view.right, view.bottom);
}

// Gives a rectangle in content coordinates: the whole height of the items, or the part now in
// view, cut off where the items end. Without items it is empty.
BOOL COXSHBListCtrl::GetViewRect(LPRECT pRect, BOOL bVisibleOnly) const
{
    if (!pRect) return FALSE;
    CRect view;
    GetClientRect(&view);
    view.top += 2;
    view.bottom -= 2;
    int largest = 0;
    for (const auto& [index, cell] : m_cells) largest = std::max<int>(largest, cell.bottom);
    if (bVisibleOnly) {
        const int viewBottom = view.bottom;
        if (m_ptOrigin.y >= 0) view.top += m_ptOrigin.y;
        view.bottom = std::min(largest, viewBottom + m_ptOrigin.y);
        view.left += m_ptOrigin.x;
        view.right += m_ptOrigin.x;
    } else {
        view.bottom = largest;
    }
    *pRect = view;
    return TRUE;
}

// Tells how far scrolling may go: the content, plus blank space below it where that is needed to
// bring a late item to the top of the view. nTop is the item meant to stand there, or -1 for the
// present one.
BOOL COXSHBListCtrl::GetScrollableRect(LPRECT pRect, int nTop) const
{
    CRect view;
    GetClientRect(&view);
    view.top += 2;
    view.bottom -= 2;
    const int v = view.Height();
    if (v <= 0 || !pRect) return FALSE;
    CRect s;
    GetViewRect(&s, FALSE);
    if (s.Height() + m_ptOrigin.y <= v) {
        // everything fits
    } else if (s.Height() <= m_ptOrigin.y + v) {
        // The view already reaches past the last item. The rectangle is extended to the view's
        // bottom so that the present origin remains a valid position.
        s.bottom += m_ptOrigin.y + v - s.Height();
    } else {
        int t = nTop == -1 ? GetTopIndex() : nTop;
        const int count = GetItemCount();
        if (t >= 0 && t < count) {
            auto it = m_cells.find(t);
            bool keep = false;
            // If the item is partly scrolled off at the top, the next one counts as the top item.
            // The last item has no next, and then no blank space is added.
            if (it != m_cells.end() && view.top + m_ptOrigin.y > it->second.top) {
                if (t == count - 1)
                    keep = true;
                else
                    ++t;
            }
            auto last = m_cells.find(count - 1);
            auto top = m_cells.find(t);
            if (!keep && last != m_cells.end() && top != m_cells.end()) {
                const int span = last->second.bottom - top->second.top;
                // With a view 200 high and 150 pixels from the top item to the end of the last, 50
                // blank pixels are added so that this item can align with the top.
                if (span < v) s.bottom += v - span;
            }
        }
    }
    *pRect = s;
    return TRUE;
}

int COXSHBListCtrl::FindItem(const LVFINDINFO* pInfo, int nStart) const
{
    const int count = GetItemCount();
    if (count <= 0 || !pInfo) return -1;
    // Searches by text or data go to the base control, which holds them. Searches by position need
    // the cells computed here.
    if (!(pInfo->flags & LVFI_NEARESTXY))
        return static_cast<int>(const_cast<COXSHBListCtrl*>(this)->CListCtrl::WindowProc(
            LVM_FINDITEM, static_cast<WPARAM>(nStart), reinterpret_cast<LPARAM>(pInfo)));
    // The caller gives a client point, while the cells are in content coordinates.
    const CPoint p(pInfo->pt.x + m_ptOrigin.x, pInfo->pt.y + m_ptOrigin.y);
    int best = -1;
    int bestDistance = 0;
    auto visit = [&](int i) -> bool {
        auto it = m_cells.find(i);
        if (it == m_cells.end()) return false;
        const CRect& cell = it->second;
        // A cell whose rows contain the point ends the search, whatever the x position. Otherwise
        // the nearest cell in the asked direction is kept.
        if (cell.PtInRect(p) || (p.y >= cell.top && p.y < cell.bottom)) {
            best = i;
            return true;
        }
        int distance = 0;
        if (pInfo->vkDirection == VK_UP)
            distance = p.y - cell.bottom;
        else if (pInfo->vkDirection == VK_DOWN)
            distance = cell.top - p.y;
        // A cell on the wrong side has a distance of zero or less and is passed over.
        if (distance > 0 && (best == -1 || distance < bestDistance)) {
            best = i;
            bestDistance = distance;
        }
        return false;
    };
    // The search begins after nStart, so -1 covers the whole list.
    for (int i = nStart + 1; i < count; ++i)
        if (visit(i)) return best;
    if (pInfo->flags & LVFI_WRAP)
        for (int i = 0; i <= nStart && i < count; ++i)
            if (visit(i)) return best;
    return best;
}

// Looks from the first row of the view downwards, so a partly visible item counts as the top one.
// The result is -1 when the items all lie above the view or there are none.
int COXSHBListCtrl::GetTopIndex() const
{
    LVFINDINFO info{};
    info.flags = LVFI_NEARESTXY;
    info.pt = POINT{0, 2};
    info.vkDirection = VK_DOWN;
    return FindItem(&info, -1);
}

int COXSHBListCtrl::GetCountPerPage() const
{
    CRect visible;
    GetViewRect(&visible, TRUE);
    if (visible.IsRectEmpty()) return 0;
    int n = 0;
    for (const auto& [index, cell] : m_cells) {
        CRect meet;
        // Cells that are partly visible are counted too.
        if (meet.IntersectRect(cell, visible)) ++n;
    }
    return n;
}

// Returns the item at a client point and puts the kind of hit in pArea. An index is also returned
// for the empty part of a cell, so callers that mean the item itself must rule out
// SHB_HT_ITEM_CELL.
int COXSHBListCtrl::HitTest(CPoint point, int* pArea, BOOL bSkipButtons) const
{
    int area = 0;
    int index = -1;
    // The buttons lie over the items and are tested first. Tips and drag positions pass
    // bSkipButtons to reach what is underneath.
    if (!bSkipButtons && !(GetBarStyle() & SHB_STYLE_NO_SCROLL)) {
        if (!m_rectTopButton.IsRectEmpty() && m_rectTopButton.PtInRect(point)) area = SHB_HT_TOP_BUTTON;
        else if (!m_rectBottomButton.IsRectEmpty() && m_rectBottomButton.PtInRect(point)) area = SHB_HT_BOTTOM_BUTTON;
        if (area) {
            if (pArea) *pArea = area;
            return -1;
        }
    }
    const CPoint p(point.x + m_ptOrigin.x, point.y + m_ptOrigin.y);
    CRect v;
    GetViewRect(&v, TRUE);
    // Outside the view the directions combine, for instance above and to the left, and the index
    // stays -1.
    if (p.x < v.left || p.x > v.right || p.y < v.top || p.y > v.bottom) {
        if (p.x < v.left) area |= LVHT_TOLEFT;
        if (p.x > v.right) area |= LVHT_TORIGHT;
        if (p.y < v.top) area |= LVHT_ABOVE;
        if (p.y > v.bottom) area |= LVHT_BELOW;
    } else {
        area = LVHT_NOWHERE;
        for (const auto& [i, cell] : m_cells) {
            if (!cell.PtInRect(p)) continue;
            const CRect image = Offset(m_images.at(i), cell.left, cell.top);
            const CRect label = Offset(m_labels.at(i), cell.left, cell.top);
            // The order goes from the narrowest part to the widest: picture, label, the box around
            // both, then the rest of the cell. Tested the other way round, the cell would hide the
            // others.
            if (!image.IsRectEmpty() && image.PtInRect(p))
                area = LVHT_ONITEMICON;
            else if (!label.IsRectEmpty() && label.PtInRect(p))
                area = LVHT_ONITEMLABEL;
            else if (BoxOf(image, label).PtInRect(p))
                area = SHB_HT_ITEM_BOX;
            else
                area = SHB_HT_ITEM_CELL;
            index = i;
            break;
        }
    }
    if (pArea) *pArea = area;
    return index;
}

// Answers in client coordinates. Code -1, used beside the list-view codes, asks for the whole
// cell; codes other than icon and label give the box around both. An item without a layout entry
// fails.
BOOL COXSHBListCtrl::GetItemRect(int nItem, LPRECT pRect, int nCode) const
{
    auto it = m_cells.find(nItem);
    if (!pRect || it == m_cells.end()) return FALSE;
    const CRect cell = it->second;
    const CRect image = Offset(m_images.at(nItem), cell.left - m_ptOrigin.x, cell.top - m_ptOrigin.y);
    const CRect label = Offset(m_labels.at(nItem), cell.left - m_ptOrigin.x, cell.top - m_ptOrigin.y);
    switch (nCode) {
    case LVIR_ICON: *pRect = image; break;
    case LVIR_LABEL: *pRect = label; break;
    case -1: *pRect = Offset(cell, -m_ptOrigin.x, -m_ptOrigin.y); break;
    default: *pRect = BoxOf(image, label); break;
    }
    return TRUE;
}

// --- Scrolling

BOOL COXSHBListCtrl::Scroll(int dx, int dy)
{
    const int count = GetItemCount();
    CRect client;
    GetClientRect(&client);
    if (count == 0 || client.IsRectEmpty()) return FALSE;
    CRect v = client;
    v.top += 2;
    v.bottom -= 2;
    // The top item expected after the move is passed on, so that the scrollable rectangle leaves
    // room for that item to reach the top.
    int t = GetTopIndex();
    if (dy < 0 && t > 0) --t;
    else if (dy > 0 && t < count - 1) ++t;
    CRect s;
    if (!GetScrollableRect(&s, t)) return FALSE;
    CRect n = Offset(v, m_ptOrigin.x + dx, m_ptOrigin.y + dy);
    if (dy < 0) {
        // The move is cut to what is left. At origin 10 with dy = -30 the new view would lie 20
        // above the content, so dy becomes -10; already at the top, it becomes 0.
        if (n.top - s.top <= dy) dy = 0;
        else if (n.top < s.top) dy += s.top - n.top;
    } else if (dy > 0) {
        if (n.bottom - s.bottom >= dy) dy = 0;
        else if (n.bottom > s.bottom) dy -= n.bottom - s.bottom;
    }
    if (dx < 0) {
        if (n.left - s.left <= dx) dx = 0;
        else if (n.left < s.left) dx += s.left - n.left;
    } else if (dx > 0) {
        if (n.right - s.right >= dx) dx = 0;
        else if (n.right > s.right) dx -= n.right - s.right;
    }
    // FALSE tells the caller that the list already stood at its limit, and nothing is repainted.
    if (dx == 0 && dy == 0) return FALSE;
    m_ptOrigin.x += dx;
    m_ptOrigin.y += dy;
    // Recomputed before the repaint, since the new origin can show or hide a button.
    CalculateScrollButtons();
    Repaint();
    return TRUE;
}

BOOL COXSHBListCtrl::EnsureVisible(int nItem, BOOL bPartialOK)
{
    auto it = m_cells.find(nItem);
    if (nItem < 0 || nItem >= GetItemCount() || it == m_cells.end()) return FALSE;
    const CRect r = it->second;
    CRect w;
    GetViewRect(&w, TRUE);
    // An item at least as high as the visible part cannot be shown whole, so this fails unless a
    // part is enough.
    if (r.Height() >= w.Height() && !bPartialOK) return FALSE;
    CRect meet;
    const bool meets = meet.IntersectRect(r, w) != FALSE;
    if (meets && bPartialOK) return TRUE;
    if (r.top >= w.top && r.bottom <= w.bottom) return TRUE;
    int dy = 0;
    // An item above the view is aligned with its top, and one below or cut off at the bottom with
    // its bottom. With a view from 2 to 198 and an item from 190 to 245, dy is 47.
    if (r.bottom <= w.top) dy = r.top - w.top;
    else if (r.top >= w.bottom) dy = r.bottom - w.bottom;
    else if (r.bottom > w.bottom) dy = r.bottom - w.bottom;
    else dy = r.top - w.top;
    Scroll(0, dy);
    if (bPartialOK) return TRUE;
    GetViewRect(&w, TRUE);
    // Scroll may have moved less than asked, so the result is checked against the new view.
    return r.top >= w.top && r.bottom <= w.bottom;
}

void COXSHBListCtrl::ScrollStep(BOOL bUp)
{
    const int count = GetItemCount();
    if (count == 0) return;
    CRect view;
    GetClientRect(&view);
    view.top += 2;
    view.bottom -= 2;
    const int viewTop = view.top + m_ptOrigin.y;
    const int viewBottom = view.bottom + m_ptOrigin.y;
    const bool hideImage = m_bDraggingOut && (GetBarStyle() & SHB_STYLE_ITEM_DRAG_IMAGE);
    // The drag image is drawn directly on the screen; it is hidden while the list repaints, or it
    // would leave traces.
    if (hideImage) CImageList::DragShowNolock(FALSE);
    int t = GetTopIndex();
    if (bUp) {
        // No item at or below the view's top means that the list is scrolled past its end, so
        // stepping up starts from the last item.
        if (t == -1) t = count - 1;
        else if (m_cells[t].top >= viewTop && t > 0) --t;
        // If the top item is partly cut off, this step just completes it; the item before it comes
        // with the next step.
        Scroll(0, m_cells[t].top - viewTop);
    } else if (t >= 0) {
        // The last item has no successor to bring to the top, so its bottom is aligned with the
        // view instead.
        if (t == count - 1)
            Scroll(0, m_cells[t].bottom - viewBottom);
        else
            Scroll(0, m_cells[t + 1].top - viewTop);
    }
    if (hideImage) CImageList::DragShowNolock(TRUE);
}

void COXSHBListCtrl::StartScroll(BOOL bUp)
{
    // StopScroll clears this flag, which the callers set before calling, so it is carried across.
    const BOOL autoScroll = m_bAutoScrolling;
    StopScroll();
    m_bAutoScrolling = autoScroll;
    const int previous = SetPressedItem(-1);
    RedrawItem(previous);
    if (bUp) {
        m_bScrollingUp = TRUE;
        Repaint(&m_rectTopButton);
    } else {
        m_bScrollingDown = TRUE;
        Repaint(&m_rectBottomButton);
    }
    // A press scrolls one step at once. During a drag the first step waits for the timer.
    if (!m_bDragOver) ScrollStep(bUp);
    UINT period = m_bAutoScrolling ? (m_pBar ? m_pBar->GetAutoScrollingDelay() : 400)
                                   : (m_pBar ? m_pBar->GetScrollingDelay() : 200);
    // Scrolling runs four times as fast during a drag: the default of 400 ms becomes 100 ms.
    if (m_bDragOver) period /= 4;
    m_nScrollPeriod = period;
    m_nScrollTimer = SetTimer(SHB_TIMER_SCROLL, period);
}

void COXSHBListCtrl::StopScroll()
{
    if (m_nScrollTimer) KillTimer(m_nScrollTimer);
    m_nScrollTimer = 0;
    if (!m_rectTopButton.IsRectEmpty()) Repaint(&m_rectTopButton);
    if (!m_rectBottomButton.IsRectEmpty()) Repaint(&m_rectBottomButton);
    m_bScrollingUp = m_bScrollingDown = m_bAutoScrolling = FALSE;
}

// --- Painting

void COXSHBListCtrl::Repaint(const CRect* pRect)
{
    if (!::IsWindow(m_hWnd)) return;
    // A hidden scroll button has an empty rectangle and needs no repaint. A null pointer, by
    // contrast, repaints the whole window.
    if (pRect && pRect->IsRectEmpty()) return;
    RedrawWindow(pRect, nullptr, kRedraw);
}

BOOL COXSHBListCtrl::RedrawItem(int nItem)
{
    // Callers pass previous items that may be -1 or already deleted, so an index out of range is
    // refused here.
    if (nItem < 0 || nItem >= GetItemCount()) return FALSE;
    CRect r;
    if (m_images.count(nItem) && GetItemRect(nItem, &r, LVIR_ICON)) Repaint(&r);
    if (GetItemRect(nItem, &r, LVIR_LABEL)) Repaint(&r);
    return TRUE;
}

void COXSHBListCtrl::RepaintItemParts(int nItem) { RedrawItem(nItem); }

void COXSHBListCtrl::FillBackground(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    CRgn region;
    region.CreateRectRgnIndirect(&client);
    for (const auto& [i, cell] : m_cells) {
        CRgn c;
        const CRect r = Offset(cell, -m_ptOrigin.x, -m_ptOrigin.y);
        c.CreateRectRgnIndirect(&r);
        // The cells do not overlap one another, so XOR cuts each one out of the client area.
        // DrawItem paints the cell backgrounds, and leaving them out here avoids flicker.
        region.CombineRgn(&region, &c, RGN_XOR);
    }
    CBrush brush(GetBkColor());
    pDC->FillRgn(&region, &brush);
}

void COXSHBListCtrl::OnPaint()
{
    CPaintDC dc(this);
    const int saved = dc.SaveDC();
    if (!(GetBarStyle() & SHB_STYLE_NO_SCROLL)) {
        DrawScrollButtons(&dc);
        // The buttons are painted first and then taken out of the clip region, so the cells below
        // cannot paint over them.
        if (!m_rectTopButton.IsRectEmpty()) dc.ExcludeClipRect(&m_rectTopButton);
        if (!m_rectBottomButton.IsRectEmpty()) dc.ExcludeClipRect(&m_rectBottomButton);
    }
    FillBackground(&dc);
    for (const auto& [i, cellContent] : m_cells) {
        const CRect cell = Offset(cellContent, -m_ptOrigin.x, -m_ptOrigin.y);
        if (cell.IsRectEmpty() || !dc.RectVisible(&cell)) continue;
        CDC memory;
        CBitmap bitmap;
        // Each visible cell is drawn in a bitmap of its own and copied in one go, so its
        // background is not seen before its content.
        if (!memory.CreateCompatibleDC(&dc) || !bitmap.CreateCompatibleBitmap(&dc, cell.Width(), cell.Height())) break;
        CBitmap* old = memory.SelectObject(&bitmap);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = 102;
        dis.CtlID = static_cast<UINT>(::GetDlgCtrlID(m_hWnd));
        dis.itemID = static_cast<UINT>(i);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = ODS_DEFAULT;
        dis.hwndItem = m_hWnd;
        dis.hDC = memory.GetSafeHdc();
        // The cell is passed with its corner at 0,0. Picture and label rectangles are relative to
        // the cell, so DrawItem uses them without an offset.
        dis.rcItem = CRect(0, 0, cell.Width(), cell.Height());
        DrawItem(&dis);
        dc.BitBlt(cell.left, cell.top, cell.Width(), cell.Height(), &memory, 0, 0, SRCCOPY);
        memory.SelectObject(old);
    }
    // Drawn last because the mark reaches into the cells on both sides of its gap.
    DrawInsertMark(&dc);
    dc.RestoreDC(saved);
}

void COXSHBListCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    const int item = static_cast<int>(dis->itemID);
    // A non-zero answer means that the owner has drawn the item. The drag image is drawn without
    // asking.
    if (!m_bDrawingDragImage && Notify(SHB_NOTIFY_DRAW_ITEM, item, reinterpret_cast<LPARAM>(dis))) return;
    CDC* pDC = CDC::FromHandle(dis->hDC);
    const COLORREF bk = GetBkColor();
    const CRect cellRect(dis->rcItem);
    pDC->FillSolidRect(&cellRect, bk);
    auto imageIt = m_images.find(item);
    auto labelIt = m_labels.find(item);
    if (imageIt == m_images.end() || labelIt == m_labels.end()) return;
    CImageList* images = ViewImageList();
    LVITEM lv{};
    lv.mask = LVIF_IMAGE;
    lv.iItem = item;
    lv.iImage = -1;
    CListCtrl::WindowProc(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&lv));
    if (images && lv.iImage >= 0 && lv.iImage < images->GetImageCount() && !imageIt->second.IsRectEmpty()) {
        CRect r = imageIt->second;
        r.DeflateRect(1, 1);
        if (!m_bDrawingDragImage) {
            const COLORREF light = SHBShiftColor(bk, 64), dark = SHBShiftColor(bk, -128);
            // A hot item gets a raised frame, or a sunken one while it is held down. The selected
            // item is sunken just when the bar shows selections, and being hot takes precedence.
            if (item == m_nHotItem) {
                if (KeyDown(VK_LBUTTON) && item == m_nPressedItem)
                    pDC->Draw3dRect(&r, dark, light);
                else
                    pDC->Draw3dRect(&r, light, dark);
            } else if (item == m_nSelectedItem && (GetBarStyle() & SHB_STYLE_SHOW_SELECTION)) {
                pDC->Draw3dRect(&r, dark, light);
            }
        }
        // With the 1 pixel taken off before, this returns to the picture's real size: 38, then 36,
        // then 32.
        r.DeflateRect(2, 2);
        images->Draw(pDC, lv.iImage, r.TopLeft(), ILD_TRANSPARENT);
    }
    const CString text = GetItemText(item, 0);
    CRect label = labelIt->second;
    if (label.IsRectEmpty() || text.IsEmpty()) return;
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(GetTextColor());
    CFont font;
    FontOf(font);
    CFont underlined;
    CFont* use = &font;
    if (item == m_nHotItem && (GetBarStyle() & SHB_STYLE_UNDERLINE_HOT_ITEM) && !m_bDrawingDragImage &&
        font.GetSafeHandle()) {
        // The underline needs a font of its own, made from the same description. The drag image
        // keeps the plain font.
        LOGFONT lf{};
        font.GetLogFont(&lf);
        lf.lfUnderline = TRUE;
        underlined.CreateFontIndirect(&lf);
        use = &underlined;
    }
    CFont* old = use->GetSafeHandle() ? pDC->SelectObject(use) : nullptr;
    if (GetView() == 1) {
        // Takes off the margin of 2 pixels that CalcTextRect added around the measured text.
        label.DeflateRect(2, 2);
        pDC->DrawText(text, &label, DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS);
    } else {
        pDC->DrawText(text, &label, DT_VCENTER | DT_SINGLELINE);
    }
    // Both fonts are local and must leave the DC before they are destroyed at the end of the
    // method.
    if (old) pDC->SelectObject(old);
}

void COXSHBListCtrl::DrawScrollButtons(CDC* pDC)
{
    if (GetBarStyle() & SHB_STYLE_NO_SCROLL) return;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    // Auto-scrolling works without a pressed button, so it counts as held when the pushed look is
    // chosen.
    const bool held = KeyDown(VK_LBUTTON) || m_bAutoScrolling;
    auto draw = [&](CRect r, UINT kind, BOOL scrolling) {
        if (r.IsRectEmpty() || !pDC->RectVisible(&r)) return;
        UINT state = kind;
        if (r.PtInRect(cursor) && scrolling && held) state |= DFCS_PUSHED;
        pDC->DrawFrameControl(&r, DFC_SCROLL, state);
    };
    draw(m_rectTopButton, DFCS_SCROLLUP, m_bScrollingUp);
    draw(m_rectBottomButton, DFCS_SCROLLDOWN, m_bScrollingDown);
}

// Returns, in content coordinates, the gap an item inserted at nIndex would open: the 6 pixels
// above a middle cell, 2 pixels below the last one, and the top margin in the remaining cases.
CRect COXSHBListCtrl::GetGapRect(int nIndex) const
{
    CRect client;
    GetClientRect(&client);
    const int count = GetItemCount();
    CRect gap(client.left, client.top, client.right, client.top + 2);
    if (count > 0 && nIndex >= 1 && nIndex < count && m_cells.count(nIndex)) {
        const int top = m_cells.at(nIndex).top;
        gap.top = top - 6;
        gap.bottom = top;
    } else if (count > 0 && nIndex == count && m_cells.count(count - 1)) {
        const int bottom = m_cells.at(count - 1).bottom;
        gap.top = bottom;
        gap.bottom = bottom + 2;
    }
    return gap;
}

// Widens the gap to the space the mark needs and converts it to client coordinates. Erasing and
// drawing both use it, so it has to cover each stroke that DrawInsertMark makes.
CRect COXSHBListCtrl::GetInsertMarkRect(int nIndex) const
{
    CRect m = Offset(GetGapRect(nIndex), -m_ptOrigin.x, -m_ptOrigin.y);
    const int count = GetItemCount();
    if (count > 0 && nIndex == count) {
        m.top = m.bottom - 10;
    } else if (nIndex <= 0 || count == 0) {
        m.bottom = m.top + 10;
    } else {
        // A gap from 57 to 63 has its middle at 60, and the mark takes rows 53 to 67, seven on
        // each side of the line.
        const int middle = m.top + m.Height() / 2;
        m.top = middle - 7;
        m.bottom = middle + 8;
    }
    return m;
}

void COXSHBListCtrl::DrawInsertMark(CDC* pDC)
{
    const int count = GetItemCount();
    // m_nInsertIndex is -1 when there is no mark, while an index equal to the count means after
    // the last item.
    if (!m_bDragOver || m_nInsertIndex < 0 || m_nInsertIndex > count) return;
    const CRect m = GetInsertMarkRect(m_nInsertIndex);
    if (!pDC->RectVisible(&m)) return;
    // The mark is black unless the background is close to black.
    CPen pen(PS_SOLID, 1, SHBColorsClose(GetBkColor(), RGB(0, 0, 0)) ? RGB(255, 255, 255) : RGB(0, 0, 0));
    CPen* old = pDC->SelectObject(&pen);
    auto stroke = [&](int x1, int y, int x2) {
        pDC->MoveTo(x1, y);
        pDC->LineTo(x2, y);
    };
    if (m_nInsertIndex == 0) {
        stroke(m.left, m.top, m.right);
        // The strokes shorten by one pixel per row, from 9 down to 0, and form a triangle at each
        // end of the line.
        for (int f = 1; f <= 10; ++f) {
            stroke(m.left, m.top + f, m.left + 10 - f);
            stroke(m.right - 10 + f, m.top + f, m.right);
        }
    } else if (m_nInsertIndex == count) {
        stroke(m.left, m.bottom - 1, m.right);
        for (int f = 1; f <= 10; ++f) {
            stroke(m.left, m.bottom - f, m.left + 10 - f);
            stroke(m.right - 10 + f, m.bottom - f, m.right);
        }
    } else {
        const int mid = (m.top + m.bottom) / 2;
        stroke(m.left, mid, m.right);
        for (int f = 1; f <= 7; ++f) {
            stroke(m.left, mid - f, m.left + 7 - f);
            stroke(m.right - 7 + f, mid - f, m.right);
            stroke(m.left, mid + f, m.left + 7 - f);
            stroke(m.right - 7 + f, mid + f, m.right);
        }
    }
    pDC->SelectObject(old);
}

// --- Mouse

void COXSHBListCtrl::CheckMouseOver()
{
    CPoint cursor;
    ::GetCursorPos(&cursor);
    // The real cursor position is read because this also runs from a timer message that carries
    // none. Another window lying over the list counts as outside.
    if (::WindowFromPoint(cursor) == m_hWnd && IsWindowEnabled()) {
        // The timer keeps checking while the mouse is inside, which is how its leaving is noticed
        // when no further mouse messages arrive.
        if (!m_nHoverTimer) m_nHoverTimer = SetTimer(SHB_TIMER_HOVER, 200);
        m_bMouseInside = TRUE;
    } else if (!KeyDown(VK_LBUTTON)) {
        if (m_nHoverTimer) KillTimer(m_nHoverTimer);
        m_nHoverTimer = 0;
        m_bMouseInside = FALSE;
        const int previous = SetHotItem(-1);
        RedrawItem(previous);
        return;
    } else {
        // With the button held outside the list the timer goes on, so the state is settled once
        // the button is released or the mouse returns.
        m_bMouseInside = FALSE;
    }
    UpdateHotItem();
}

void COXSHBListCtrl::UpdateHotItem()
{
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    int area = 0;
    int item = HitTest(cursor, &area);
    // Just the picture and the label make an item hot, not the space around them.
    if (!m_bMouseInside || area == SHB_HT_ITEM_CELL || area == SHB_HT_ITEM_BOX) item = -1;
    const int previous = SetHotItem(item);
    const DWORD style = GetBarStyle();
    if (m_nDragItem == -1 && item != -1 && !(style & SHB_STYLE_NO_ITEM_DRAG) && item == m_nDragCandidate) {
        const int dx = cursor.x - m_ptPress.x, dy = cursor.y - m_ptPress.y;
        // The two distances are added: a move of 5 and 4 starts a drag, one of 4 and 4 does not.
        // This keeps a slightly unsteady click from becoming a drag.
        if (std::abs(dx) + std::abs(dy) > 8) {
            // The hot spot was measured at the press. Moving it by the same distance gives the
            // cursor's present place in the item's box.
            m_ptHotSpot.Offset(dx, dy);
            BeginDragItem(item);
        }
    }
    // The candidate holds just while the button is down and no drag has begun, so a later press
    // has to name it again.
    if (!(KeyDown(VK_LBUTTON) && m_nDragItem == -1)) m_nDragCandidate = -1;
    RedrawItem(item);
    RedrawItem(previous);
    if (m_bScrollingUp && area != SHB_HT_TOP_BUTTON) Repaint(&m_rectTopButton);
    if (m_bScrollingDown && area != SHB_HT_BOTTOM_BUTTON) Repaint(&m_rectBottomButton);
    if ((style & SHB_STYLE_AUTO_SCROLL) && m_nDragItem == -1 && !m_bDraggingOut) {
        if (area == SHB_HT_TOP_BUTTON && !m_bScrollingUp) {
            // Set before StartScroll, which chooses the delay by this flag.
            m_bAutoScrolling = TRUE;
            StartScroll(TRUE);
        } else if (area == SHB_HT_BOTTOM_BUTTON && !m_bScrollingDown) {
            m_bAutoScrolling = TRUE;
            StartScroll(FALSE);
        }
    }
    // Auto-scrolling ends when the mouse leaves its button. Scrolling by a held button is left to
    // the button's release.
    if (m_bAutoScrolling && ((m_bScrollingUp && area != SHB_HT_TOP_BUTTON) ||
                             (m_bScrollingDown && area != SHB_HT_BOTTOM_BUTTON)))
        StopScroll();
}

void COXSHBListCtrl::OnLButtonDown(CPoint point)
{
    if (CWnd* parent = GetParent()) parent->ShowWindow(SW_SHOW);
    int area = 0;
    const int item = HitTest(point, &area);
    if (item != -1 && area != SHB_HT_ITEM_CELL) {
        // A press is just recorded. Selection follows in OnLButtonUp if the button is released
        // over the same item.
        const int previous = SetPressedItem(item);
        if (!(GetBarStyle() & SHB_STYLE_NO_ITEM_DRAG)) {
            // Marks the item as one that may be dragged; UpdateHotItem starts the drag once the
            // mouse has moved far enough.
            m_nDragCandidate = item;
            m_ptPress = point;
            if (GetBarStyle() & SHB_STYLE_ITEM_DRAG_IMAGE) {
                CRect box;
                GetItemRect(item, &box, LVIR_BOUNDS);
                m_ptHotSpot = CPoint(point.x - box.left, point.y - box.top);
            }
        }
        RedrawItem(item);
        RedrawItem(previous);
    }
    if (area == SHB_HT_TOP_BUTTON)
        StartScroll(TRUE);
    else if (area == SHB_HT_BOTTOM_BUTTON)
        StartScroll(FALSE);
    else if (m_bAutoScrolling)
        StopScroll();
}

void COXSHBListCtrl::OnLButtonUp(CPoint point)
{
    m_nDragCandidate = -1;
    int area = 0;
    const int item = HitTest(point, &area);
    if (item != -1 && area != SHB_HT_ITEM_CELL) {
        // Releasing over a different item than the pressed one selects nothing.
        if (item == m_nPressedItem) {
            const int previous = SetSelectedItem(item);
            RedrawItem(previous);
        }
        RedrawItem(item);
    }
    if (m_bScrollingUp || m_bScrollingDown) StopScroll();
}

void COXSHBListCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == SHB_TIMER_HOVER) {
        // During a drag over the list the hot item stays cleared, so hover checks are left out.
        if (!m_bDragOver) PostMessage(SHB_MSG_CHECK_MOUSE);
        return;
    }
    if (nIDEvent != SHB_TIMER_SCROLL) return;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    int area = 0;
    HitTest(cursor, &area);
    // In a drag the cursor stands in an edge zone and not on a button, so the running direction
    // supplies the area.
    if (m_bDragOver) area = m_bScrollingUp ? SHB_HT_TOP_BUTTON : SHB_HT_BOTTOM_BUTTON;
    if (m_bScrollingUp && area == SHB_HT_TOP_BUTTON) {
        Repaint(&m_rectTopButton);
        ScrollStep(TRUE);
        // The step recomputed the buttons. An empty rectangle now means that the end is reached
        // and the timer can stop.
        if (m_rectTopButton.IsRectEmpty()) StopScroll();
    } else if (m_bScrollingDown && area == SHB_HT_BOTTOM_BUTTON) {
        Repaint(&m_rectBottomButton);
        ScrollStep(FALSE);
        if (m_rectBottomButton.IsRectEmpty()) StopScroll();
    }
}

// --- Renaming

COXSHBEdit* COXSHBListCtrl::EditItem(int nItem)
{
    if (!(GetBarStyle() & SHB_STYLE_EDIT_ITEMS)) return nullptr;
    if (nItem < 0 || nItem >= GetItemCount() || !m_cells.count(nItem)) return nullptr;
    if (m_nEditedItem != -1) {
        // The open rename is finished while m_nEditedItem still names its item, because OnEditDone
        // runs inside this call and stores the text there.
        m_edit.FinishEdit(TRUE);
        m_nEditedItem = -1;
    }
    const CString text = GetItemText(nItem, 0);
    if (Notify(SHB_NOTIFY_BEGIN_RENAME_ITEM, nItem, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(text)))) return nullptr;
    CRect v;
    GetClientRect(&v);
    v.top += 2;
    v.bottom -= 2;
    CRect l;
    GetItemRect(nItem, &l, LVIR_LABEL);
    if (l.IsRectEmpty()) {
        // An item without text has no label, so the place is measured for one blank. Copies are
        // passed because CalcTextRect may move the picture rectangle, and the layout must not
        // change.
        CRect image = m_images[nItem];
        CRect cell = m_cells[nItem];
        l = CalcTextRect(cell.Width(), image, u" ");
        l.OffsetRect(cell.left - m_ptOrigin.x, cell.top - m_ptOrigin.y);
    }
    // The label has to lie wholly inside the view; an item that is scrolled partly out is not
    // edited until it has been brought into view.
    if (l.IsRectEmpty() || l.left < v.left || l.top < v.top || l.right > v.right || l.bottom > v.bottom) return nullptr;
    const int view = GetView();
    if (view == 2) l.OffsetRect(-2, 0);
    CFont font;
    FontOf(font);
    SHB_EDIT_PARAMS p{};
    // Covers the eight flags from SHB_EP_TEXT to SHB_EP_MIN_RECT. The two colour flags are left
    // out, so the edit takes the system colours.
    p.nMask = 0xFF;
    p.lpszText = text;
    p.rectDisplay = l;
    p.bAutoSize = TRUE;
    p.nSelStart = 0;
    p.nSelEnd = -1;
    p.pFont = &font;
    if (view == 1) {
        p.dwStyle = WS_BORDER | ES_MULTILINE | ES_CENTER | ES_AUTOVSCROLL;
        CRect minimum = l;
        // A very narrow label is widened to 10 pixels around its middle, so that the edit is wide
        // enough to see.
        if (minimum.Width() < 10) {
            minimum.left = (l.left + l.right - 10) / 2;
            minimum.right = minimum.left + 10;
        }
        // In view 1 the edit may use the full width and grow down to the end of the view as the
        // text wraps.
        CRect bound(v.left, l.top, v.right, v.bottom);
        // ValidateParams refuses a minimum outside the bound, so the bound is widened to hold it.
        bound.left = std::min(bound.left, minimum.left);
        bound.right = std::max(bound.right, minimum.right);
        p.rectMin = minimum;
        p.rectBound = bound;
    } else {
        p.dwStyle = WS_BORDER | ES_AUTOHSCROLL;
        // In view 2 the edit stays one line high and grows just to the right.
        CRect bound(l.left, l.top, v.right, l.bottom);
        bound.right = std::max<LONG>(bound.right, l.left + 10);
        CRect minimum = l;
        minimum.right = std::max<LONG>(minimum.right, l.left + 10);
        p.rectMin = minimum;
        p.rectBound = bound;
    }
    if (!CreateEditControl() || !m_edit.StartEdit(&p)) return nullptr;
    // Set after a successful start, because OnEditDone uses it to find the item that receives the
    // text.
    m_nEditedItem = nItem;
    return &m_edit;
}

LRESULT COXSHBListCtrl::OnEditDone(NMSHBEDIT* pNotify)
{
    if (pNotify->bOK && m_nEditedItem != -1) {
        CString text;
        m_edit.GetWindowText(text);
        // The new text is stored when the owner answers 0; another answer keeps the old one.
        if (Notify(SHB_NOTIFY_END_RENAME_ITEM, m_nEditedItem, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(text))) ==
            0) {
            LVITEM item{};
            item.iSubItem = 0;
            item.pszText = const_cast<LPTSTR>(static_cast<LPCTSTR>(text));
            // Sent as a message and not to the base directly, so that WindowProc lays out and
            // repaints the list for the new text.
            SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(m_nEditedItem), reinterpret_cast<LPARAM>(&item));
        }
    }
    m_nEditedItem = -1;
    return 0;
}

// --- Tips

INT_PTR COXSHBListCtrl::OnToolHitTest(CPoint point, TTTOOLINFOW* pTI) const
{
    if (!(GetBarStyle() & SHB_STYLE_INFO_TIPS)) return -1;
    int area = 0;
    const int item = HitTest(point, &area, TRUE);
    if (item == -1 || area == SHB_HT_ITEM_CELL) return -1;
    if (pTI) {
        pTI->hwnd = m_hWnd;
        CRect box;
        GetItemRect(item, &box, LVIR_BOUNDS);
        pTI->rect = box;
        // The id is the index plus one, because OnNeedTipText treats 0 as no item. It subtracts
        // the one again.
        pTI->uId = static_cast<UINT_PTR>(item + 1);
        // The text is not given here but requested through TTN_NEEDTEXTW when the tip is about to
        // show.
        pTI->lpszText = LPSTR_TEXTCALLBACK;
    }
    return item + 1;
}

LRESULT COXSHBListCtrl::OnNeedTipText(NMHDR* pHdr)
{
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(pHdr);
    if (pHdr->idFrom == 0) return 0;
    SHB_ITEM_TIP_RECORD record{};
    const LRESULT result = Notify(SHB_NOTIFY_GET_ITEM_TIP_TEXT, static_cast<int>(pHdr->idFrom) - 1,
                                  reinterpret_cast<LPARAM>(&record));
    std::memcpy(info->szText, record.szText, sizeof(info->szText));
    info->szText[79] = 0;
    // A text in the owner's own buffer takes precedence over the 80 characters copied above. Its
    // pointer is used after the notification returns, so the buffer must outlast it.
    info->lpszText = record.lpszText ? record.lpszText : info->szText;
    info->hinst = record.hinst;
    return result;
}

// --- Drop source and target

COleDropSource* COXSHBListCtrl::GetDropSource()
{
    NMSHORTCUTBAR nm{};
    nm.hdr.code = SHB_NOTIFY_GET_DROP_SOURCE;
    nm.hGroup = m_hGroup;
    nm.nItem = -1;
    // The owner must both answer non-zero and fill in the pointer to replace the built-in source.
    if (SendNotify(&nm) && nm.lParam) return reinterpret_cast<COleDropSource*>(nm.lParam);
    m_dropSource.SetOwner(this);
    return &m_dropSource;
}

COleDropTarget* COXSHBListCtrl::GetDropTarget()
{
    NMSHORTCUTBAR nm{};
    nm.hdr.code = SHB_NOTIFY_GET_DROP_TARGET;
    nm.hGroup = m_hGroup;
    nm.nItem = -1;
    if (SendNotify(&nm) && nm.lParam) return reinterpret_cast<COleDropTarget*>(nm.lParam);
    return &m_dropTarget;
}

// Packs an item into the bytes that travel with a drag: text, item data, pictures and the owner's
// extra data. An invalid index gives an empty result.
std::vector<BYTE> COXSHBListCtrl::BuildItemBlock(int nItem)
{
    if (nItem < 0 || nItem >= GetItemCount()) return {};
    ShortcutItemBlock block;
    const CString text = GetItemText(nItem, 0);
    block.text = static_cast<LPCTSTR>(text);
    // Item data is pointer-sized here; the block keeps 4 bytes of it, and
    // a drop within this list takes the whole value from the item itself.
    block.dwItemData = static_cast<DWORD>(GetItemData(nItem));
    SHB_DRAG_DATA extra{};
    Notify(SHB_NOTIFY_GET_DRAG_DATA, nItem, reinterpret_cast<LPARAM>(&extra));
    LVITEM lv{};
    lv.mask = LVIF_IMAGE;
    lv.iItem = nItem;
    lv.iImage = -1;
    CListCtrl::WindowProc(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&lv));
    if (lv.iImage >= 0) {
        // The picture is saved from both lists where they have it, so that the receiver can show
        // the item in either view.
        for (int kind : {LVSIL_NORMAL, LVSIL_SMALL}) {
            CImageList* list = CImageList::FromHandle(
                reinterpret_cast<HIMAGELIST>(CListCtrl::WindowProc(LVM_GETIMAGELIST, static_cast<WPARAM>(kind), 0)));
            if (!list || lv.iImage >= list->GetImageCount()) continue;
            ShortcutItemImage image;
            image.nListKind = kind == LVSIL_NORMAL ? 0 : 1;
            image.bytes = COXShortcutBar::SaveImageToBuffer(lv.iImage, list);
            if (!image.bytes.empty()) block.images.push_back(std::move(image));
        }
    }
    if (extra.nSize > 0 && extra.pData) {
        const BYTE* bytes = static_cast<const BYTE*>(extra.pData);
        // The owner's bytes are copied here, so its buffer need not last beyond this method.
        block.extra.assign(bytes, bytes + extra.nSize);
    }
    return WriteShortcutItemBlock(block);
}

void COXSHBListCtrl::BeginDragItem(int nItem)
{
    if (nItem == m_nDragItem) return;
    m_nDragItem = nItem;
    if (nItem == -1) return;
    // The owner receives the address of the hot spot and can change it before the drag image is
    // made.
    Notify(SHB_NOTIFY_BEGIN_DRAG_ITEM, nItem, reinterpret_cast<LPARAM>(&m_ptHotSpot));
    auto* source = new COleDataSource;
    const CString text = GetItemText(nItem, 0);
    // Counts the terminating zero: "abc" takes 4 characters, which is 8 bytes.
    const size_t textBytes = (static_cast<size_t>(text.GetLength()) + 1) * sizeof(TCHAR);
    if (HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, textBytes)) {
        std::memcpy(::GlobalLock(h), static_cast<LPCTSTR>(text), textBytes);
        ::GlobalUnlock(h);
        // The data source takes over the memory block, so it is not freed here.
        source->CacheGlobalData(CF_UNICODETEXT, h);
    }
    const std::vector<BYTE> block = BuildItemBlock(nItem);
    if (HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, block.size())) {
        std::memcpy(::GlobalLock(h), block.data(), block.size());
        ::GlobalUnlock(h);
        // The private format carries the whole item for shortcut lists; the plain text above
        // serves other programs.
        source->CacheGlobalData(static_cast<CLIPFORMAT>(OXShortcutBarItemFormat()), h);
    }
    // Posted, so that the drag loop starts after the current mouse handling has returned. The data
    // source travels with the message, and OnStartDragDrop deletes it.
    PostMessage(SHB_MSG_START_DRAG_DROP, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(source));
}

LRESULT COXSHBListCtrl::OnStartDragDrop(int nItem, COleDataSource* pDataSource)
{
    // If the owner refuses, the data source is deleted and the drag item reset, or a new drag of
    // the same item would be ignored.
    if (Notify(SHB_NOTIFY_BEGIN_DRAG_DROP, nItem, reinterpret_cast<LPARAM>(pDataSource))) {
        delete pDataSource;
        m_nDragItem = -1;
        return 0;
    }
    const int previous = SetPressedItem(-1);
    RedrawItem(previous);
    RedrawItem(nItem);
    // Set before DoDragDrop because the drop handlers run inside that call and use the flag to
    // recognise the list's own drag.
    m_bDraggingOut = TRUE;
    COleDropSource* source = GetDropSource();
    const bool withImage = (GetBarStyle() & SHB_STYLE_ITEM_DRAG_IMAGE) != 0;
    if (withImage) {
        delete m_pDragImage;
        m_pDragImage = CreateDragImage(nItem);
        if (m_pDragImage) m_pDragImage->BeginDrag(0, m_ptHotSpot);
    }
    // Does not return until the drop or the cancellation. By then OnDrop may already have inserted
    // the copy into this list.
    const DROPEFFECT effect = pDataSource->DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, nullptr, source);
    if (effect == DROPEFFECT_MOVE) {
        int index = nItem;
        // A copy inserted at or before the source pushes the source down by one: with item 5
        // dropped at index 2, the original to delete is now item 6.
        if (m_nInsertIndex != -1 && m_nInsertIndex <= nItem) ++index;
        SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index));
    }
    const bool intoHere = m_nInsertIndex != -1;
    m_nInsertIndex = -1;
    m_bDraggingOut = FALSE;
    if (withImage) CImageList::EndDrag();
    m_nDragItem = -1;
    delete pDataSource;
    if (effect == DROPEFFECT_MOVE || (effect == DROPEFFECT_COPY && intoHere)) Repaint();
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    WPARAM keys = 0;
    if (KeyDown(VK_CONTROL)) keys |= MK_CONTROL;
    if (KeyDown(VK_SHIFT)) keys |= MK_SHIFT;
    // The drag loop consumed the release of the button. Sending one here lets OnLButtonUp clear
    // the drag candidate and stop scrolling.
    SendMessage(WM_LBUTTONUP, keys, MAKELPARAM(cursor.x, cursor.y));
    Notify(SHB_NOTIFY_END_DRAG_DROP, 0, static_cast<LPARAM>(effect));
    return 0;
}

CImageList* COXSHBListCtrl::CreateDragImage(int nItem)
{
    auto it = m_cells.find(nItem);
    if (it == m_cells.end()) return nullptr;
    const CRect cell = it->second;
    CRect box;
    GetItemRect(nItem, &box, LVIR_BOUNDS);
    // GetItemRect answers in client coordinates, while the bitmap holds the cell from 0,0, so the
    // cell's client position is taken off.
    box.OffsetRect(-(cell.left - m_ptOrigin.x), -(cell.top - m_ptOrigin.y));
    if (box.IsRectEmpty() || cell.IsRectEmpty()) return nullptr;
    CClientDC dc(this);
    CDC memory, part;
    CBitmap whole, piece;
    if (!memory.CreateCompatibleDC(&dc) || !part.CreateCompatibleDC(&dc) ||
        !whole.CreateCompatibleBitmap(&dc, cell.Width(), cell.Height()) ||
        !piece.CreateCompatibleBitmap(&dc, box.Width(), box.Height()))
        return nullptr;
    CBitmap* oldWhole = memory.SelectObject(&whole);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = 102;
    dis.itemID = static_cast<UINT>(nItem);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = ODS_DEFAULT;
    dis.hwndItem = m_hWnd;
    dis.hDC = memory.GetSafeHdc();
    dis.rcItem = CRect(0, 0, cell.Width(), cell.Height());
    // While this is set, DrawItem does not ask the owner and leaves out the frame and the
    // underline.
    m_bDrawingDragImage = TRUE;
    DrawItem(&dis);
    m_bDrawingDragImage = FALSE;
    CBitmap* oldPiece = part.SelectObject(&piece);
    part.BitBlt(0, 0, box.Width(), box.Height(), &memory, box.left, box.top, SRCCOPY);
    // A bitmap must be out of its DC before an image list can take it.
    part.SelectObject(oldPiece);
    memory.SelectObject(oldWhole);
    auto* list = new CImageList;
    // Pixels in the background colour become the transparent part of the image. The finished list
    // belongs to the caller.
    if (!list->Create(box.Width(), box.Height(), ILC_MASK, 0, 1) || list->Add(&piece, GetBkColor()) < 0) {
        delete list;
        return nullptr;
    }
    return list;
}

LRESULT COXSHBListCtrl::OnDragEnter(SHBDropTargetEvent* pEvent)
{
    if (GetBarStyle() & SHB_STYLE_NO_DROP) return 0;
    // Stays set until the drag leaves or drops. Meanwhile hover checks are skipped, and inserting
    // or deleting an item does not repaint.
    m_bDragOver = TRUE;
    const int previous = SetHotItem(-1);
    RedrawItem(previous);
    if (Notify(SHB_NOTIFY_DRAG_ENTER, -1, reinterpret_cast<LPARAM>(pEvent))) return 1;
    if ((GetBarStyle() & SHB_STYLE_ITEM_DRAG_IMAGE) && m_bDraggingOut) {
        CPoint screen = pEvent->point;
        // The drag image is tied to the desktop window, so its position is given in screen
        // coordinates.
        ClientToScreen(&screen);
        CImageList::DragEnter(CWnd::GetDesktopWindow(), screen);
    }
    return OnDragOver(pEvent);
}

LRESULT COXSHBListCtrl::OnDragOver(SHBDropTargetEvent* pEvent)
{
    if (GetBarStyle() & SHB_STYLE_NO_DROP) return 0;
    if (Notify(SHB_NOTIFY_DRAG_OVER, -1, reinterpret_cast<LPARAM>(pEvent))) return 1;
    const bool withImage = (GetBarStyle() & SHB_STYLE_ITEM_DRAG_IMAGE) && m_bDraggingOut;
    if (withImage) {
        CPoint screen = pEvent->point;
        ClientToScreen(&screen);
        CImageList::DragMove(screen);
    }
    const CPoint point = pEvent->point;
    const int y = point.y + m_ptOrigin.y;
    CRect c;
    GetClientRect(&c);
    c.top += 2;
    c.bottom -= 2;
    CRect s;
    GetViewRect(&s, FALSE);
    // The Ctrl key chooses copying; otherwise the item is moved.
    DROPEFFECT effect = (pEvent->dwKeyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    int index = -1;
    const int count = GetItemCount();
    // Data without the private item format is refused, even when it offers text.
    if (!pEvent->pDataObject ||
        !pEvent->pDataObject->IsDataAvailable(static_cast<CLIPFORMAT>(OXShortcutBarItemFormat()))) {
        effect = DROPEFFECT_NONE;
    } else if (y <= s.top || count == 0) {
        index = 0;
    } else if (y > s.bottom) {
        index = count;
    } else {
        int area = 0;
        const int hit = HitTest(point, &area, TRUE);
        // A drop is accepted in the gaps between cells, not on a cell itself.
        if (!c.PtInRect(point) || hit != -1) {
            effect = DROPEFFECT_NONE;
        } else {
            LVFINDINFO info{};
            info.flags = LVFI_NEARESTXY;
            info.pt = point;
            info.vkDirection = VK_DOWN;
            // The next cell below the cursor gives the insertion index: in the gap from 57 to 63
            // between items 0 and 1, the result is 1. With no cell below, the item goes to the
            // end.
            index = FindItem(&info, -1);
            if (index == -1) index = count;
        }
    }
    if (index == -1) effect = DROPEFFECT_NONE;
    CRect zone = c;
    // The outer 8 pixels of the view scroll the list. With a view from 2 to 198, that is above 10
    // and below 190.
    zone.DeflateRect(0, 8);
    if (point.y < zone.top) {
        if (!m_bScrollingUp && !m_rectTopButton.IsRectEmpty()) {
            m_bAutoScrolling = TRUE;
            StartScroll(TRUE);
        }
    } else if (point.y > zone.bottom) {
        if (!m_bScrollingDown && !m_rectBottomButton.IsRectEmpty()) {
            m_bAutoScrolling = TRUE;
            StartScroll(FALSE);
        }
    } else if (m_bAutoScrolling) {
        StopScroll();
    }
    // The mark is repainted just when its place changes, since this runs for each movement of the
    // mouse.
    if (index != m_nInsertIndex) {
        if (withImage) CImageList::DragShowNolock(FALSE);
        const CRect oldMark = GetInsertMarkRect(m_nInsertIndex);
        const bool hadMark = m_nInsertIndex != -1;
        // The index is cleared before the old place is repainted; otherwise DrawInsertMark would
        // draw the mark there again.
        m_nInsertIndex = -1;
        if (hadMark) Repaint(&oldMark);
        m_nInsertIndex = index;
        if (index != -1) {
            const CRect mark = GetInsertMarkRect(index);
            Repaint(&mark);
        }
        if (withImage) CImageList::DragShowNolock(TRUE);
    }
    // The accepted effect goes back in the event, while the return value 1 says that the message
    // was handled.
    pEvent->nResult = static_cast<LRESULT>(effect);
    return 1;
}

LRESULT COXSHBListCtrl::OnDragLeave(SHBDropTargetEvent* pEvent)
{
    if (GetBarStyle() & SHB_STYLE_NO_DROP) return 0;
    if (!Notify(SHB_NOTIFY_DRAG_LEAVE, -1, reinterpret_cast<LPARAM>(pEvent))) {
        if ((GetBarStyle() & SHB_STYLE_ITEM_DRAG_IMAGE) && m_bDraggingOut)
            CImageList::DragLeave(CWnd::GetDesktopWindow());
        const CRect mark = GetInsertMarkRect(m_nInsertIndex);
        const bool hadMark = m_nInsertIndex != -1;
        // Cleared before the repaint, which then removes the mark. OnStartDragDrop also learns
        // from the -1 that the item did not land in this list.
        m_nInsertIndex = -1;
        if (hadMark) Repaint(&mark);
        if (m_bAutoScrolling) StopScroll();
    }
    m_bDragOver = FALSE;
    return 1;
}

// Rebuilds an item from the bytes of a drag and inserts it at nIndex. bFromHere says that the
// source is in this list. FALSE is returned for a block or picture that cannot be read, or when
// the insertion fails.
BOOL COXSHBListCtrl::InsertFromBlock(const BYTE* pBlock, size_t nSize, int nIndex, BOOL bFromHere)
{
    ShortcutItemBlock block;
    if (!ReadShortcutItemBlock(pBlock, nSize, block)) return FALSE;
    // Every image must read back before anything is added anywhere.
    std::vector<std::pair<int, std::unique_ptr<CImageList>>> images;
    for (const ShortcutItemImage& image : block.images) {
        auto one = std::make_unique<CImageList>();
        if (COXShortcutBar::LoadImageFromBuffer(image.bytes.data(), one.get(), image.bytes.size()) < 0) return FALSE;
        images.emplace_back(image.nListKind == 0 ? LVSIL_NORMAL : LVSIL_SMALL, std::move(one));
    }
    int imageIndex = -1;
    for (auto& [kind, one] : images) {
        HIMAGELIST current = reinterpret_cast<HIMAGELIST>(CListCtrl::WindowProc(LVM_GETIMAGELIST, static_cast<WPARAM>(kind), 0));
        CImageList* target = CImageList::FromHandle(current);
        if (!target) {
            // A list without images of this kind falls back on its own image list member.
            target = kind == LVSIL_NORMAL ? &m_ilNormal : &m_ilSmall;
            CListCtrl::WindowProc(LVM_SETIMAGELIST, static_cast<WPARAM>(kind),
                                  reinterpret_cast<LPARAM>(target->GetSafeHandle()));
        }
        HICON icon = one->ExtractIcon(0);
        // The own image list is created with the first picture and takes its size. Its handle
        // exists just from here on, so it is set on the control now.
        if (!target->GetSafeHandle()) {
            int cx = 0, cy = 0;
            one->GetIconSize(cx, cy);
            target->Create(cx, cy, ILC_MASK | ILC_COLOR32, 1, 1);
            CListCtrl::WindowProc(LVM_SETIMAGELIST, static_cast<WPARAM>(kind),
                                  reinterpret_cast<LPARAM>(target->GetSafeHandle()));
        }
        const int added = icon ? target->Add(icon) : -1;
        // The image list keeps its own copy, so the extracted icon has to be destroyed here.
        if (icon) ::DestroyIcon(icon);
        if (added >= 0) imageIndex = added;
    }
    LVITEM item{};
    item.mask = LVIF_TEXT;
    item.iItem = nIndex;
    item.pszText = const_cast<LPTSTR>(block.text.c_str());
    if (imageIndex >= 0) {
        item.mask |= LVIF_IMAGE;
        item.iImage = imageIndex;
    }
    if (bFromHere && m_nDragItem >= 0 && m_nDragItem < GetItemCount()) {
        item.mask |= LVIF_PARAM;
        // The source item is still in place during the drop, because a moved item is deleted after
        // DoDragDrop returns.
        item.lParam = static_cast<LPARAM>(GetItemData(m_nDragItem));
    }
    // Sent as a message so that WindowProc shifts the stored indexes and lays out the list. Since
    // m_bDragOver is still set, the repaint is left to the end of the drag.
    const int inserted = static_cast<int>(SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
    if (inserted < 0) return FALSE;
    if (!block.extra.empty()) {
        SHB_DRAG_DATA extra{static_cast<int>(block.extra.size()), block.extra.data()};
        // Sent after the insertion, when the owner has an index to attach its data to.
        Notify(SHB_NOTIFY_DROP_DRAG_DATA, inserted, reinterpret_cast<LPARAM>(&extra));
    }
    return TRUE;
}

LRESULT COXSHBListCtrl::OnDrop(SHBDropTargetEvent* pEvent)
{
    if (GetBarStyle() & SHB_STYLE_NO_DROP) return 0;
    if (Notify(SHB_NOTIFY_DROP, -1, reinterpret_cast<LPARAM>(pEvent))) {
        m_bDragOver = FALSE;
        return 1;
    }
    // Tells whether the drag began in this list; the two cases divide the cleaning up differently.
    const bool fromHere = m_bDraggingOut != FALSE;
    BOOL result = FALSE;
    const DROPEFFECT effect = pEvent->dropEffect;
    if ((effect & (DROPEFFECT_COPY | DROPEFFECT_MOVE)) && m_nInsertIndex != -1 && pEvent->pDataObject) {
        HGLOBAL h = pEvent->pDataObject->GetGlobalData(static_cast<CLIPFORMAT>(OXShortcutBarItemFormat()));
        if (h) {
            const auto* bytes = static_cast<const BYTE*>(::GlobalLock(h));
            // GlobalSize can exceed the size asked for at allocation, so this is an upper limit
            // for the reader and not the exact length.
            const size_t size = ::GlobalSize(h);
            result = bytes ? InsertFromBlock(bytes, size, m_nInsertIndex, fromHere) : FALSE;
            ::GlobalUnlock(h);
            ::GlobalFree(h);
        }
        if (!fromHere) {
            // Cleared here for items from elsewhere. For the list's own drag the index must
            // survive, because OnStartDragDrop needs it to find the original.
            m_nInsertIndex = -1;
            Repaint();
        }
    }
    if (!result && !fromHere) {
        const CRect mark = GetInsertMarkRect(m_nInsertIndex);
        if (m_nInsertIndex != -1) {
            m_nInsertIndex = -1;
            Repaint(&mark);
        }
    }
    pEvent->nResult = result;
    m_bDragOver = FALSE;
    // For its own drag the list sends this notification from OnStartDragDrop, so it is not sent
    // twice.
    if (!fromHere) Notify(SHB_NOTIFY_END_DRAG_DROP, -1, result ? static_cast<LPARAM>(effect) : 0);
    return 1;
}

// --- Messages

LRESULT COXSHBListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // OnPaint covers the whole client area, so erasing it first would just cause flicker.
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: OnPaint(); return 0;
    case WM_SIZE: {
        const LRESULT r = CListCtrl::WindowProc(message, wParam, lParam);
        CalculateLayout();
        return r;
    }
    case WM_MOUSEMOVE: {
        const LRESULT r = CListCtrl::WindowProc(message, wParam, lParam);
        // While an item or a group title is being renamed, moving the mouse changes no hot item
        // and starts no drag.
        if (m_nEditedItem == -1 && !(m_pBar && m_pBar->GetEditedGroup())) CheckMouseOver();
        return r;
    }
    case WM_LBUTTONDOWN:
    // A double click is handled as another press. The base control sees neither message, so its
    // own selection and dragging do not start.
    case WM_LBUTTONDBLCLK: OnLButtonDown(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); return 0;
    case WM_LBUTTONUP: OnLButtonUp(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); return 0;
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN: return 0;
    case WM_TIMER:
        // Timers with other ids are left to the base control.
        if (wParam == SHB_TIMER_SCROLL || wParam == SHB_TIMER_HOVER) {
            OnTimer(wParam);
            return 0;
        }
        break;
    case WM_DESTROY: {
        const LRESULT r = CListCtrl::WindowProc(message, wParam, lParam);
        if (m_nScrollTimer) KillTimer(m_nScrollTimer);
        if (m_nHoverTimer) KillTimer(m_nHoverTimer);
        m_nScrollTimer = m_nHoverTimer = 0;
        return r;
    }
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr && hdr->code == SHB_NOTIFY_EDIT_DONE && hdr->idFrom == SHB_EDIT_ID)
            return OnEditDone(reinterpret_cast<NMSHBEDIT*>(hdr));
        if (hdr && (hdr->code == TTN_NEEDTEXTW)) return OnNeedTipText(hdr);
        break;
    }
    case SHB_MSG_CHECK_MOUSE: CheckMouseOver(); return 0;
    case SHB_MSG_START_DRAG_DROP:
        return OnStartDragDrop(static_cast<int>(wParam), reinterpret_cast<COleDataSource*>(lParam));
    case UM_SHB_DRAGENTER: return OnDragEnter(reinterpret_cast<SHBDropTargetEvent*>(lParam));
    case UM_SHB_DRAGOVER: return OnDragOver(reinterpret_cast<SHBDropTargetEvent*>(lParam));
    case UM_SHB_DRAGLEAVE: return OnDragLeave(reinterpret_cast<SHBDropTargetEvent*>(lParam));
    case UM_SHB_DROP: return OnDrop(reinterpret_cast<SHBDropTargetEvent*>(lParam));
    case SHB_MSG_CONTEXT_MENU_ITEMS: {
        auto* record = reinterpret_cast<SHBCONTEXTMENU*>(lParam);
        // The entries are added just for a menu of this bar and this group, and when items may be
        // edited.
        if (record && record->pShortcutBar == m_pBar && record->hGroup == m_hGroup && record->pMenu &&
            (GetBarStyle() & SHB_STYLE_EDIT_ITEMS)) {
            CPoint point = record->point;
            ScreenToClient(&point);
            int area = 0;
            if (HitTest(point, &area) != -1 && area != SHB_HT_ITEM_CELL) {
                if (record->pMenu->GetMenuItemCount() > 0) record->pMenu->AppendMenu(MF_SEPARATOR);
                record->pMenu->AppendMenu(MF_STRING, SHB_IDM_RENAME_ITEM, u"Rename Item");
                record->pMenu->AppendMenu(MF_STRING, SHB_IDM_REMOVE_ITEM, u"Remove Item");
            }
        }
        return 0;
    }
    case SHB_MSG_ATTACH_GROUP: {
        CWnd* parent = GetParent();
        // The cast below relies on this check. With another kind of parent the list keeps using
        // its own styles.
        if (parent && parent->IsKindOf(RUNTIME_CLASS(COXShortcutBar))) {
            m_pBar = static_cast<COXShortcutBar*>(parent);
            m_hGroup = static_cast<HSHBGROUP>(lParam);
        }
        return 0;
    }
    case SHB_MSG_GROUP_CHANGED:
        if (lParam & SHB_GI_DESCRIPTOR) CalculateLayout();
        if (lParam & SHB_GI_VIEW) {
            // Reset before the layout, because the scroll buttons are computed from the origin.
            // The old position has no meaning for cells of another height.
            m_ptOrigin = CPoint(0, 0);
            CalculateLayout();
        }
        return 0;
    case SHB_MSG_BAR_CHANGED:
        if (lParam & SHB_BC_SCROLL_BUTTON_SIZE) CalculateScrollButtons();
        if (lParam & SHB_BC_BAR_STYLE) {
            CalculateScrollButtons();
            Repaint();
        }
        return 0;
    case LVM_INSERTITEM: {
        const auto* item = reinterpret_cast<const LVITEM*>(lParam);
        const LRESULT r = CListCtrl::WindowProc(message, wParam, lParam);
        if (r == -1) return r;
        Notify(SHB_NOTIFY_INSERT_ITEM, item ? item->iItem : static_cast<int>(r), lParam);
        const int at = static_cast<int>(r);
        // Items at or after the new one have moved down by one, so the stored indexes follow to
        // keep naming the same items.
        if (m_nPressedItem >= at) ++m_nPressedItem;
        if (m_nSelectedItem >= at) ++m_nSelectedItem;
        CalculateLayout();
        if (!m_bDragOver) Repaint();
        return r;
    }
    case LVM_DELETEITEM: {
        const int at = static_cast<int>(wParam);
        // Sent before the deletion, while the owner can still read the item.
        Notify(SHB_NOTIFY_DELETE_ITEM, at, 0);
        const LRESULT r = CListCtrl::WindowProc(message, wParam, lParam);
        if (!r) return r;
        auto shift = [at](int& index) {
            // Later items move up by one, and a reference to the deleted item itself becomes -1.
            if (index > at) --index;
            else if (index == at) index = -1;
        };
        shift(m_nPressedItem);
        shift(m_nSelectedItem);
        CalculateLayout();
        // The remaining items now all lie above the view, or none are left, so the list returns to
        // its start. The layout used the old origin, so the buttons are computed again.
        if (GetTopIndex() == -1) {
            m_ptOrigin = CPoint(0, 0);
            CalculateScrollButtons();
        }
        if (!m_bDragOver) Repaint();
        return r;
    }
    case LVM_DELETEALLITEMS: {
        Notify(SHB_NOTIFY_DELETE_ALL_ITEMS, -1, 0);
        const LRESULT r = CListCtrl::WindowProc(message, wParam, lParam);
        if (!r) return r;
        m_ptOrigin = CPoint(0, 0);
        SetPressedItem(-1);
        SetSelectedItem(-1);
        CalculateLayout();
        Repaint();
        return r;
    }
    case LVM_SETITEM:
    case LVM_SETITEMTEXT: {
        const LRESULT r = CListCtrl::WindowProc(message, wParam, lParam);
        if (r) {
            CalculateLayout();
            Repaint();
        }
        return r;
    }
    case LVM_SORTITEMS: {
        const LRESULT r = CListCtrl::WindowProc(message, wParam, lParam);
        if (r) {
            // After sorting, the same index may name a different item, so neither state is carried
            // over.
            SetPressedItem(-1);
            SetSelectedItem(-1);
            CalculateLayout();
            Repaint();
        }
        return r;
    }
    case LVM_EDITLABEL: {
        COXSHBEdit* edit = EditItem(static_cast<int>(wParam));
        return reinterpret_cast<LRESULT>(edit ? edit->m_hWnd : nullptr);
    }
    case LVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(m_edit.m_hWnd);
    case LVM_HITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info) return -1;
        int area = 0;
        info->iItem = HitTest(info->pt, &area);
        info->flags = static_cast<UINT>(area);
        return info->iItem;
    }
    case LVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect) return FALSE;
        // The caller passes the wanted part in rect->left, which the answer then overwrites.
        return GetItemRect(static_cast<int>(wParam), rect, rect->left);
    }
    case LVM_GETITEMPOSITION: {
        auto* point = reinterpret_cast<POINT*>(lParam);
        auto it = m_cells.find(static_cast<int>(wParam));
        if (!point || it == m_cells.end()) return FALSE;
        point->x = it->second.left - m_ptOrigin.x;
        point->y = it->second.top - m_ptOrigin.y;
        return TRUE;
    }
    case LVM_GETORIGIN: {
        auto* point = reinterpret_cast<POINT*>(lParam);
        if (point) *point = m_ptOrigin;
        return TRUE;
    }
    case LVM_GETVIEWRECT: return GetViewRect(reinterpret_cast<RECT*>(lParam), FALSE);
    case LVM_GETTOPINDEX: return GetTopIndex();
    case LVM_GETCOUNTPERPAGE: return GetCountPerPage();
    case LVM_ENSUREVISIBLE: return EnsureVisible(static_cast<int>(wParam), static_cast<BOOL>(lParam));
    case LVM_SCROLL: return Scroll(static_cast<int>(wParam), static_cast<int>(lParam));
    case LVM_FINDITEM: {
        const auto* info = reinterpret_cast<const LVFINDINFO*>(lParam);
        // Just the position search is answered here. The base would use its own arrangement, which
        // does not match the cells.
        if (info && (info->flags & LVFI_NEARESTXY)) return FindItem(info, static_cast<int>(wParam));
        break;
    }
    case LVM_GETHOTITEM: return m_nHotItem;
    case LVM_SETHOTITEM: return SetHotItem(static_cast<int>(wParam));
    case LVM_UPDATE: return RedrawItem(static_cast<int>(wParam));
    case LVM_REDRAWITEMS:
        for (int i = static_cast<int>(wParam); i <= static_cast<int>(lParam); ++i)
            if (!RedrawItem(i)) return FALSE;
        return TRUE;
    case LVM_CREATEDRAGIMAGE: {
        CImageList* list = CreateDragImage(static_cast<int>(wParam));
        if (!list) return 0;
        // Detaching leaves the image list alive when the wrapper is deleted; the sender of the
        // message then owns the handle.
        HIMAGELIST h = list->Detach();
        delete list;
        return reinterpret_cast<LRESULT>(h);
    }
    case LVM_GETBKCOLOR:
    case LVM_GETTEXTBKCOLOR:
        if (m_pBar) return static_cast<LRESULT>(m_pBar->GetListBackColor(m_hGroup));
        break;
    case LVM_GETTEXTCOLOR:
        if (m_pBar) return static_cast<LRESULT>(m_pBar->GetListTextColor(m_hGroup));
        break;
    case LVM_SETBKCOLOR:
        // With a bar the colour is stored there for the group, which is also where GetBkColor
        // reads it.
        if (m_pBar) return m_pBar->SetListBackColor(m_hGroup, static_cast<COLORREF>(lParam));
        break;
    case LVM_SETTEXTCOLOR:
        if (m_pBar) return m_pBar->SetListTextColor(m_hGroup, static_cast<COLORREF>(lParam));
        break;
    case LVM_SETTEXTBKCOLOR:
        if (m_pBar) return 0;
        break;
    default: break;
    }
    return CListCtrl::WindowProc(message, wParam, lParam);
}
