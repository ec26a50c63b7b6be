/*
 * Keeps two structures in step: the linked COXTreeItem objects, which hold the tree's data, and
 * the list rows, whose lParam points back at the item. An insertion links the item first and then
 * works out its row from the display order; later a row is found again by searching the list for
 * the item's pointer. Attribute writes go to the item's record first and then to its row, if it
 * has one, while the parent window is told or asked through tree-view notifications. CreateTree
 * and plain subclassing both lead to InitTree, which has to succeed once per window for the
 * column, colours and line pen to exist.
 */
#include "controlpack/tree/COXTreeCtrl.h"

#include "controlpack/tree/COXTreeSubItem.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <string>

IMPLEMENT_DYNAMIC(COXTreeCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(COXTreeCtrl, CListCtrl)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_MBUTTONDOWN()
    ON_NOTIFY_REFLECT_EX(NM_SETFOCUS, OnSetFocusNotify)
    ON_NOTIFY_REFLECT_EX(NM_KILLFOCUS, OnKillFocusNotify)
    ON_NOTIFY_REFLECT_EX(LVN_KEYDOWN, OnKeyDownNotify)
    ON_NOTIFY_REFLECT_EX(LVN_BEGINLABELEDIT, OnBeginLabelEdit)
    ON_NOTIFY_REFLECT_EX(LVN_ENDLABELEDIT, OnEndLabelEdit)
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_STYLECHANGED()
    ON_WM_PARENTNOTIFY()
    ON_MESSAGE(WM_ITEMTIP_REQUEST, OnItemTipRequest)
END_MESSAGE_MAP()

namespace {

COXTreeItem* DefaultRoot() { return new COXTreeItem; }

// One slot shared by all trees. It is read only in the constructor, so a change affects trees
// constructed afterwards and leaves existing roots alone.
TreeRootFactory g_rootFactory = nullptr;

// The focus bit of a tree item's state, read from its row.
constexpr UINT TVIS_FOCUSED_BIT = 0x0001;

// TVI_ROOT is left out on purpose of this set: it names a real item, so callers that must refuse
// it test for it separately.
bool IsSpecial(HTREEITEM h) { return h == TVI_FIRST || h == TVI_LAST || h == TVI_SORT; }

} // namespace

void SetTreeRootFactory(TreeRootFactory factory) { g_rootFactory = factory; }

COXTreeCtrl::COXTreeCtrl()
{
    // A factory may also return null; the default root then steps in. Only that default root is
    // marked as owned, which decides whether the destructor deletes it.
    m_root = g_rootFactory ? g_rootFactory() : nullptr;
    if (!m_root) {
        m_root = DefaultRoot();
        m_ownsRoot = TRUE;
    }
    // The root has no row and no button to open it, so it must count as expanded from the start;
    // otherwise ShowItemRow would give no top-level item a row.
    m_root->expanded = TRUE;
    m_root->expandedOnce = TRUE;
}

COXTreeCtrl::~COXTreeCtrl()
{
    // An editor still open closes without telling a tree that is going.
    m_combo.Abandon();
    m_calendar.Abandon();
    // The rows name the items: the window goes before any item does.
    if (m_hWnd) DestroyWindow();
    // The items belong to the deriving class, which binds them to its script
    // nodes; only a root this control made for itself goes with it.
    if (m_ownsRoot) delete m_root;
}

// --- Creation and style ------------------------------------------------------

BOOL COXTreeCtrl::CreateTree(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwExStyle)
{
    // Only the low word, the TVS_ bits, is taken here. The high word holds general window styles,
    // which are read back from the real window once it exists.
    m_treeStyle = LOWORD(dwStyle);
    m_exStyle = dwExStyle;
    DWORD list = LVS_REPORT | LVS_OWNERDRAWFIXED;
    // The list gives low-word bits other meanings than a tree view does, so each tree style with a
    // list counterpart is translated by hand and the raw low word never reaches Create.
    if (dwStyle & TVS_SHOWSELALWAYS) list |= LVS_SHOWSELALWAYS;
    if (dwStyle & TVS_EDITLABELS) list |= LVS_EDITLABELS;
    // The list's flags for these two are negative (single selection, no header), so they are set
    // when the tree's own style is absent.
    if (!(dwExStyle & TVOXS_MULTISEL)) list |= LVS_SINGLESEL;
    if (!(dwExStyle & TVOXS_COLUMNHDR)) list |= LVS_NOCOLUMNHEADER;
    if (dwExStyle & TVOXS_NOSCROLL) list |= LVS_NOSCROLL;
    else list |= WS_VSCROLL | WS_HSCROLL;
    if (dwExStyle & TVOXS_NOSORTHEADER) list |= LVS_NOSORTHEADER;
    if (dwExStyle & TVOXS_SHAREIMAGELISTS) list |= LVS_SHAREIMAGELISTS;
    // MFC calls PreSubclassWindow while Create is still running. The flag makes it skip InitTree
    // there, so that the setup runs below, on the finished window, where its failure can be
    // returned to the caller.
    m_creating = TRUE;
    const BOOL made = CListCtrl::Create((dwStyle & 0xFFFF0000) | list, rect, pParentWnd, nID);
    m_creating = FALSE;
    if (!made) return FALSE;
    m_treeStyle |= GetStyle() & 0xFFFF0000;
    return InitTree();
}

// Runs for a created window and for one taken over from a dialog. In the second case nobody passed
// tree styles, so they are derived from the list's window style; in the first, the same derivation
// gives back what CreateTree translated.
void COXTreeCtrl::PreSubclassWindow()
{
    CListCtrl::PreSubclassWindow();
    if (!m_creating) InitTree();
    const DWORD style = GetStyle();
    if (style & LVS_SHOWSELALWAYS) m_treeStyle |= TVS_SHOWSELALWAYS;
    if (style & LVS_EDITLABELS) m_treeStyle |= TVS_EDITLABELS;
    // Sets or clears the bit, so the window's actual style wins over whatever m_exStyle held
    // before.
    auto setIf = [this](DWORD bit, bool on) { m_exStyle = on ? (m_exStyle | bit) : (m_exStyle & ~bit); };
    setIf(TVOXS_COLUMNHDR, !(style & LVS_NOCOLUMNHEADER));
    setIf(TVOXS_MULTISEL, !(style & LVS_SINGLESEL));
    setIf(TVOXS_NOSCROLL, (style & LVS_NOSCROLL) != 0);
    setIf(TVOXS_NOSORTHEADER, (style & LVS_NOSORTHEADER) != 0);
    setIf(TVOXS_SHAREIMAGELISTS, (style & LVS_SHAREIMAGELISTS) != 0);
    // Item tips are switched on whatever the caller passed; DefWindowProc attaches them later.
    m_exStyle |= TVOXS_ITEMTIPS;
}

// Does the per-window setup once. The flag is set only at the end, so a failed attempt can be
// repeated, and PostNcDestroy clears it so that a new window on the same object is set up again.
BOOL COXTreeCtrl::InitTree()
{
    if (m_initialised) return TRUE;
    if (!SetLineColor(::GetSysColor(COLOR_BTNFACE))) return FALSE;
    CRect client;
    GetClientRect(&client);
    // The tree is drawn in column 0, so one must exist before any row does. It starts as wide as
    // the client area.
    if (CListCtrl::InsertColumn(0, u"", LVCFMT_LEFT, client.Width()) < 0) return FALSE;
    SetBkColor(::GetSysColor(COLOR_WINDOW));
    SetTextBkColor(::GetSysColor(COLOR_WINDOW));
    SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    SubclassHeader();
    m_initialised = TRUE;
    return TRUE;
}

// The old pen is released before a new one is attached. The second ExtCreatePen runs only when the
// first attach fails, so the solid pen is purely a fallback.
BOOL COXTreeCtrl::SetLineColor(COLORREF color)
{
    LOGBRUSH brush{BS_SOLID, color, 0};
    m_linePen.DeleteObject();
    return m_linePen.Attach(::ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &brush, 0, nullptr)) ||
           m_linePen.Attach(::ExtCreatePen(PS_COSMETIC | PS_SOLID, 1, &brush, 0, nullptr));
}

// The list's header is its child window with id 0. It may not exist yet when InitTree asks, so
// OnParentNotify calls this again when such a child is created; the first test makes repeated
// calls harmless.
void COXTreeCtrl::SubclassHeader()
{
    if (m_header.m_hWnd) return;
    HWND header = ::GetDlgItem(m_hWnd, 0);
    if (header) m_header.SubclassWindow(header);
}

void COXTreeCtrl::PostNcDestroy()
{
    m_initialised = FALSE;
    CListCtrl::PostNcDestroy();
}

LRESULT COXTreeCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The tip hook goes on at the first message after the window exists.
    if (m_tipsPending && (m_exStyle & TVOXS_ITEMTIPS) && m_hWnd && m_tip.GetControl() != this &&
        message != WM_NCCREATE && message != WM_NCCALCSIZE && message != WM_CREATE && message != WM_NCDESTROY &&
        message != WM_DESTROY) {
        // Cleared before Attach, so a message that arrives while the tip is being attached does
        // not start a second attach.
        m_tipsPending = FALSE;
        m_tip.Attach(this, nullptr);
    }
    return CListCtrl::DefWindowProc(message, wParam, lParam);
}

// Only adds styles, with one exception: WS_HSCROLL is taken out of the current style. Returns TRUE
// if either the window's style or the tree's own copy changed.
BOOL COXTreeCtrl::ModifyTreeStyle(DWORD style)
{
    const DWORD before = GetStyle();
    // The high word has the same meaning for tree and list and is passed on whole; from the low
    // word only the two styles with a list counterpart are translated.
    DWORD add = HIWORD(style) << 16;
    if (style & TVS_SHOWSELALWAYS) add |= LVS_SHOWSELALWAYS;
    if (style & TVS_EDITLABELS) add |= LVS_EDITLABELS;
    const DWORD after = (before & ~WS_HSCROLL) | add;
    const bool windowChanged = after != before;
    // This makes the window send WM_STYLECHANGED, so OnStyleChanged has already refreshed the high
    // word of m_treeStyle when it is compared below.
    if (windowChanged) ::SetWindowLongPtr(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(after));
    // Buttons and lines live only in the tree's own style: they are taken
    // even when the list's window style already had everything else.
    const DWORD tree = (m_treeStyle | style) & ~WS_HSCROLL;
    const bool treeChanged = tree != m_treeStyle;
    if (treeChanged) {
        m_treeStyle = tree;
        if (m_hWnd) Invalidate(TRUE);
    }
    return windowChanged || treeChanged;
}

BOOL COXTreeCtrl::ModifyTreeExStyle(DWORD remove, DWORD add)
{
    const DWORD before = m_exStyle;
    // Removal comes first, so a bit named in both arguments ends up set.
    m_exStyle = (m_exStyle & ~remove) | add;
    if (m_exStyle == before) return FALSE;
    if (m_hWnd) Invalidate(TRUE);
    return TRUE;
}

void COXTreeCtrl::OnStyleChanged(int which, LPSTYLESTRUCT style)
{
    Default();
    // The low word holds tree styles the window knows nothing about and must survive; only the
    // high word follows the window.
    if (which == GWL_STYLE && style) m_treeStyle = LOWORD(m_treeStyle) | (style->styleNew & 0xFFFF0000);
}

void COXTreeCtrl::OnParentNotify(UINT message, LPARAM lParam)
{
    Default();
    // For WM_CREATE the high word of the message parameter is the child's id, and id 0 is the
    // header. Other children, such as an editor, are ignored.
    if (LOWORD(message) == WM_CREATE && HIWORD(message) == 0) SubclassHeader();
    (void)lParam;
}

// Fills in the sender fields and sends WM_NOTIFY synchronously, so the caller's structure may live
// on the stack and can be read for answers afterwards. Without a parent the result is 0, which
// Expand takes as consent.
LRESULT COXTreeCtrl::Notify(UINT code, NMHDR* hdr) const
{
    hdr->hwndFrom = m_hWnd;
    hdr->idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(m_hWnd));
    hdr->code = code;
    HWND parent = ::GetParent(m_hWnd);
    if (!parent) return 0;
    return ::SendMessage(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

LRESULT COXTreeCtrl::NotifyTree(UINT code, UINT action, const TVITEM* oldItem, const TVITEM* newItem) const
{
    // Zeroed first, so an item the caller leaves out reaches the parent as all zeros.
    NMTREEVIEW nm{};
    nm.action = action;
    if (oldItem) nm.itemOld = *oldItem;
    if (newItem) nm.itemNew = *newItem;
    return Notify(code, &nm.hdr);
}

// --- Items ---------------------------------------------------------------------

COXTreeItem* COXTreeCtrl::ResolveHandle(HTREEITEM handle) const
{
    // TVI_ROOT stands for the hidden root. TVI_FIRST and TVI_LAST are positions, not items, and
    // resolve to null.
    if (handle == TVI_ROOT) return m_root;
    if (handle == TVI_FIRST || handle == TVI_LAST) return nullptr;
    return COXTreeItem::FromHandle(handle);
}

// Returns the sibling to insert after: the child with the greatest text that still collates before
// the new one. With children "a", "c", "e", the text "d" gives "c", and "c" gives "a", so a new
// item lands before an equal one. Null means last; the TVI_FIRST marker, cast to an item pointer,
// means first and must not be dereferenced.
COXTreeItem* COXTreeCtrl::GetSortedInsertPosition(COXTreeItem* parent, LPCTSTR text) const
{
    // A callback text has no stored text to compare: it counts as empty.
    if (!text || text == LPSTR_TEXTCALLBACK || !*text) return nullptr;
    if (!parent->firstChild) return COXTreeItem::FromHandle(TVI_FIRST);
    COXTreeItem* best = nullptr;
    // All children are looked at, without stopping at the first greater one, because the existing
    // order need not be sorted.
    for (COXTreeItem* c = parent->firstChild; c; c = c->next) {
        LPCTSTR t = c->CompareText(0);
        if (TreeCollate(t, text) >= 0) continue;
        if (!best || TreeCollate(t, best->CompareText(0)) > 0) best = c;
    }
    return best ? best : COXTreeItem::FromHandle(TVI_FIRST);
}

HTREEITEM COXTreeCtrl::InsertItem(LPCTSTR text, HTREEITEM parentHandle, HTREEITEM after)
{
    if (parentHandle == TVI_FIRST || parentHandle == TVI_LAST || parentHandle == TVI_SORT) return nullptr;
    COXTreeItem* parent = parentHandle ? ResolveHandle(parentHandle) : m_root;
    if (!parent) return nullptr;
    HTREEITEM at = nullptr;
    // TVI_SORT has to be turned into a concrete sibling here, while the text is at hand;
    // InsertItemObject treats it as last. A null position also means last.
    if (after == TVI_FIRST) at = TVI_FIRST;
    else if (after == TVI_SORT) at = reinterpret_cast<HTREEITEM>(GetSortedInsertPosition(parent, text));
    else if (after && after != TVI_LAST && after != TVI_ROOT) at = after;
    auto* item = new COXTreeItem(text);
    // On refusal the item was not linked anywhere, so this function still owns it and must delete
    // it.
    if (!InsertItemObject(item, parent->Handle(), at)) {
        delete item;
        return nullptr;
    }
    return item->Handle();
}

// Takes an item the caller made. When null comes back the item was not linked and remains the
// caller's to dispose of.
HTREEITEM COXTreeCtrl::InsertItemObject(COXTreeItem* item, HTREEITEM parentHandle, HTREEITEM after)
{
    if (!item || IsSpecial(item->Handle()) || item->Handle() == TVI_ROOT) return nullptr;
    if (parentHandle == TVI_FIRST || parentHandle == TVI_LAST || parentHandle == TVI_SORT) return nullptr;
    COXTreeItem* parent = parentHandle ? ResolveHandle(parentHandle) : m_root;
    if (!parent || parent == item) return nullptr;
    COXTreeItem* at = nullptr;
    if (after == TVI_FIRST) at = COXTreeItem::FromHandle(TVI_FIRST);
    else if (after && after != TVI_LAST && after != TVI_SORT && after != TVI_ROOT) {
        // A sibling that is not the parent's child puts the item last.
        at = COXTreeItem::FromHandle(after);
        if (at->parent != parent) at = nullptr;
    }
    // Read before linking, because the parent's button appears only with its first child. If the
    // answer changes, the parent's row is redrawn; the root has no row and is skipped.
    const BOOL hadChildren = parent->HasChildren();
    // Linking must come before the row is made: ShowItemRow finds the place from the item's parent
    // and neighbours.
    item->Link(parent, at);
    ShowItemRow(item);
    if (parent->HasChildren() != hadChildren && (m_treeStyle & TVS_HASBUTTONS)) {
        const int row = GetItemIndex(parent);
        if (row >= 0) RedrawItems(row, row);
    }
    return item->Handle();
}

// Asks the parent window, changes the state, then reports it. A nonzero answer to
// TVN_ITEMEXPANDING stops everything and gives FALSE. The item is used again after that call, so
// the handler must not delete it.
BOOL COXTreeCtrl::Expand(HTREEITEM handle, UINT code)
{
    COXTreeItem* item = ResolveHandle(handle);
    if (!item) return FALSE;
    TVITEM copy = item->item;
    copy.mask |= TVIF_HANDLE;
    copy.hItem = item->Handle();
    if (NotifyTree(TVN_ITEMEXPANDING, code, nullptr, &copy)) return FALSE;
    item->SetExpandState(code, this);
    // Copied afresh, since both the handler and the state change may have altered the record.
    copy = item->item;
    copy.mask |= TVIF_HANDLE;
    copy.hItem = item->Handle();
    NotifyTree(TVN_ITEMEXPANDED, code, nullptr, &copy);
    return TRUE;
}

// Removes everything below the item but keeps the item and its own row. Rows go first, deepest
// level first, because they are found by item pointer; then the pointers the control keeps are
// dropped, and only then are the objects deleted.
void COXTreeCtrl::ResetChildren(COXTreeItem* item)
{
    for (COXTreeItem* c = item->firstChild; c; c = c->next) {
        ResetChildren(c);
        // Looked up for each child, as every deletion moves the rows below it up. Children that
        // are not shown have no row and give -1.
        const int row = GetItemIndex(c);
        if (row >= 0) CListCtrl::DeleteItem(row);
    }
    ForgetSubtree(item, FALSE);
    item->DeleteChildren();
    item->item.cChildren = 0;
}

// With self TRUE the item itself counts as part of the subtree; with FALSE only its descendants
// do, as in ResetChildren, where the item lives on.
void COXTreeCtrl::ForgetSubtree(COXTreeItem* item, BOOL self)
{
    // Pointers the control keeps must not outlive the items they name; an
    // editor open on such an item ends without keeping its text.
    auto within = [&](COXTreeItem* edited) {
        // Climbs from the edited item towards the root; meeting the given item on the way means
        // the edited one lies in its subtree.
        for (COXTreeItem* a = edited; a; a = a->parent)
            if (a == item && (self || a != edited)) return true;
        return false;
    };
    if (m_combo.m_hWnd && within(m_combo.GetItem())) m_combo.EndEdit(FALSE);
    if (m_calendar.m_hWnd && within(m_calendar.GetItem())) m_calendar.EndEdit(FALSE);
    if (!m_dropHighlight) return;
    for (COXTreeItem* a = m_dropHighlight; a; a = a->parent)
        if (a == item && (self || a != m_dropHighlight)) {
            m_dropHighlight = nullptr;
            return;
        }
}

// --- Rows ----------------------------------------------------------------------

BOOL COXTreeCtrl::ShowItemRow(COXTreeItem* item)
{
    COXTreeItem* parent = item->parent;
    // Only a count of 0 is corrected. Any other value, such as one set through SetItem, is left as
    // it is.
    if (parent && parent->item.cChildren == 0) parent->item.cChildren = 1;
    // TRUE here means there is nothing to show, not that a row was made; FALSE is left for a
    // failed insertion. These cheap tests come before the fuller one below.
    if ((parent && !parent->expanded) || !item->IsVisible()) return TRUE;
    // Under a parent that is itself not on screen (hidden, or below a
    // collapsed item) the item has no row either.
    if (!item->IsShown()) return TRUE;
    // Shown items after this one in display order are the visible next
    // siblings of it and of its ancestors; with none (an item appended at the
    // end) its row is the last, and no earlier row need be looked up.
    bool last = true;
    for (const COXTreeItem* a = item; a && a != m_root && last; a = a->parent)
        last = !a->HasVisibleNextSibling();
    if (last) return InsertRow(item, GetItemCount()) >= 0;
    int row = 0;
    // Walks backwards to the nearest item that has a row and places the new one just below it: a
    // predecessor in row 4 gives row 5. If none is found the item goes to row 0.
    for (COXTreeItem* p = item->GetPrevInDisplayOrder(); p && p != m_root; p = p->GetPrevInDisplayOrder()) {
        if (!p->IsShown()) continue;
        const int at = GetItemIndex(p);
        if (at < 0) continue;
        row = at + 1;
        break;
    }
    return InsertRow(item, row) >= 0;
}

// Returns the index the list actually gave, or -1. The item pointer in lParam is what GetItemIndex
// and GetRowItem rely on, and the callback text spares the row a copy of the item's text.
int COXTreeCtrl::InsertRow(COXTreeItem* item, int row)
{
    LVITEM lv{};
    lv.mask = LVIF_TEXT | LVIF_PARAM;
    lv.iItem = row;
    lv.pszText = LPSTR_TEXTCALLBACK;
    lv.lParam = reinterpret_cast<LPARAM>(item);
    const int at = CListCtrl::InsertItem(&lv);
    if (at < 0) return -1;
    // The further columns' texts are drawn from the item's records and never
    // read from the row, so the row keeps none of its own for them.
    if (item->item.iImage >= 0 || item->item.iSelectedImage >= 0 || (item->item.state & TVIS_STATEIMAGEMASK)) {
        LVITEM img{};
        img.iItem = at;
        if (item->item.iImage >= 0) {
            img.mask |= LVIF_IMAGE;
            img.iImage = item->item.iImage;
        }
        if (item->item.state & TVIS_STATEIMAGEMASK) {
            img.mask |= LVIF_STATE;
            img.state = item->item.state & TVIS_STATEIMAGEMASK;
            img.stateMask = TVIS_STATEIMAGEMASK;
        }
        // The mask can still be empty here, when a selected image alone led into this block, as
        // that image has no place in the row.
        if (img.mask) CListCtrl::SetItem(&img);
    }
    return at;
}

// Searches the list for the item's pointer, so it costs time in proportion to the rows. The result
// holds only until rows are inserted or deleted. The root, a null item, a missing window or an
// item without a row give -1.
int COXTreeCtrl::GetItemIndex(const COXTreeItem* item) const
{
    if (!item || item == m_root || !m_hWnd) return -1;
    LVFINDINFO fi{};
    fi.flags = LVFI_PARAM;
    fi.lParam = reinterpret_cast<LPARAM>(item);
    return FindItem(&fi, -1);
}

int COXTreeCtrl::GetItemIndexFromHandle(HTREEITEM handle) const { return GetItemIndex(ResolveHandle(handle)); }

COXTreeItem* COXTreeCtrl::GetRowItem(int row) const
{
    if (row < 0 || !m_hWnd) return nullptr;
    LVITEM lv{};
    lv.mask = LVIF_PARAM;
    lv.iItem = row;
    if (!CListCtrl::GetItem(&lv)) return nullptr;
    return reinterpret_cast<COXTreeItem*>(lv.lParam);
}

BOOL COXTreeCtrl::GetItemRect(HTREEITEM handle, LPRECT rect, BOOL textOnly) const
{
    COXTreeItem* item = ResolveHandle(handle);
    const int row = GetItemIndex(item);
    if (row < 0 || !rect) return FALSE;
    if (!textOnly) return CListCtrl::GetItemRect(row, rect, LVIR_BOUNDS);
    CRect r;
    // The cast is needed because GetItemPartRect is not const.
    if (!const_cast<COXTreeCtrl*>(this)->GetItemPartRect(item, r, 3)) return FALSE;
    *rect = r;
    return TRUE;
}

// --- Columns -------------------------------------------------------------------

int COXTreeCtrl::GetColumnCount() const
{
    int n = 0;
    // Asks for column after column until one is missing; the first missing index equals the count.
    // With columns 0, 1 and 2, the request for 3 fails and 3 is returned.
    for (;; ++n) {
        LVCOLUMN col{};
        col.mask = LVCF_FMT;
        if (!GetColumn(n, &col)) return n;
    }
}

// --- Attributes ----------------------------------------------------------------

BOOL COXTreeCtrl::SetItem(TVITEM* tv)
{
    if (!tv) return FALSE;
    COXTreeItem* item = ResolveHandle(tv->hItem);
    if (!item) return FALSE;
    UINT mask = tv->mask;
    // Gathers the attributes now left to the parent: an image of -1 or the callback text. If there
    // are some, the parent hears of them through TVN_SETDISPINFO.
    UINT callbacks = 0;
    if (mask & TVIF_IMAGE) {
        item->item.iImage = tv->iImage;
        if (tv->iImage == -1) callbacks |= TVIF_IMAGE;
    }
    if (mask & TVIF_TEXT) {
        item->SetText(0, tv->pszText);
        if (tv->pszText == LPSTR_TEXTCALLBACK) callbacks |= TVIF_TEXT;
    }
    if (mask & TVIF_STATE) item->item.state = (item->item.state & ~tv->stateMask) | tv->state;
    if (mask & TVIF_PARAM) item->item.lParam = tv->lParam;
    if (mask & TVIF_SELECTEDIMAGE) {
        item->item.iSelectedImage = tv->iSelectedImage;
        if (tv->iSelectedImage == -1) callbacks |= TVIF_SELECTEDIMAGE;
    }
    if (mask & TVIF_CHILDREN) item->item.cChildren = tv->cChildren;
    if (callbacks) {
        mask = callbacks;
        NMTVDISPINFO info{};
        info.item = *tv;
        info.item.mask = callbacks;
        Notify(TVN_SETDISPINFO, &info.hdr);
    }
    if (item == m_root) return TRUE;
    const int row = GetItemIndex(item);
    if (row >= 0) {
        LVITEM lv{};
        lv.iItem = row;
        if (mask & TVIF_IMAGE) {
            lv.mask |= LVIF_IMAGE;
            lv.iImage = tv->iImage;
        }
        if (mask & TVIF_STATE) {
            // Expansion belongs to the tree, not to the list, so it goes through Expand with its
            // notifications. That can insert or remove rows, which is why the row is looked up
            // again before it is written.
            if (tv->stateMask & TVIS_EXPANDED)
                Expand(item->Handle(), (tv->state & TVIS_EXPANDED) ? TVE_EXPAND : TVE_COLLAPSE);
            lv.mask |= LVIF_STATE;
            // These groups have the same bit values in the tree view and the list view, so they
            // can be copied without translation.
            for (UINT group : {TVIS_STATEIMAGEMASK, static_cast<UINT>(TVIS_SELECTED), static_cast<UINT>(TVIS_CUT),
                               static_cast<UINT>(TVIS_DROPHILITED)})
                if (tv->stateMask & group) {
                    lv.stateMask |= group;
                    lv.state |= tv->state & group;
                }
            if (tv->stateMask & TVIS_OVERLAYMASK) {
                lv.stateMask |= LVIS_OVERLAYMASK;
                if (tv->state & TVIS_OVERLAYMASK) lv.state |= LVIS_OVERLAYMASK;
            }
        }
        const int rowNow = GetItemIndex(item);
        if (rowNow < 0) return FALSE;
        lv.iItem = rowNow;
        if (lv.mask && !CListCtrl::SetItem(&lv)) return FALSE;
        if ((mask & TVIF_STATE) && (tv->stateMask & TVIS_DROPHILITED) && (tv->state & TVIS_DROPHILITED) &&
            m_dropHighlight != item) {
            COXTreeItem* old = m_dropHighlight;
            // The new item is stored before the old one is cleared. The nested SetItemState runs
            // through this same method and resets m_dropHighlight only if it still names the old
            // item, so the reverse order would be needed nowhere and would lose the new highlight.
            m_dropHighlight = item;
            if (old && g_liveTreeItems.PLookup(old)) SetItemState(old->Handle(), 0, TVIS_DROPHILITED);
            UpdateWindow();
        }
    }
    // Placed outside the row block so that an item without a row can lose the highlight too.
    if ((mask & TVIF_STATE) && (tv->stateMask & TVIS_DROPHILITED) && !(tv->state & TVIS_DROPHILITED) &&
        m_dropHighlight == item)
        m_dropHighlight = nullptr;
    return TRUE;
}

// Answers from the item's record where it can. Text or images marked as callbacks are fetched from
// the parent with TVN_GETDISPINFO, which may hand back a text pointer of its own in place of the
// caller's buffer.
BOOL COXTreeCtrl::GetItem(TVITEM* tv)
{
    if (!tv) return FALSE;
    COXTreeItem* item = ResolveHandle(tv->hItem);
    if (!item) return FALSE;
    UINT callbacks = 0;
    if (tv->mask & TVIF_TEXT) {
        if (item->item.pszText == LPSTR_TEXTCALLBACK) callbacks |= TVIF_TEXT;
        else if (tv->pszText && tv->cchTextMax > 0) {
            LPCTSTR src = item->item.pszText ? item->item.pszText : u"";
            int n = 0;
            // Leaves room for the terminating zero: with cchTextMax 4, "Node" is copied as "Nod".
            for (; n < tv->cchTextMax - 1 && src[n]; ++n) tv->pszText[n] = src[n];
            tv->pszText[n] = 0;
        }
    }
    if (tv->mask & TVIF_IMAGE) {
        tv->iImage = item->item.iImage;
        if (tv->iImage == -1) callbacks |= TVIF_IMAGE;
    }
    if (tv->mask & TVIF_SELECTEDIMAGE) {
        tv->iSelectedImage = item->item.iSelectedImage;
        if (tv->iSelectedImage == -1) callbacks |= TVIF_SELECTEDIMAGE;
    }
    if (tv->mask & TVIF_PARAM) tv->lParam = item->item.lParam;
    if (tv->mask & TVIF_STATE) {
        // These four bits are rebuilt on each read: focus and selection come from the row,
        // expansion from the item's flags. An item without a row therefore reads as neither
        // focused nor selected. The result is stored back in the record.
        UINT state = item->item.state & ~(TVIS_FOCUSED_BIT | TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE);
        const int row = GetItemIndex(item);
        if (row >= 0) {
            const UINT lv = CListCtrl::GetItemState(row, LVIS_FOCUSED | LVIS_SELECTED);
            if (lv & LVIS_FOCUSED) state |= TVIS_FOCUSED_BIT;
            if (lv & LVIS_SELECTED) state |= TVIS_SELECTED;
        }
        if (item->expanded) state |= TVIS_EXPANDED;
        if (item->expandedOnce) state |= TVIS_EXPANDEDONCE;
        item->item.state = state;
        tv->state = tv->stateMask & state;
    }
    if (tv->mask & TVIF_CHILDREN) tv->cChildren = item->item.cChildren;
    if (callbacks) {
        NMTVDISPINFO info{};
        info.item = *tv;
        info.item.mask = callbacks;
        info.item.lParam = item->item.lParam;
        Notify(TVN_GETDISPINFO, &info.hdr);
        // The parent saw a mask reduced to the callback attributes; the caller gets its own mask
        // back.
        const UINT callerMask = tv->mask;
        *tv = info.item;
        tv->mask = callerMask;
    }
    return TRUE;
}

CString COXTreeCtrl::GetItemText(HTREEITEM handle, int column)
{
    COXTreeItem* item = ResolveHandle(handle);
    if (!item) return CString();
    if (column == 0) {
        char16_t buf[300] = {};
        TVITEM tv{};
        tv.mask = TVIF_TEXT | TVIF_HANDLE;
        tv.hItem = handle;
        tv.pszText = buf;
        tv.cchTextMax = 300;
        GetItem(&tv);
        // A parent may answer the text request with a pointer of its own.
        if (tv.pszText && tv.pszText != LPSTR_TEXTCALLBACK && tv.pszText != buf) {
            CString own(tv.pszText);
            // Cuts to 299 characters, the same limit the local buffer has with its terminating
            // zero.
            return own.Left(299);
        }
        return CString(buf);
    }
    const COXTreeSubItem* sub = item->GetSubItem(column);
    return sub ? sub->text : CString();
}

BOOL COXTreeCtrl::SetItemText(HTREEITEM handle, LPCTSTR text, int column)
{
    COXTreeItem* item = ResolveHandle(handle);
    if (!item || column < 0) return FALSE;
    if (column == 0) {
        TVITEM tv{};
        tv.mask = TVIF_TEXT | TVIF_HANDLE;
        tv.hItem = handle;
        tv.pszText = const_cast<LPTSTR>(text);
        return SetItem(&tv);
    }
    // The row holds no text for further columns, so the list sees no change by itself and the row
    // has to be redrawn explicitly.
    item->SetSubItem(column, COXTreeSubItem::kText, text, 0);
    const int row = GetItemIndex(item);
    if (row >= 0) RedrawItems(row, row);
    return TRUE;
}

// A result of 0 can mean that no asked bit is set or that the item could not be resolved.
UINT COXTreeCtrl::GetItemState(HTREEITEM item, UINT mask)
{
    TVITEM tv{};
    tv.mask = TVIF_STATE | TVIF_HANDLE;
    tv.hItem = item;
    tv.stateMask = mask;
    if (!GetItem(&tv)) return 0;
    return tv.state & mask;
}

BOOL COXTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask)
{
    TVITEM tv{};
    tv.mask = TVIF_STATE | TVIF_HANDLE;
    tv.hItem = item;
    tv.stateMask = mask;
    tv.state = state;
    return SetItem(&tv);
}

int COXTreeCtrl::GetStateImageIndex(int row) const
{
    LVITEM lv{};
    lv.mask = LVIF_STATE | LVIF_IMAGE;
    lv.iItem = row;
    lv.stateMask = LVIS_STATEIMAGEMASK;
    if (!CListCtrl::GetItem(&lv)) return -1;
    // The state image number sits in bits 12 to 15 and counts from one: 0x2000 gives 2, hence
    // index 1. No state image gives -1, the same as a failed read.
    return static_cast<int>((lv.state >> 12) & 0xF) - 1;
}

BOOL COXTreeCtrl::GetItemTextFormat(HTREEITEM handle, int column, UINT& format) const
{
    COXTreeItem* item = ResolveHandle(handle);
    if (!item) return FALSE;
    format = item->GetTextFormat(column);
    return TRUE;
}

BOOL COXTreeCtrl::SelectItem(HTREEITEM handle, UINT code)
{
    if (!handle) {
        if (code == TVGN_DROPHILITE) {
            if (m_dropHighlight) {
                COXTreeItem* old = m_dropHighlight;
                SetItemState(old->Handle(), 0, TVIS_DROPHILITED);
                // Cleared here as well, because SetItem returns early, before its own reset, when
                // the list refuses the change.
                m_dropHighlight = nullptr;
            }
            UpdateWindow();
        } else if (code == TVGN_CARET && (m_exStyle & TVOXS_MULTISEL)) {
            // Each search continues after the row just handled, so clearing its selection does not
            // disturb the walk.
            for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
                if (COXTreeItem* it = GetRowItem(row)) SetItemState(it->Handle(), 0, TVIS_SELECTED);
        }
        return TRUE;
    }
    COXTreeItem* item = ResolveHandle(handle);
    if (!item) return FALSE;
    if (item == m_root) {
        // The root has no row to highlight; naming it as drop target removes the present
        // highlight, and the call still returns FALSE.
        if (code == TVGN_DROPHILITE) SelectItem(nullptr, TVGN_DROPHILITE);
        return FALSE;
    }
    if (code == TVGN_DROPHILITE) return SetItemState(handle, TVIS_DROPHILITED, TVIS_DROPHILITED);
    if (code == TVGN_CARET) {
        const int row = GetItemIndex(item);
        if (row < 0) return FALSE;
        // Focus is set directly on the row, the only place it is kept, while the selection goes
        // through the tree's SetItemState so that the item's record is updated too.
        const BOOL focused = CListCtrl::SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
        const BOOL selected = SetItemState(handle, TVIS_SELECTED, TVIS_SELECTED);
        return focused && selected;
    }
    return FALSE;
}

BOOL COXTreeCtrl::EnsureVisible(HTREEITEM handle)
{
    if (!handle || handle == TVI_ROOT || handle == TVI_FIRST || handle == TVI_LAST) return FALSE;
    COXTreeItem* item = ResolveHandle(handle);
    if (!item || item == m_root) return FALSE;
    if (!item->IsShown()) {
        item->flags |= COXTreeItem::kVisible;
        // Collected from the bottom up and expanded from the top down, so each parent is on screen
        // before its child opens. With B holding C and C holding the item, both collapsed, the
        // list is C, B and the order of expansion is B, C.
        std::vector<COXTreeItem*> collapsed;
        for (COXTreeItem* a = item->parent; a && a != m_root; a = a->parent) {
            // An ancestor that is shown and expanded needs nothing, and neither does anything
            // above it.
            if (a->IsShown() && a->expanded) break;
            a->flags |= COXTreeItem::kVisible;
            if (!a->expanded) collapsed.push_back(a);
        }
        // A made-visible item whose parent is shown and expanded gets its row
        // back when no ancestor needs expanding.
        for (auto it = collapsed.rbegin(); it != collapsed.rend(); ++it) Expand((*it)->Handle(), TVE_EXPAND);
        if (item->IsShown() && GetItemIndex(item) < 0) ShowItemRow(item);
    }
    const int row = GetItemIndex(item);
    // There may still be no row, for instance when the parent window refused an expansion.
    if (row < 0) return FALSE;
    return CListCtrl::EnsureVisible(row, FALSE);
}

// A list asks for its row height through WM_MEASUREITEM when it handles WM_WINDOWPOSCHANGED, so
// that message is sent with the size unchanged. OnChildNotify then supplies the stored height.
// Before the window exists the value is only remembered.
void COXTreeCtrl::SetItemHeight(int height)
{
    m_itemHeight = height;
    if (!m_hWnd) return;
    CRect r;
    GetWindowRect(&r);
    WINDOWPOS pos{};
    pos.hwnd = m_hWnd;
    pos.cx = r.Width();
    pos.cy = r.Height();
    pos.flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

BOOL COXTreeCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Owner-draw requests go to the parent window, and MFC reflects them here. Returning TRUE
    // marks them as handled, so the parent need not know how to draw or measure rows.
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult) *pResult = TRUE;
        return TRUE;
    }
    if (message == WM_MEASUREITEM) {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (mis) {
            // A height above 0 is imposed on the list; otherwise the list's own proposal is kept,
            // so GetItemHeight has a real value afterwards.
            if (m_itemHeight > 0) mis->itemHeight = static_cast<UINT>(m_itemHeight);
            else m_itemHeight = static_cast<int>(mis->itemHeight);
        }
        if (pResult) *pResult = TRUE;
        return TRUE;
    }
    return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
}
