/*
 * Keeps a tree of option items and shows it through two child panes, a row list and an info pane.
 * Items hang from m_root by first-child and next-sibling links, while a second chain from
 * m_firstVisible links the rows on show and is renewed when the list paints. Code that depends on
 * that chain therefore calls RefreshVisibleRows first. Focus moves follow the chain of rows;
 * EnumItems walks the whole tree, collapsed parts included. Structural changes end in UpdateView,
 * and notable events go to the owner through SendNotify.
 */
#include "controls/optiontree/COptionTree.h"

#include "controls/optiontree/COptionTreeSpinnerButton.h"

#include "platform/base/wstring.h"
#include "platform/gdi/text.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/sysparams.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(COptionTree, CWnd)

BEGIN_MESSAGE_MAP(COptionTree, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SIZING()
    ON_WM_ENABLE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

namespace {

// Every tree of the process draws with the same two fonts.
CFont* g_normalFont = nullptr;
CFont* g_boldFont = nullptr;
// The first tree constructed creates the shared fonts and the last one destroyed deletes them.
int g_treeCount = 0;
// Every live tree: new shared fonts reach the editing windows of all.
std::vector<COptionTree*> g_trees;

// Walks keep their results here, as the callbacks have only the user data.
COptionTreeItem* g_foundItem = nullptr;

// Returning 0 ends the enumeration at the first match; the user data points to the caller's flag.
int CALLBACK FindTahoma(const LOGFONT* lf, const TEXTMETRIC*, DWORD, LPARAM found)
{
    if (_wcsicmp(lf->lfFaceName, u"Tahoma") == 0) {
        *reinterpret_cast<bool*>(found) = true;
        return 0;
    }
    return 1;
}

} // namespace

COptionTree::COptionTree()
{
    if (g_treeCount++ == 0) CreateSharedFonts();
    g_trees.push_back(this);
}

COptionTree::~COptionTree()
{
    *m_alive = false;
    // The tree leaves the list before its items go, so a font change no longer walks it. The fonts
    // are released last, after the items and their editing windows are gone.
    g_trees.erase(std::remove(g_trees.begin(), g_trees.end(), this), g_trees.end());
    DeleteAllItems();
    if (--g_treeCount == 0) DeleteSharedFonts();
}

LPCTSTR COptionTree::WindowClass()
{
    // No background brush: the panes paint every pixel themselves.
    return AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
}

BOOL COptionTree::Create(const RECT& rect, CWnd* parent)
{
    // Set before the window is created because OnCreate reads it. It replaces the whole option
    // word, so LayoutPanes and the option setters belong after Create.
    m_options = OTREES_SHOWINFO;
    return CWnd::Create(WindowClass(), u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, parent,
                        kControlId);
}

void COptionTree::DeleteSharedFonts()
{
    for (CFont** font : {&g_normalFont, &g_boldFont}) {
        if (*font) {
            (*font)->DeleteObject();
            delete *font;
            *font = nullptr;
        }
    }
}

// Deletes the existing pair first, so a window that was given one of the old handles must be sent
// the new one afterwards, as OnSysColorChange does. Both fonts follow the menu font and differ
// only in weight.
void COptionTree::CreateSharedFonts()
{
    DeleteSharedFonts();
    NONCLIENTMETRICS metrics{};
    metrics.cbSize = 500;
    ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);

    LOGFONT lf{};
    HDC screen = ::GetDC(nullptr);
    lf.lfCharSet = static_cast<BYTE>(::GetTextCharset(screen));
    lf.lfHeight = metrics.lfMenuFont.lfHeight;
    lf.lfWeight = metrics.lfMenuFont.lfWeight;
    lf.lfItalic = metrics.lfMenuFont.lfItalic;
    std::copy(std::begin(metrics.lfMenuFont.lfFaceName), std::end(metrics.lfMenuFont.lfFaceName), lf.lfFaceName);
    // The values 0 to 2 are the ANSI, default and symbol character sets. For these the face
    // becomes Tahoma if it is installed and MS Sans Serif if not; any other character set keeps
    // the menu font's own face.
    if (metrics.lfMenuFont.lfCharSet <= 2) {
        bool tahoma = false;
        ::EnumFontFamilies(screen, nullptr, FindTahoma, reinterpret_cast<LPARAM>(&tahoma));
        const char16_t* face = tahoma ? u"Tahoma" : u"MS Sans Serif";
        // The copy below brings no terminator, so the old name is cleared first; otherwise the
        // tail of a longer name would remain after the new one.
        std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), u'\0');
        std::char_traits<char16_t>::copy(lf.lfFaceName, face, std::char_traits<char16_t>::length(face));
    }
    ::ReleaseDC(nullptr, screen);

    g_normalFont = new CFont;
    g_normalFont->CreateFontIndirect(&lf);
    lf.lfWeight = FW_BOLD;
    g_boldFont = new CFont;
    g_boldFont->CreateFontIndirect(&lf);
}

CFont* COptionTree::GetNormalFont()
{
    return g_normalFont;
}

CFont* COptionTree::GetBoldFont()
{
    return g_boldFont;
}

// Marks the whole tree as needing paint and, unless an insertion is deferring it, paints at once.
// That paint in turn only invalidates the two panes.
void COptionTree::Repaint()
{
    if (!m_hWnd) return;
    InvalidateRect(nullptr, TRUE);
    // Inserting paints later: thousands of insertions cost one paint.
    if (m_deferPaint == 0) UpdateWindow();
}

int COptionTree::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1) return -1;
    CRect client;
    GetClientRect(&client);
    // Each pane learns its owner before its window is created, so it already has it when its first
    // messages arrive. Returning -1 from here makes the creation of the tree's window fail.
    m_info.SetOwnerTree(this);
    if (!m_info.Create(u"", WS_CHILD | WS_VISIBLE, client, this, COptionTreeInfo::kControlId)) return -1;
    m_list.SetOwnerTree(this);
    if (!m_list.Create(client, this)) return -1;
    m_info.ShowWindow((m_options & OTREES_SHOWINFO) ? SW_SHOW : SW_HIDE);
    ResizePanes(client.Width(), client.Height());
    ShowWindow(SW_SHOW);
    Repaint();
    return 0;
}

// Sets both things SendNotify requires, the receiving window and the OTREES_NOTIFY bit, and then
// lays out the panes again. With a null window the notifications stay silent.
void COptionTree::LayoutPanes(CWnd* notifyWindow)
{
    m_notify = notifyWindow;
    m_options |= OTREES_NOTIFY;
    if (m_hWnd) {
        CRect client;
        GetClientRect(&client);
        ResizePanes(client.Width(), client.Height());
    }
    Repaint();
}

void COptionTree::ResizePanes(int width, int height)
{
    // An empty size, as when the window is minimised, keeps the last layout.
    if (width <= 0 || height <= 0) return;
    if (m_options & OTREES_SHOWINFO) {
        // The info pane grows by one pixel for every 21 of height: at 540 it gets 420 / 21 + 117 =
        // 137 pixels at the bottom, and the list gets the 403 above it.
        const int pane = (height - 120) / 21 + 117;
        if (m_info.m_hWnd) m_info.MoveWindow(0, height - pane, width, pane, TRUE);
        if (m_list.m_hWnd) m_list.MoveWindow(0, 0, width, height - pane, TRUE);
    } else if (m_list.m_hWnd) {
        m_list.MoveWindow(0, 0, width, height, TRUE);
    }
    Repaint();
}

void COptionTree::OnSize(UINT, int cx, int cy)
{
    ResizePanes(cx, cy);
    Default();
}

void COptionTree::OnSizing(UINT, LPRECT rect)
{
    ResizePanes(rect->right - rect->left, rect->bottom - rect->top);
    Default();
}

void COptionTree::OnEnable(BOOL)
{
    Repaint();
    Default();
}

void COptionTree::OnSysColorChange()
{
    CreateSharedFonts();
    // The editing windows were given the old fonts, now deleted: every tree's
    // windows take the new ones.
    for (COptionTree* tree : g_trees) {
        tree->EnumItems(tree->GetRootItem(), [](COptionTree*, COptionTreeItem* item, LPARAM) -> BOOL {
            const auto font = reinterpret_cast<WPARAM>(GetNormalFont()->GetSafeHandle());
            // An item may itself be a window, which only the dynamic cast can tell. Items of other
            // kinds and windows not yet created are passed over.
            if (auto* window = dynamic_cast<CWnd*>(item); window && window->m_hWnd)
                window->SendMessage(WM_SETFONT, font, TRUE);
            if (auto* spinner = dynamic_cast<COptionTreeSpinnerButton*>(item); spinner && spinner->GetEdit()->m_hWnd)
                spinner->GetEdit()->SendMessage(WM_SETFONT, font, TRUE);
            return TRUE;
        }, 0);
        tree->Repaint();
    }
    Default();
}

BOOL COptionTree::OnEraseBkgnd(CDC*)
{
    return FALSE;
}

void COptionTree::OnPaint()
{
    // The panes paint everything, each when its turn comes: a burst of
    // changes (thousands of insertions) costs one paint of the rows. Whoever
    // needs the rows as shown brings the list up to date first.
    CPaintDC dc(this);
    if (m_list.m_hWnd) m_list.InvalidateRect(nullptr, FALSE);
    if (m_info.m_hWnd) m_info.InvalidateRect(nullptr, FALSE);
}

void COptionTree::OnSetFocus(CWnd*)
{
    Repaint();
    Default();
}

void COptionTree::OnKillFocus(CWnd*)
{
    Default();
}

// Appends the item as the last child of the parent, or at the top level when the parent is null.
// The tree owns it from here on and deletes it in DeleteItemAndChildren, so it must come from new
// and must not already be in a tree.
COptionTreeItem* COptionTree::InsertItem(COptionTreeItem* parent, COptionTreeItem* item)
{
    if (!item) return nullptr;
    if (!parent) parent = &m_root;
    item->SetNextSibling(nullptr);
    if (COptionTreeItem* child = parent->GetFirstChild()) {
        while (child->GetNextSibling()) child = child->GetNextSibling();
        child->SetNextSibling(item);
    } else {
        parent->SetFirstChild(item);
    }
    item->SetItemId(++m_lastId);
    item->SetParentItem(parent);
    item->SetOwnerTree(this);
    // Sent once the links, id and owner are set, so the receiver sees a complete item.
    SendNotify(OTREEN_ITEMINSERTED, item);
    // UpdateView repaints too, so the counter has to cover both calls.
    ++m_deferPaint;
    UpdateView();
    Repaint();
    --m_deferPaint;
    return item;
}

// A null item means the whole tree: every item goes and m_root itself stays. In that case the
// first notification carries a null item.
void COptionTree::DeleteItem(COptionTreeItem* item)
{
    // The chain of rows holds plain pointers, so it is emptied before any of the items it names is
    // deleted.
    ResetVisibleRows();
    SendNotify(OTREEN_ITEMDELETING, item);
    DeleteItemAndChildren(item ? item : &m_root);
}

void COptionTree::DeleteItemAndChildren(COptionTreeItem* item)
{
    // The children go first, each announced before its own children.
    for (COptionTreeItem* child = item->GetFirstChild(); child;) {
        // Read now because the child no longer exists after the recursive call.
        COptionTreeItem* next = child->GetNextSibling();
        // A repaint during the previous round may have built the chain again, so it is emptied
        // before each child.
        ResetVisibleRows();
        SendNotify(OTREEN_ITEMDELETING, child);
        DeleteItemAndChildren(child);
        UpdateView();
        child = next;
    }
    // Takes the item out of its parent's list. A first child hands its place to the next sibling;
    // for any other, the sibling before it is searched for, as the links run only forward.
    if (COptionTreeItem* parent = item->GetParentItem()) {
        if (parent->GetFirstChild() == item) {
            parent->SetFirstChild(item->GetNextSibling());
        } else {
            for (COptionTreeItem* sibling = parent->GetFirstChild(); sibling; sibling = sibling->GetNextSibling()) {
                if (sibling->GetNextSibling() == item) {
                    sibling->SetNextSibling(item->GetNextSibling());
                    break;
                }
            }
        }
    }
    // The root is a member of the tree and not a heap object, so only its children are deleted.
    if (item == &m_root) return;
    if (item == m_focused) {
        m_focused = nullptr;
        Repaint();
    }
    item->DestroyEditWindow();
    delete item;
}

void COptionTree::DeleteAllItems()
{
    DeleteItem(nullptr);
    UpdateView();
    // The next inserted item gets id 2. Ids start again here, so one kept from before the call may
    // later match a different item.
    m_lastId = 1;
}

BOOL COptionTree::FindItemByIdCallback(COptionTree*, COptionTreeItem* item, LPARAM id)
{
    if (item->GetItemId() == static_cast<UINT>(id)) {
        g_foundItem = item;
        return FALSE;
    }
    return TRUE;
}

// The callback leaves its match in a variable shared by the whole process, which is cleared first
// so that an unknown id gives null. A match does not stop the walk over the remaining siblings.
COptionTreeItem* COptionTree::FindItem(UINT id)
{
    g_foundItem = nullptr;
    EnumItems(&m_root, FindItemByIdCallback, id);
    return g_foundItem;
}

// Visits a parent before its children and never passes m_root to the callback. FALSE from the
// callback skips that item's children but not its siblings, and makes the overall result FALSE.
// The callback must not delete the item, whose links are read after it returns.
BOOL COptionTree::EnumItems(COptionTreeItem* item, EnumCallback callback, LPARAM data)
{
    if (!item || !callback) return FALSE;
    if (item != &m_root && !callback(this, item, data)) return FALSE;
    BOOL result = TRUE;
    for (COptionTreeItem* child = item->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (!EnumItems(child, callback, data)) result = FALSE;
    }
    return result;
}

BOOL COptionTree::SetItemStateCallback(COptionTree*, COptionTreeItem* item, LPARAM selected)
{
    item->Select(static_cast<BOOL>(selected));
    if (selected) item->HandleSelected();
    else item->HandleDeselected();
    return TRUE;
}

BOOL COptionTree::CallItemHookCallback(COptionTree*, COptionTreeItem* item, LPARAM expanded)
{
    item->HandleExpanded(static_cast<BOOL>(expanded));
    return TRUE;
}

BOOL COptionTree::MoveEditWindowCallback(COptionTree*, COptionTreeItem* item, LPARAM)
{
    item->MoveEditWindow();
    return TRUE;
}

BOOL COptionTree::RefreshEditWindowCallback(COptionTree*, COptionTreeItem* item, LPARAM)
{
    item->RefreshEditWindow();
    return TRUE;
}

BOOL COptionTree::ClearLabelRectCallback(COptionTree*, COptionTreeItem* item, LPARAM)
{
    item->SetLabelRect(RECT{});
    return TRUE;
}

BOOL COptionTree::WidestLabelCallback(COptionTree*, COptionTreeItem* item, LPARAM widest)
{
    // Labels of editable rows under an expanded parent, as last painted.
    COptionTreeItem* parent = item->GetParentItem();
    if (!item->IsCategory() && parent && parent->IsExpanded()) {
        // The user data points to the caller's running maximum, which must be initialised before
        // the walk.
        int& right = *reinterpret_cast<int*>(widest);
        right = std::max<int>(right, item->GetLabelRect().right);
    }
    return TRUE;
}

// Only moves the focus and scrolls to it; selecting the item and sending the notification are left
// to AfterFocusMove. Null clears the focus without scrolling.
void COptionTree::SetFocusedItem(COptionTreeItem* item)
{
    m_focused = item;
    EnsureVisible(item);
    Repaint();
}

// Works in two steps: first the parents of a hidden item are expanded and painted so that it
// becomes a row, then the list is scrolled if the row is not fully in view.
void COptionTree::EnsureVisible(COptionTreeItem* item)
{
    if (!item) return;
    if (!IsItemVisible(item)) {
        for (COptionTreeItem* up = item->GetParentItem(); up; up = up->GetParentItem()) {
            if (!up->GetOwnerTree()) continue;
            up->SetExpanded(TRUE);
            // Tells the parent and everything below it, not just the parent whose state changed.
            EnumItems(up, CallItemHookCallback, TRUE);
        }
        UpdateView();
        // The tree paints first because its paint is what invalidates the list. The list's paint
        // then renews the rows for the second visibility check.
        if (m_hWnd) UpdateWindow();
        if (m_list.m_hWnd) m_list.UpdateWindow();
    }
    if (!IsItemVisible(item) || !m_list.m_hWnd) return;

    CRect area;
    m_list.GetClientRect(&area);
    const int clientHeight = area.Height();
    // Puts the visible area into the rows' scrolled coordinates. Taking one row height off the
    // bottom makes the test ask for the whole row and not just its top edge.
    area.OffsetRect(0, m_scrollOffset);
    area.bottom -= item->GetHeight();
    POINT at = item->GetLocation();
    if (at.y == area.bottom + 1) at.y -= 2;
    if (area.PtInRect(at)) return;

    // A row above the view is put at its top. One below is placed with a spare row height under
    // it: in a list 200 high, a row 20 high at 400 gives 400 + 40 - 200 = 240, so it appears from
    // 160 to 180.
    int offset = at.y < area.top ? at.y : at.y + 2 * item->GetHeight() - clientHeight;
    m_list.SetFocus();
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    m_list.GetScrollInfo(SB_VERT, &si);
    offset = std::max(offset, si.nMin);
    if (offset > si.nMax - (clientHeight + 1)) offset = si.nMax - (clientHeight + 1);
    m_scrollOffset = offset;
    m_list.SetScrollPos(SB_VERT, offset, TRUE);
    m_list.InvalidateRect(nullptr, TRUE);
    m_list.UpdateWindow();
}

// Shared ending of the four focus moves. The focused item is selected again even when nothing
// moved, but OTREEN_SELCHANGED is sent only if the focus differs from what it was before. The
// caller gets null when there was no row to move to.
COptionTreeItem* COptionTree::AfterFocusMove(COptionTreeItem* before, COptionTreeItem* movedTo)
{
    if (m_focused) {
        // Clears every item, the focused one included, so that one is told it was deselected and
        // then selected again.
        DeselectAllItems();
        m_focused->Select(TRUE);
        m_focused->HandleSelected();
    }
    if (m_focused != before) SendNotify(OTREEN_SELCHANGED, m_focused);
    return movedTo;
}

COptionTreeItem* COptionTree::FocusFirst()
{
    RefreshVisibleRows();
    COptionTreeItem* before = m_focused;
    COptionTreeItem* first = m_firstVisible;
    if (first) SetFocusedItem(first);
    return AfterFocusMove(before, first);
}

COptionTreeItem* COptionTree::FocusLast()
{
    RefreshVisibleRows();
    COptionTreeItem* before = m_focused;
    COptionTreeItem* last = m_firstVisible;
    while (last && last->GetNextVisible()) last = last->GetNextVisible();
    if (last) SetFocusedItem(last);
    return AfterFocusMove(before, last);
}

// The rows are linked only downwards, so the one before the focus is found by walking from the
// top. The first row has none and the result is null; without a focus the last row is taken.
COptionTreeItem* COptionTree::FocusPrevious()
{
    RefreshVisibleRows();
    COptionTreeItem* before = m_focused;
    COptionTreeItem* moved = nullptr;
    if (m_focused) {
        for (COptionTreeItem* row = m_firstVisible; row; row = row->GetNextVisible()) {
            if (row->GetNextVisible() == m_focused) {
                moved = row;
                break;
            }
        }
    } else {
        moved = m_firstVisible;
        while (moved && moved->GetNextVisible()) moved = moved->GetNextVisible();
    }
    if (moved) SetFocusedItem(moved);
    return AfterFocusMove(before, moved);
}

COptionTreeItem* COptionTree::FocusNext()
{
    RefreshVisibleRows();
    COptionTreeItem* before = m_focused;
    // A focused item that is no longer a row may still carry a link from an earlier chain, so its
    // link is followed only after the visibility check.
    COptionTreeItem* moved = m_focused ? (IsItemVisible(m_focused) ? m_focused->GetNextVisible() : nullptr)
                                       : m_firstVisible;
    if (moved) SetFocusedItem(moved);
    return AfterFocusMove(before, moved);
}

void COptionTree::DeselectAllItems()
{
    EnumItems(&m_root, SetItemStateCallback, 0);
}

void COptionTree::ExpandAllItems()
{
    for (COptionTreeItem* child = m_root.GetFirstChild(); child; child = child->GetNextSibling()) {
        EnumItems(child, [](COptionTree*, COptionTreeItem* item, LPARAM) -> BOOL {
            item->SetExpanded(TRUE);
            item->HandleExpanded(TRUE);
            return TRUE;
        }, 0);
    }
    UpdateView();
}

void COptionTree::RefreshVisibleRows() const
{
    // The chain of rows is rebuilt by the list's paint: a pending paint
    // runs now.
    if (m_list.m_hWnd) ::UpdateWindow(m_list.m_hWnd);
}

COptionTreeItem* COptionTree::ItemFromPoint(POINT point)
{
    RefreshVisibleRows();
    // Rows are placed in scrolled coordinates: with an offset of 100, a click at 30 looks for 130
    // and finds a row 20 high at 120. The bottom edge is excluded, so a point on the border of two
    // adjoining rows belongs to the lower one.
    const int y = point.y + m_scrollOffset;
    for (COptionTreeItem* row = m_firstVisible; row; row = row->GetNextVisible()) {
        const int top = row->GetLocation().y;
        if (top <= y && top + row->GetHeight() > y) return row;
    }
    return nullptr;
}

// The order of the tests decides overlaps: the column divider wins over the value and the expand
// box. With the divider at 150 it is hit from 145 to 155, but not on top-level rows. The value
// test takes the point as given, while the expand box needs the scroll offset added.
int COptionTree::HitTest(POINT point)
{
    COptionTreeItem* row = ItemFromPoint(point);
    if (!row) return OTREEHT_NOWHERE;
    if (row->GetParentItem() != &m_root && point.x >= m_column - 5 && point.x <= m_column + 5)
        return OTREEHT_ONCOLUMN;
    if (row->HitValueRect(point)) return OTREEHT_ONVALUE;
    if (row->HitExpandBox(POINT{point.x, point.y + m_scrollOffset})) return OTREEHT_ONEXPAND;
    return OTREEHT_ONLABEL;
}

// Visible means being in the chain of rows; whether the row is scrolled into view is a separate
// question that EnsureVisible answers. The item is only compared by address.
BOOL COptionTree::IsItemVisible(COptionTreeItem* item) const
{
    if (!item) return FALSE;
    RefreshVisibleRows();
    for (COptionTreeItem* row = m_firstVisible; row; row = row->GetNextVisible()) {
        if (row == item) return TRUE;
    }
    return FALSE;
}

void COptionTree::AppendVisibleRow(COptionTreeItem* item)
{
    // The chain is rebuilt top to bottom at every paint; its tail is kept so
    // that a long tree does not walk the chain for every row.
    item->SetNextVisible(nullptr);
    if (!m_firstVisible) m_firstVisible = item;
    else if (m_lastVisible) m_lastVisible->SetNextVisible(item);
    m_lastVisible = item;
}

void COptionTree::ResetVisibleRows()
{
    m_firstVisible = nullptr;
    m_lastVisible = nullptr;
}

void COptionTree::SetColumn(int width)
{
    // Keeps the divider at least 16 pixels from either side: in a client area 300 wide, 5 becomes
    // 16 and 290 becomes 284.
    width = std::max(width, 16);
    if (m_hWnd) {
        CRect client;
        GetClientRect(&client);
        if (!client.IsRectEmpty() && width >= client.Width() - 16) width = client.Width() - 16;
    }
    m_column = width;
    Repaint();
}

void COptionTree::RefreshItems(COptionTreeItem* item)
{
    EnumItems(item ? item : &m_root, RefreshEditWindowCallback, 0);
    UpdateView();
}

// The scroll range is brought up to date before the repaint, so that the paint works with the new
// range. Without a window there is nothing to do.
void COptionTree::UpdateView()
{
    if (!m_hWnd) return;
    m_list.UpdateScrollRange();
    Repaint();
}

void COptionTree::MoveAllItems()
{
    EnumItems(&m_root, MoveEditWindowCallback, 0);
}

LRESULT COptionTree::SendNotify(int code, COptionTreeItem* item)
{
    // Silent unless the tree has a window, notification is switched on and the receiver's window
    // still exists.
    if (!m_hWnd || !(m_options & OTREES_NOTIFY) || !m_notify || !::IsWindow(m_notify->GetSafeHwnd())) return 0;
    if (code < OTREEN_ITEMCLICK || code > OTREEN_ITEMINSERTED || code == -1104) return 0;
    // The record lives on the stack and is sent synchronously, so the receiver must not keep its
    // address. For OTREEN_ITEMDELETING the item still exists during the call, as it is deleted
    // only afterwards.
    OTREENOTIFY record{};
    record.hdr.hwndFrom = m_hWnd;
    record.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    record.hdr.code = static_cast<UINT>(code);
    record.otiItem = item;
    return m_notify->SendMessage(WM_NOTIFY, record.hdr.idFrom, reinterpret_cast<LPARAM>(&record));
}

void COptionTree::DisableInput(BOOL disable)
{
    m_inputDisabled = disable;
    // Disabling the parent blocks input to its other controls as well, until a call with 0 enables
    // it again.
    if (CWnd* parent = GetParent()) parent->EnableWindow(disable == 0);
}

void COptionTree::ShowInfoWindow(BOOL show)
{
    // Only the value 1 shows the pane; any other value, even a nonzero one, hides it. The layout
    // below then gives the list the freed height.
    if (show == 1) m_options |= OTREES_SHOWINFO;
    else m_options &= ~OTREES_SHOWINFO;
    if (m_info.m_hWnd) m_info.ShowWindow(show == 1 ? SW_SHOW : SW_HIDE);
    if (m_hWnd) {
        CRect client;
        GetClientRect(&client);
        ResizePanes(client.Width(), client.Height());
    }
    Repaint();
}

namespace {
// Only the value 1 sets the bit; every other value clears it.
void SetOptionBit(DWORD& options, DWORD bit, BOOL set)
{
    if (set == 1) options |= bit;
    else options &= ~bit;
}
} // namespace

// The pane sizes depend on OTREES_SHOWINFO alone, so this option and the two after it keep the
// layout and only cause a repaint. The last Repaint matters when the client area is empty, where
// ResizePanes returns before its own.
void COptionTree::SetDefInfoText(BOOL set)
{
    SetOptionBit(m_options, OTREES_DEFINFOTEXT, set);
    if (m_hWnd) {
        CRect client;
        GetClientRect(&client);
        ResizePanes(client.Width(), client.Height());
    }
    Repaint();
}

void COptionTree::SetShadeExpandColumn(BOOL set)
{
    SetOptionBit(m_options, OTREES_SHADEEXPANDCOLUMN, set);
    if (m_hWnd) {
        CRect client;
        GetClientRect(&client);
        ResizePanes(client.Width(), client.Height());
    }
    Repaint();
}

void COptionTree::SetReservedOption(BOOL set)
{
    SetOptionBit(m_options, OTREES_RESERVED, set);
    if (m_hWnd) {
        CRect client;
        GetClientRect(&client);
        ResizePanes(client.Width(), client.Height());
    }
    Repaint();
}
