/*
 * Shows a tree of items as a list with columns and gives scripts the members to build, move and
 * take away its rows. An item holds the links between parents and children, the list holds only
 * display rows, and a node is the script object bound to an item. Script members pass through
 * RunTreeWork or a sent window message to the methods that touch the tree, while window messages
 * drive sizing, drawing and clicks. Reference counts tie it together: m_bTableHoldsRef marks the
 * one reference a tree has on a node. Whatever removes items must take rows, items and references
 * away in a fixed order.
 */
#include "scriptobjects/ui/CXTreeTable.h"

#include "scriptobjects/ui/TreeNodeValueSource.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/MainWndMessagingIds.h"
#include "app/shared/NamedFolders.h"
#include "controlpack/tree/COXTreeItem.h"
#include "controls/ControlServices.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CDC.h"
#include "app/shared/EventScripts.h"
#include "scriptobjects/ui/CXMenu.h"
#include "scriptobjects/ui/CSchemeFollowers.h"
#include "scriptobjects/ui/CXRootTreeNode.h"
#include "scripting/ThreadBoundDispatch.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CXTreeTable, COXTreeCtrl)

BEGIN_MESSAGE_MAP(CXTreeTable, COXTreeCtrl)
    ON_WM_SIZE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_CONTEXTMENU()
    ON_MESSAGE(WM_SYSCOLORCHANGE, OnSchemeChange)
    ON_MESSAGE(WM_FONTCHANGE, OnSchemeChange)
    ON_MESSAGE(UM_TREETABLE_INSERT_COLUMN, OnInsertColumn)
    ON_MESSAGE(UM_TREETABLE_EDIT_ITEM, OnEditItem)
END_MESSAGE_MAP()

namespace {

CXTreeTable& Owner(const DispCall& call) { return *static_cast<CXTreeTable*>(vesk::afx::DispOwner(call)); }

// The count is tested first, so that IsMissing is asked only about a position the call really has.
bool Missing(const DispCall& call, UINT i) { return i >= call.ArgCount() || call.IsMissing(i); }

// Converts into a separate VARIANT, so the script's argument keeps its type: the text "12" gives
// 12, while "abc" or a left-out argument gives the fallback.
int IntOf(const DispCall& call, UINT i, int fallback)
{
    if (Missing(call, i)) return fallback;
    VARIANT number;
    ::VariantInit(&number);
    int result = fallback;
    if (SUCCEEDED(::VariantChangeType(&number, const_cast<VARIANT*>(&call.Arg(i)), 0, VT_I4))) result = number.lVal;
    ::VariantClear(&number);
    return result;
}

// A missing argument and a value that holds no node both come back as null. For insertNode, a
// parent that is not a node therefore means the root.
CXTreeNode* NodeArg(const DispCall& call, UINT i) { return Missing(call, i) ? nullptr : CXTreeNode::FromVariant(call.Arg(i)); }

// Every node bound to an item of the subtree, the top item's first.
void CollectNodes(COXTreeItem* top, bool withTop, std::vector<CXTreeNode*>& nodes)
{
    if (withTop)
        if (CXTreeNode* node = CXTreeNode::FromItem(top)) nodes.push_back(node);
    // An item without a node adds nothing itself, but its children are still visited. Parents come
    // before their children in the result.
    for (COXTreeItem* c = top->firstChild; c; c = c->next) CollectNodes(c, true, nodes);
}

// Script code never runs while the table draws or handles input: the main
// window calls the function later with the node (and frees both).
void PostCallWithNode(IDispatch* function, CXTreeNode* node)
{
    // The message is handled after this call has returned, and the handler may be replaced before
    // then, so the message needs a reference of its own.
    function->AddRef();
    auto* value = new VARIANT;
    ::VariantInit(value);
    value->vt = VT_DISPATCH;
    // TRUE adds a reference, which keeps the node alive until the main window has made the call.
    value->pdispVal = node->GetIDispatch(TRUE);
    PostToMainFrame(UM_POST_INVOKE_CALLBACK, reinterpret_cast<WPARAM>(function), reinterpret_cast<LPARAM>(value));
}

// Takes the rows of the item's shown descendants off the display, then its own.
void RemoveRows(CXTreeTable& table, COXTreeItem* item)
{
    const int row = table.GetItemIndex(item);
    // An item that has no row, for instance below a collapsed parent, is left alone.
    if (row < 0) return;
    // The descendants' rows lie below this one, so `row` is still the right index after they have
    // gone. The qualified call then takes only the list row; DeleteItem with a handle, as in
    // DeleteNodeItem, takes the item itself.
    item->DeleteChildRows(&table);
    table.CListCtrl::DeleteItem(row);
}

} // namespace

CXTreeTable::CXTreeTable()
{
    EnableAutomation();
    CSchemeFollowers::Add(this);
    // The root node the control made with its hidden root is the table's.
    if (CXTreeNode* root = CXTreeNode::FromItem(GetRoot())) {
        root->m_pTable = this;
        // Only the flag is set, without a further reference: the one the root node already has
        // counts as the table's from here on.
        root->m_bTableHoldsRef = true;
    }
}

CXTreeTable::~CXTreeTable()
{
    CSchemeFollowers::Remove(this);
    // The rows name the items: they go, and the window with them, before
    // the nodes let their items go.
    if (m_hWnd) {
        CListCtrl::DeleteAllItems();
        DestroyWindow();
    }
    ReleaseNodes(GetRoot());
    SetDoubleClickHandler(nullptr);
}

BOOL CXTreeTable::InitTree()
{
    if (!COXTreeCtrl::InitTree()) return FALSE;
    // Each row is drawn by the tree from its item; the list keeps no texts.
    TakeSchemeLook();
    return TRUE;
}

void CXTreeTable::TakeSchemeLook()
{
    const COLORREF text = SchemeTextColor();
    const COLORREF back = SchemeBackgroundColor();
    SetLineColor(text);
    // The colours and the font below are sent to the list as messages, so they need a window; the
    // line colour above is set without one.
    if (!m_hWnd) return;
    SetBkColor(back);
    SetTextBkColor(back);
    SetTextColor(text);
    // Both the service and the font it returns may be absent, and the list then keeps its font.
    // FALSE asks for no redraw, since Invalidate follows.
    if (const auto font = TheControlServices().controlsFont)
        if (HFONT made = font()) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(made), FALSE);
    Invalidate();
}

LRESULT CXTreeTable::OnSchemeChange(WPARAM, LPARAM)
{
    // The list handles the change first, so that the scheme's colours and font are put on top of
    // its result.
    Default();
    TakeSchemeLook();
    return 0;
}

// The search starts at the parent, so the root itself does not count as shown. Collapsed parents
// are not considered: an item can be shown in this sense and still have no row, which is why
// callers also test GetItemIndex.
bool CXTreeTable::Shows(const COXTreeItem* item) const
{
    if (!item) return false;
    for (const COXTreeItem* a = item->parent; a; a = a->parent)
        if (a == GetRoot()) return true;
    return false;
}

void CXTreeTable::OnFinalRelease()
{
    // The last reference may be dropped on another thread, but a window can be destroyed only by
    // the thread that made it.
    RunTreeWork([this] { delete this; });
}

void CXTreeTable::ReleaseNodes(COXTreeItem* root) { ReleaseCollected(root, true); }

void CXTreeTable::ReleaseNodesBelowRoot()
{
    // The rows name their items, so they go before the releases below can delete those items.
    if (m_hWnd) CListCtrl::DeleteAllItems();
    ReleaseCollected(GetRoot(), false);
}

void CXTreeTable::ReleaseCollected(COXTreeItem* root, bool withRoot)
{
    if (!root) return;
    std::vector<CXTreeNode*> nodes;
    CollectNodes(root, withRoot, nodes);
    // A node that a script still holds outlives this call and must not keep a pointer to a table
    // that may be about to go. This runs before the release because the collected pointers carry
    // no references and may be dead afterwards.
    for (CXTreeNode* node : nodes) node->m_pTable = nullptr;
    // Deepest first, so that no release meets an item a parent's release
    // has already deleted.
    ReleaseTreeHolds(TakeTreeHolds(root, withRoot));
}

// --- Columns -------------------------------------------------------------------------------

int CXTreeTable::AddColumn(LPCTSTR heading, int format, int width)
{
    if (!m_hWnd) return m_nColumnCount;
    // The sign picks the alignment: 1 is right, 0 is centred and -1, which is also what addColumn
    // passes for a missing format, is left.
    const int fmt = format > 0 ? LVCFMT_RIGHT : format == 0 ? LVCFMT_CENTER : LVCFMT_LEFT;
    if (width < 0) {
        CRect client;
        GetClientRect(&client);
        // The divisor is the number of columns before this one. In a 400 pixel client area with
        // one column 400 wide, the second also starts at 400, and FitColumns then brings both to
        // 199.
        width = m_nColumnCount > 0 ? client.Width() / m_nColumnCount : client.Width();
    }
    // A failed insertion returns the unchanged count, so a caller can recognise success by the
    // count having risen.
    if (CListCtrl::InsertColumn(m_nColumnCount, heading ? heading : u"", fmt, width) < 0) return m_nColumnCount;
    ++m_nColumnCount;
    CRect client;
    GetClientRect(&client);
    FitColumns(client.Width(), true);
    return m_nColumnCount;
}

void CXTreeTable::FitColumns(int width, bool force)
{
    if (width <= 0 || m_bFitting || !m_hWnd || m_nColumnCount < 2) return;
    // SetColumnWidth makes the header send HDN_ITEMCHANGED, which WindowProc answers by resizing
    // the last column. The flag keeps it from doing so in the middle of the loop.
    m_bFitting = true;
    std::vector<int> widths(static_cast<size_t>(m_nColumnCount));
    int sum = 0;
    for (int c = 0; c < m_nColumnCount; ++c) sum += widths[static_cast<size_t>(c)] = GetColumnWidth(c);
    // The columns are meant to fill one pixel less than the width, so a sum of width - 1 needs no
    // work. Columns that are all 0 wide are left alone unless the call is forced.
    if ((force || sum > 0) && width >= 2 && width != sum + 1) {
        SetRedraw(FALSE);
        for (int c = 0; c < m_nColumnCount; ++c) {
            const int old = widths[static_cast<size_t>(c)];
            // Each column keeps its proportion: widths 100 and 300 fitted to 201 become 200 * 100
            // / 400 = 50 and 150. A column at 0 would stay 0 that way, so it gets an equal share
            // instead.
            const int fresh = old == 0 || sum == 0 ? (width - 1) / m_nColumnCount : (width - 1) * old / sum;
            if (fresh != old && fresh > 0) SetColumnWidth(c, fresh);
        }
        SetRedraw(TRUE);
        Invalidate();
    }
    m_bFitting = false;
}

LRESULT CXTreeTable::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class goes first, so that the widths read below already include the change.
    const LRESULT result = COXTreeCtrl::WindowProc(message, wParam, lParam);
    const auto* header = message == WM_NOTIFY ? reinterpret_cast<const NMHDR*>(lParam) : nullptr;
    if (!header || header->code != HDN_ITEMCHANGED || m_bFitting || m_nColumnCount <= 0 || !m_hWnd) return result;
    const int last = m_nColumnCount - 1;
    CRect client;
    GetClientRect(&client);
    int before = 0;
    for (int c = 0; c < last; ++c) before += GetColumnWidth(c);
    // The last column takes what the others leave: with a client width of 400 and columns of 150
    // and 100 before it, it becomes 150. If nothing is left it keeps its width.
    const int width = client.Width() - before;
    if (width > 0 && width != GetColumnWidth(last)) {
        // Setting this width raises the same notification again; the flag makes the nested call
        // return early.
        m_bFitting = true;
        SetColumnWidth(last, width);
        m_bFitting = false;
    }
    return result;
}

LRESULT CXTreeTable::OnInsertColumn(WPARAM wParam, LPARAM lParam)
{
    // Both parameters are pointers into the sender's memory, so this message has to be sent, not
    // posted. A null column description stands for the default format and width.
    const auto* column = reinterpret_cast<const TreeTableColumn*>(lParam);
    const TreeTableColumn defaults;
    if (!column) column = &defaults;
    return AddColumn(reinterpret_cast<LPCTSTR>(wParam), column->format, column->width);
}

void CXTreeTable::OnSize(UINT type, int cx, int cy)
{
    Default();
    (void)type;
    // A minimised window reports a size of 0 by 0, which must not disturb the column widths.
    if (cx > 0 && cy > 0) FitColumns(cx, false);
}

void CXTreeTable::OnLButtonUp(UINT, CPoint)
{
    Default();
    // A column divider may have been dragged.
    CRect client;
    GetClientRect(&client);
    FitColumns(client.Width(), false);
}

void CXTreeTable::SetDoubleClickHandler(IDispatch* function)
{
    // The new reference is taken before the old one is released, so that setting the same function
    // again cannot destroy it in between.
    if (function) function->AddRef();
    if (m_pDoubleClick) m_pDoubleClick->Release();
    m_pDoubleClick = function;
}

void CXTreeTable::OnLButtonDblClk(UINT flags, CPoint point)
{
    COXTreeCtrl::OnLButtonDblClk(flags, point);
    if (!m_pDoubleClick || g_bShuttingDown || !m_hWnd) return;
    UINT where = 0;
    const int row = HitTest(point, &where);
    // A double click on the expand button only opens or closes the row.
    if (row < 0 || (where & TVHT_ONITEMBUTTON)) return;
    CXTreeNode* node = CXTreeNode::FromItem(GetRowItem(row));
    if (node) PostCallWithNode(m_pDoubleClick, node);
}

void CXTreeTable::OnContextMenu(CWnd*, CPoint point)
{
    if (m_strContextMenuScript.IsEmpty()) return;
    CPoint client = point;
    // A position of -1, -1 means the menu was asked for by keyboard. It then opens at the selected
    // row: a label with left 20, top 40 and bottom 60 gives the client point 24, 50. HitTest needs
    // client coordinates and TrackPopupMenu screen coordinates, so both are kept.
    if (point.x == -1 && point.y == -1) {
        const int selected = GetNextItem(-1, LVNI_SELECTED);
        CRect row;
        if (selected < 0 || !GetItemRect(selected, &row, LVIR_LABEL)) return;
        client = CPoint(row.left + 4, row.CenterPoint().y);
        point = client;
        ClientToScreen(&point);
    } else {
        ScreenToClient(&client);
    }
    UINT flags = 0;
    const int row = HitTest(client, &flags);
    CXTreeNode* node = row >= 0 ? CXTreeNode::FromItem(GetRowItem(row)) : nullptr;
    if (!node) return;
    HMENU popup = ::CreatePopupMenu();
    if (!popup) return;
    // The menu object and the node are the script's while it runs; the
    // table may lose the node meanwhile, so the script holds its own reference.
    VARIANT menu, row0, nothing;
    ::VariantInit(&menu);
    ::VariantInit(&row0);
    ::VariantInit(&nothing);
    V_VT(&menu) = VT_DISPATCH;
    // FALSE adds no reference: the VARIANT takes over the one the new object starts with, and
    // VariantClear drops it at the end.
    V_DISPATCH(&menu) = (new CXMenu(u"", u".main", popup))->GetIDispatch(FALSE);
    V_VT(&row0) = VT_DISPATCH;
    V_DISPATCH(&row0) = node->GetIDispatch(TRUE);
    V_VT(&nothing) = VT_BSTR;
    V_BSTR(&nothing) = ::SysAllocString(u"");
    RunEventScriptBool(m_strContextMenuScript, &menu, &row0, &nothing);
    // A popup without items would show as an empty frame.
    CWnd* main = AfxGetMainWnd();
    // The handle was in the script's hands, so it is checked again before use. The main window
    // owns the popup and therefore receives the chosen command.
    if (::IsMenu(popup) && ::GetMenuItemCount(popup) > 0 && main)
        ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0, main->m_hWnd, nullptr);
    ::VariantClear(&nothing);
    ::VariantClear(&row0);
    ::VariantClear(&menu);
    ::DestroyMenu(popup);
}

// --- Rows ----------------------------------------------------------------------------------

LRESULT CXTreeTable::OnEditItem(WPARAM wParam, LPARAM lParam)
{
    const int row = static_cast<int>(wParam);
    if (row < 0 || row >= GetItemCount()) return 0;
    m_nRedrawColumn = static_cast<int>(lParam);
    RedrawItems(row, row);
    // The row must be painted inside this call, while m_nRedrawColumn still names the column. Left
    // to a later paint message, the drawing would find -1 again.
    UpdateWindow();
    m_nRedrawColumn = -1;
    return 0;
}

void CXTreeTable::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis) return;
    auto* item = reinterpret_cast<COXTreeItem*>(dis->itemData);
    if (!item) item = GetRowItem(static_cast<int>(dis->itemID));
    CXTreeNode* node = CXTreeNode::FromItem(item);
    // A row without a node stays blank.
    if (!node) {
        if (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))
            CDC::FromHandle(dis->hDC)->FillSolidRect(&dis->rcItem, RowBackground());
        return;
    }
    // Children are defined only when a row waiting for them is first drawn, so a branch nobody
    // looks at costs nothing.
    if (node->m_bNeedsDefining) DefineChildren(node);
    COXTreeCtrl::DrawItem(dis);
}

COXTreeCtrl::SelectionLook CXTreeTable::GetSelectionLook(const DRAWITEMSTRUCT& dis, bool selected) const
{
    SelectionLook look;
    look.outline = selected;
    // The outline stays on a selected row whatever has the focus, but the selection colours need
    // both a focused row and a table with the keyboard focus.
    look.colours = selected && (dis.itemState & ODS_FOCUS) && m_hWnd && ::GetFocus() == m_hWnd;
    return look;
}

namespace {
// One definer serves all tables. It may be null, and DefineChildren then goes on to its other
// ways.
TreeNodeDefiner g_treeNodeDefiner = nullptr;
} // namespace

void SetTreeNodeDefiner(TreeNodeDefiner definer) { g_treeNodeDefiner = definer; }
TreeNodeDefiner GetTreeNodeDefiner() { return g_treeNodeDefiner; }

void CXTreeTable::DefineChildren(CXTreeNode* node)
{
    // Cleared before anything else, because the work below can redraw the row, and DrawItem would
    // start the definition again if the flag were still set. Three ways are tried in order: the
    // parent's value source, the node's script function, and last the fixed notice.
    node->m_bNeedsDefining = false;
    COXTreeItem* item = node->LiveItem(false);
    if (!item) return;
    // A value row's children come from its source while something serves it.
    if (CXTreeNode* parent = CXTreeNode::FromItem(item->parent); parent && parent->ValueSource())
        if (TreeNodeDefiner definer = g_treeNodeDefiner; definer && definer(parent)) return;
    if (IDispatch* function = node->FunctionHandler()) {
        if (!g_bShuttingDown) PostCallWithNode(function, node);
        return;
    }
    static constexpr LPCTSTR kNoData = u"Data not available";
    node->SetText(kNoData, 0, false);
    // Only the siblings after this row get the notice; those before it keep their text.
    for (COXTreeItem* sibling = item->next; sibling; sibling = sibling->next) {
        LPCTSTR text = sibling->item.pszText;
        // LPSTR_TEXTCALLBACK is a marker and not the address of a string, so it must be ruled out
        // before CString reads the text.
        if (text && text != LPSTR_TEXTCALLBACK && CString(text) == kNoData) continue;
        sibling->SetText(0, kNoData);
        if (CXTreeNode* other = CXTreeNode::FromItem(sibling)) other->RedrawCell(0);
    }
}

// Takes rows off the display only; the items stay linked and the nodes stay usable. FALSE means
// there was no node at all, while a node whose item has gone, or a table without a window, still
// gives TRUE.
BOOL CXTreeTable::RemoveNodeRows(CXTreeNode* node)
{
    if (!node) return FALSE;
    COXTreeItem* item = node->LiveItem(false);
    if (!item || !m_hWnd) return TRUE;
    for (COXTreeItem* c = item->firstChild; c; c = c->next) RemoveRows(*this, c);
    // The hidden root has no row of its own, so for it only the rows below go.
    if (item != GetRoot()) RemoveRows(*this, item);
    return TRUE;
}

void CXTreeTable::RemoveAllRows()
{
    if (!m_hWnd) return;
    for (COXTreeItem* c = GetRoot()->firstChild; c; c = c->next) RemoveRows(*this, c);
}

CXTreeNode* CXTreeTable::NewNode(COXTreeItem* item) { return new CXTreeNode(item, this, false); }

namespace {

// Every node of the subtree shows in `table` now (or nowhere: null).
void SetTableBelow(COXTreeItem* top, CXTreeTable* table)
{
    std::vector<CXTreeNode*> nodes;
    CollectNodes(top, true, nodes);
    for (CXTreeNode* node : nodes) node->m_pTable = table;
}

} // namespace

// Moves the node that `what` holds, or makes a new row from `what` as text. The result carries one
// reference that the caller must release; null means nothing was inserted.
CXTreeNode* CXTreeTable::InsertNode(const VARIANT& what, CXTreeNode* parentNode, CXTreeNode* afterNode)
{
    COXTreeItem* parent = GetRoot();
    if (parentNode) {
        parent = parentNode->LiveItem(true);
        if (!parent) return nullptr;
    }
    COXTreeItem* after = afterNode ? afterNode->LiveItem(false) : nullptr;
    // A predecessor that is gone or belongs to another parent is no error: the row simply goes to
    // the end. A lost parent, in contrast, stops the insertion.
    if (after && after->parent != parent) after = nullptr;

    CXTreeNode* moved = CXTreeNode::FromVariant(what);
    COXTreeItem* item = nullptr;
    CXTreeNode* node = nullptr;
    if (moved) {
        item = moved->LiveItem(true);
        // A hidden root (this table's or another's, shown or detached) is no row.
        if (!item || item == after || !item->parent) return nullptr;
        // An item cannot go below itself.
        for (COXTreeItem* a = parent; a; a = a->parent)
            if (a == item) return nullptr;
        // The rows leave the table that shows them, this one or another.
        CXTreeTable* from = moved->m_pTable && ::IsWindow(moved->m_pTable->m_hWnd) && moved->m_pTable->Shows(item)
                                ? moved->m_pTable
                                : nullptr;
        // Rows go while the item is still linked, since Unlink would cut it off from the tree in
        // which they are found.
        if (from) RemoveRows(*from, item);
        if (m_hWnd && from != this) RemoveRows(*this, item);
        COXTreeItem* oldParent = item->parent;
        item->Unlink();
        // A parent left without children shows no button, as after a deletion.
        if (oldParent && !oldParent->firstChild && oldParent->item.cChildren == 1) {
            oldParent->item.cChildren = 0;
            if (oldParent->parent) oldParent->expanded = oldParent->expandedOnce = FALSE;
        }
        if (from && oldParent && oldParent->parent && !oldParent->firstChild && from->Shows(oldParent)) {
            const int row = from->GetItemIndex(oldParent);
            if (row >= 0) from->RedrawItems(row, row);
        }
        node = moved;
        // A new node starts with a reference for the caller, so a moved one gets one too, and both
        // ways end alike.
        node->ExternalAddRef();
    } else {
        VARIANT text;
        ::VariantInit(&text);
        const VARIANT* source = &what;
        if (source->vt == (VT_VARIANT | VT_BYREF) && source->pvarVal) source = source->pvarVal;
        CString label;
        // A value that cannot be turned into text still makes a row, with an empty label.
        if (SUCCEEDED(::VariantChangeType(&text, const_cast<VARIANT*>(source), 0, VT_BSTR)) && text.bstrVal)
            label = CString(text.bstrVal);
        ::VariantClear(&text);
        item = new COXTreeItem(label);
        node = NewNode(item);
    }
    // Shows answers false for the root itself, so inserting directly below it is tested
    // separately.
    const bool shown = parent == GetRoot() || Shows(parent);
    if (shown) {
        // InsertItemObject shows the item's row; a moved expanded item brings its rows along.
        if (!InsertItemObject(item, parent->Handle(), after ? after->Handle() : TVI_LAST)) {
            // A moved item is linked again where it was asked to go, rows aside.
            if (moved) item->Link(parent, after);
            SetTableBelow(item, nullptr);
            // For a new node this is the only reference, so the node goes and takes its item with
            // it. A moved node lives on through the references others hold.
            node->ExternalRelease();
            return nullptr;
        }
        const int row = GetItemIndex(item);
        if (row >= 0 && item->expanded) item->InsertChildRows(this, row + 1);
    } else {
        // A tree that is not shown only changes its links.
        item->Link(parent, after);
        // No row is inserted here, so the parent's mark that it has children is set by hand.
        if (parent->item.cChildren == 0) parent->item.cChildren = 1;
    }
    SetTableBelow(item, shown ? this : nullptr);
    return node;
}

void CXTreeTable::KeepInTree(CXTreeNode* node)
{
    // The flag limits the tree to one reference per node, however often the node is moved within
    // it.
    if (!node || node->m_bTableHoldsRef) return;
    node->m_bTableHoldsRef = true;
    node->ExternalAddRef();
}

BOOL CXTreeTable::DeleteNodeItem(CXTreeNode* node)
{
    COXTreeItem* item = node ? node->LiveItem(false) : nullptr;
    // A hidden root has no parent and cannot be deleted this way.
    if (!item || !item->parent) return FALSE;
    const bool shownHere = m_hWnd && Shows(item);
    // An item that belongs to another table is refused, because its rows could not be removed from
    // here.
    if (!shownHere && node->m_pTable && node->m_pTable != this) return FALSE;
    // The tree's references go once the items have: the nodes scripts
    // still hold are then deleted nodes.
    const std::vector<CXTreeNode*> held = TakeTreeHolds(item, true);
    if (shownHere) DeleteItem(item->Handle());
    else delete item;
    ReleaseTreeHolds(held);
    return TRUE;
}

CXTreeNode* CXTreeTable::DetachRootNode()
{
    COXTreeItem* oldRoot = GetRoot();
    CXTreeNode* rootNode = CXTreeNode::FromItem(oldRoot);
    if (!rootNode) return nullptr;
    // The new root is made before the old one is touched, so a failure leaves the table as it was.
    COXTreeItem* fresh = CreateRootTreeItem();
    if (!fresh) return nullptr;
    ReplaceRoot(fresh);
    if (CXTreeNode* freshNode = CXTreeNode::FromItem(fresh)) {
        freshNode->m_pTable = this;
        freshNode->m_bTableHoldsRef = true;
    }
    // The table's reference on the root passes to the caller; the tree
    // keeps its nodes, which show nowhere now.
    if (!rootNode->m_bTableHoldsRef) rootNode->ExternalAddRef();
    rootNode->m_bTableHoldsRef = false;
    SetTableBelow(oldRoot, nullptr);
    return rootNode;
}

bool CXTreeTable::AttachRootNode(CXTreeNode* root, bool redraw)
{
    COXTreeItem* item = root && root->IsKindOf(RUNTIME_CLASS(CXRootTreeNode)) ? root->LiveItem(false) : nullptr;
    bool attached = false;
    // Only a detached root whose item is alive can be attached. The table's present root changes
    // nothing, but the return below still reports success for it.
    if (item && item != GetRoot() && !item->parent) {
        COXTreeItem* oldRoot = ReplaceRoot(item);
        if (oldRoot) {
            ReleaseNodes(oldRoot);
            std::vector<CXTreeNode*> nodes;
            CollectNodes(item, true, nodes);
            for (CXTreeNode* node : nodes) {
                node->m_pTable = this;
                node->m_nRefreshGeneration = -1;
                // Detaching clears the flag of the root alone, so nodes below it may still carry
                // their tree's reference. For a detached root with three held children, only the
                // root gets a new one here.
                if (!node->m_bTableHoldsRef) {
                    node->ExternalAddRef();
                    node->m_bTableHoldsRef = true;
                }
            }
            attached = true;
        }
    }
    if ((attached || redraw) && m_hWnd) {
        const int top = GetTopIndex();
        // One row more than fits completely is included, to cover a partly visible one. With top
        // 10, 20 per page and 25 rows the last is 24; an empty list gives -1 and nothing is
        // redrawn.
        const int last = std::min(GetItemCount() - 1, top + GetCountPerPage());
        if (last >= top) RedrawItems(top, last);
    }
    return attached || (item && item == GetRoot());
}

void CXTreeTable::DefineContextMenu(LPCTSTR path)
{
    m_strContextMenuScript = path ? path : u"";
    if (m_strContextMenuScript.IsEmpty() || ::GetFileAttributes(m_strContextMenuScript) != INVALID_FILE_ATTRIBUTES)
        return;
    // The lookup is tried only when the path does not exist as given. If it fails too, the path is
    // emptied, which turns the context menu off.
    if (ResolveScriptPath(m_strContextMenuScript) == INVALID_FILE_ATTRIBUTES) m_strContextMenuScript.Empty();
}

void CXTreeTable::DeleteAllColumns()
{
    // The nodes the table holds go before the items they stand for.
    ReleaseNodesBelowRoot();
    DeleteColumn(0);
}

void CXTreeTable::SetEnabled(bool enable)
{
    m_bEnable = enable;
    if (m_hWnd) EnableWindow(enable);
}

// --- Script members ------------------------------------------------------------------------

const DispatchTable* CXTreeTable::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXTreeTable::GetThisDispatchTable()
{
    static const DispatchTable table = [] {
        // Starts from a copy of the base class's table, so its members stay available. The static
        // is built once, at the first call.
        DispatchTable t = CCmdTarget::GetThisDispatchTable();
        AddMembers(t, 0);
        return t;
    }();
    return table;
}

// The offset moves all ids together: with an offset of 20, enable becomes 21 and insertNode 27,
// which leaves the lower ids to a deriving object.
void CXTreeTable::AddMembers(DispatchTable& t, DISPID offset)
{
    {
        t.Property(
            u"enable", offset + 1, VT_BOOL, [](DispCall& c) { c.Return(Owner(c).IsEnabledByScript()); },
            [](DispCall& c) {
                const bool on = c.ArgBool(c.ArgCount() - 1);
                // The work captures locals by reference, and members below read their results
                // right after it, so RunTreeWork must not return before the work is done.
                RunTreeWork([&] { Owner(c).SetEnabled(on); });
            });
        t.Property(u"type", offset + 2, VT_BSTR, [](DispCall& c) { c.Return(u"TreeTable"); });
        t.Method(u"addColumn", offset + 3, VT_I4, {DispParam{VT_BSTR}, Optional(VT_VARIANT), Optional(VT_VARIANT)},
                 [](DispCall& c) {
                     const std::u16string heading = c.ArgStr(0);
                     TreeTableColumn column{IntOf(c, 1, -1), IntOf(c, 2, -1)};
                     CXTreeTable& table = Owner(c);
                     LRESULT count = table.GetAddedColumnCount();
                     // Sending the message runs the insertion on the window's own thread and waits
                     // for the count. Without a window the present count is returned.
                     if (::IsWindow(table.m_hWnd))
                         count = ::SendMessage(table.m_hWnd, UM_TREETABLE_INSERT_COLUMN,
                                               reinterpret_cast<WPARAM>(heading.c_str()),
                                               reinterpret_cast<LPARAM>(&column));
                     c.Return(static_cast<LONG>(count));
                 });
        // Shared by deleteNode and removeNode: both take only the rows away, so a script can show
        // the node again with insertNode.
        auto removeNode = [](DispCall& c) {
            CXTreeNode* node = NodeArg(c, 0);
            BOOL done = FALSE;
            if (node) RunTreeWork([&] { done = Owner(c).RemoveNodeRows(node); });
            c.Return(done != FALSE);
        };
        auto removeAll = [](DispCall& c) { RunTreeWork([&] { Owner(c).RemoveAllRows(); }); };
        t.Method(u"deleteNode", offset + 4, VT_BOOL, {DispParam{VT_VARIANT}}, removeNode);
        t.Method(u"deleteAll", offset + 5, VT_EMPTY, {}, removeAll);
        t.Method(u"deleteColumn", offset + 6, VT_EMPTY, {DispParam{VT_I4}}, [](DispCall& c) {
            const int index = c.ArgI4(0);
            RunTreeWork([&] {
                CXTreeTable& table = Owner(c);
                if (!table.m_hWnd || index < 0) return;
                // Index 0 goes through DeleteAllColumns, which first empties the list and lets go
                // of the nodes below the root.
                if (index == 0) return table.DeleteAllColumns();
                table.DeleteColumn(index);
            });
        });
        t.Method(u"insertNode", offset + 7, VT_VARIANT,
                 {DispParam{VT_VARIANT}, Optional(VT_VARIANT), Optional(VT_VARIANT)}, [](DispCall& c) {
                     CXTreeNode* parent = NodeArg(c, 1);
                     CXTreeNode* after = NodeArg(c, 2);
                     CXTreeNode* node = nullptr;
                     RunTreeWork([&] {
                         node = Owner(c).InsertNode(c.Arg(0), parent, after);
                         if (node) KeepInTree(node);
                     });
                     if (!node) return;
                     c.Return(node->GetIDispatch(FALSE)); // Return adds the caller's reference
                     // Drops the reference InsertNode handed over. A new node counts 1 when made,
                     // 2 after KeepInTree, 3 after Return and 2 here: one for the tree and one for
                     // the script.
                     node->ExternalRelease();
                 });
        t.Method(u"detachRootNode", offset + 8, VT_VARIANT, {}, [](DispCall& c) {
            CXTreeNode* root = nullptr;
            RunTreeWork([&] { root = Owner(c).DetachRootNode(); });
            if (!root) return;
            c.Return(root->GetIDispatch(FALSE));
            root->ExternalRelease();
        });
        t.Method(u"removeNode", offset + 9, VT_BOOL, {DispParam{VT_VARIANT}}, removeNode);
        t.Method(u"removeAll", offset + 10, VT_EMPTY, {}, removeAll);
        t.Method(u"attachRootNode", offset + 11, VT_BOOL, {DispParam{VT_VARIANT}, Optional(VT_VARIANT)}, [](DispCall& c) {
            CXTreeNode* root = NodeArg(c, 0);
            const bool redraw = IntOf(c, 1, 0) != 0;
            bool attached = false;
            RunTreeWork([&] { attached = Owner(c).AttachRootNode(root, redraw); });
            c.Return(attached);
        });
        t.Method(u"defineContextMenu", offset + 12, VT_EMPTY, {DispParam{VT_BSTR}}, [](DispCall& c) {
            const std::u16string path = c.ArgStr(0);
            RunTreeWork([&] { Owner(c).DefineContextMenu(path.c_str()); });
        });
        t.Property(
            u"onDoubleClick", offset + 13, VT_VARIANT,
            [](DispCall& c) {
                IDispatch* function = nullptr;
                RunTreeWork([&] {
                    function = Owner(c).DoubleClickHandler();
                    // The reference is taken inside the tree work, so a handler replaced just
                    // afterwards cannot vanish before it is returned.
                    if (function) function->AddRef();
                });
                if (!function) return;
                c.Return(function); // Return adds the caller's reference
                function->Release();
            },
            [](DispCall& c) {
                // The function answers only on the thread of its script: the
                // table keeps it bound to this one, whichever thread calls it.
                VARIANT bound = ThreadBoundDispatch::BindToThisThread(c.Arg(c.ArgCount() - 1));
                // A value that is not an object gives null, which removes the present handler.
                IDispatch* function = bound.vt == VT_DISPATCH ? bound.pdispVal : nullptr;
                // The table takes a reference of its own, so clearing `bound` afterwards does not
                // take the function away from it.
                RunTreeWork([&] { Owner(c).SetDoubleClickHandler(function); });
                ::VariantClear(&bound);
            });
    }
}
