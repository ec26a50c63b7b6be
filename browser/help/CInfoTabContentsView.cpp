/*
 * Fills a tree with the books and topics of the help collection and passes a chosen topic's target
 * to the owning tab's ShowTargets. A refresh message brings the pointer to that tab; before it,
 * the tree holds a single placeholder line and requests to expand or open do nothing. Fill makes
 * one root for each index file it lets through, and expanding an item adds the level below it.
 * Each real item's data leads to its record in m_nodes, so tree and vector have to be emptied and
 * filled together.
 */
#include "browser/help/CInfoTabContentsView.h"

#include "browser/help/CInfoTab.h"
#include "browser/help/InfoTabMessages.h"
#include "browser/help/InfoViewDrawing.h"
#include "platform/win/commctrl/commctrl.h"

BEGIN_MESSAGE_MAP(CInfoTabContentsView, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_NOTIFY(TVN_ITEMEXPANDING, CInfoTabContentsView::kTreeId, OnItemExpanding)
    ON_NOTIFY(NM_DBLCLK, CInfoTabContentsView::kTreeId, OnDoubleClick)
    ON_MESSAGE(UM_INFO_REFRESH, OnInfoRefresh)
    ON_MESSAGE(UM_INFO_LIST_RELOAD, OnListReload)
    ON_MESSAGE(UM_INFO_FOCUS_INPUT, OnFocusInput)
    ON_MESSAGE(UM_DIALOG_FOCUS_CONTROL, OnFocusControl)
END_MESSAGE_MAP()

CInfoTabContentsView::CInfoTabContentsView() = default;
CInfoTabContentsView::~CInfoTabContentsView() = default;

BOOL CInfoTabContentsView::CreateView(CWnd* parent, UINT id, HFONT font)
{
    // The font is stored first because WM_CREATE arrives inside CreateEx, and OnCreate already
    // passes it to the tree.
    m_font = font;
    return CWnd::CreateEx(0, AfxRegisterWndClass(0), u"ContentsTab", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                          CRect(0, 0, 10, 10), parent, id);
}

int CInfoTabContentsView::OnCreate(LPCREATESTRUCT create)
{
    if (CWnd::OnCreate(create) == -1) return -1;
    if (!m_tree.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                           TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                       CRect(0, 0, 10, 10), this, kTreeId))
        return -1;
    if (m_font) m_tree.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    m_tree.InsertItem(u"Preparing Content...");
    return 0;
}

void CInfoTabContentsView::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (m_tree.m_hWnd && cx > 0 && cy > 0) m_tree.MoveWindow(0, 0, cx, cy);
}

HTREEITEM CInfoTabContentsView::InsertNode(HTREEITEM parent, const std::u16string& label, Node node, bool hasChildren)
{
    TVINSERTSTRUCT insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    // The tree copies the text while it inserts, so the pointer has to stay valid only until
    // InsertItem returns.
    insert.item.pszText = const_cast<LPTSTR>(label.c_str());
    insert.item.cChildren = hasChildren ? 1 : 0;
    m_nodes.push_back(node);
    // The size after the push is the new node's index plus one, so the first node gets 1. Zero is
    // left for the placeholder line, which has no node.
    insert.item.lParam = static_cast<LPARAM>(m_nodes.size());
    return m_tree.InsertItem(&insert);
}

// Adds one level only. A null book asks for the file's own top list. Topics are stored with read
// already set, so an expand request never tries to read below them.
void CInfoTabContentsView::InsertNodes(HTREEITEM parent, unsigned file, const void* book)
{
    const HelpIndexCollection& collection = m_collection->Collection();
    for (const auto& node : collection.ReadContents(file, book)) {
        if (node.book) InsertNode(parent, node.label, Node{file, node.book, -1, false}, collection.HasContents(node.book));
        else InsertNode(parent, node.label, Node{file, nullptr, node.item, true}, false);
    }
}

void CInfoTabContentsView::Fill()
{
    m_tree.DeleteAllItems();
    m_nodes.clear();
    if (!m_collection) {
        m_tree.InsertItem(u"Preparing Content...");
        return;
    }
    const HelpIndexCollection& collection = m_collection->Collection();
    const int subset = collection.ActiveSubset();
    for (unsigned f = 1; f <= collection.FileCount(); ++f) {
        // Subset 0 lets every file through; another value keeps just the file of that number. With
        // three files and subset 2, files 1 and 3 are skipped.
        if (subset != 0 && static_cast<unsigned>(subset) != f) continue;
        // A file's own book: its "Content" list, read when it is opened.
        const bool any = !collection.ReadContents(f, nullptr).empty();
        InsertNode(TVI_ROOT, collection.FileTitle(f), Node{f, nullptr, -1, false}, any);
    }
}

void CInfoTabContentsView::OnItemExpanding(NMHDR* header, LRESULT* result)
{
    const auto* tree = reinterpret_cast<const NMTREEVIEW*>(header);
    if (result) *result = 0;
    // Collapsing needs no work, since the children stay in the tree once they are read.
    if (!m_collection || tree->action != TVE_EXPAND) return;
    const HTREEITEM item = tree->itemNew.hItem;
    const size_t at = static_cast<size_t>(m_tree.GetItemData(item));
    if (at == 0 || at > m_nodes.size() || m_nodes[at - 1].read) return;
    // InsertNodes appends to m_nodes and may move its storage, so the node is copied rather than
    // referenced. Setting the mark beforehand keeps a later expand from adding the same children
    // twice.
    Node node = m_nodes[at - 1];
    m_nodes[at - 1].read = true;
    InsertNodes(item, node.file, node.book);
    // A book that held nothing loses its button.
    if (!m_tree.GetChildItem(item)) {
        TVITEM change{};
        change.mask = TVIF_CHILDREN | TVIF_HANDLE;
        change.hItem = item;
        change.cChildren = 0;
        m_tree.SetItem(&change);
    }
}

void CInfoTabContentsView::OpenTopic(HTREEITEM item)
{
    if (!item || !m_collection) return;
    const size_t at = static_cast<size_t>(m_tree.GetItemData(item));
    // Item data 0 is the placeholder, and a negative item number marks a file or book, so only
    // topics get past this test.
    if (at == 0 || at > m_nodes.size() || m_nodes[at - 1].item < 0) return;
    const Node node = m_nodes[at - 1];
    HelpIndexCollection::Target target;
    if (!m_collection->Collection().ItemTarget(node.file, node.item, target)) return;
    // The script hears the node's own text first, as the tree shows it.
    m_collection->ShowTargets(std::u16string(m_tree.GetItemText(item).View()), {target});
}

void CInfoTabContentsView::OnDoubleClick(NMHDR*, LRESULT* result)
{
    OpenTopic(m_tree.GetSelectedItem());
    if (result) *result = 0;
}

BOOL CInfoTabContentsView::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && msg->hwnd == m_tree.m_hWnd) {
        OpenTopic(m_tree.GetSelectedItem());
        // TRUE ends the handling of this message, so the tree control itself does not receive the
        // Enter key.
        return TRUE;
    }
    return help::TakeTabKey(*this, msg) || CWnd::PreTranslateMessage(msg);
}

LRESULT CInfoTabContentsView::OnInfoRefresh(WPARAM, LPARAM lParam)
{
    m_collection = reinterpret_cast<CInfoTab*>(lParam);
    Fill();
    return 1;
}

LRESULT CInfoTabContentsView::OnListReload(WPARAM, LPARAM)
{
    // A reload before the first refresh has no collection to read, and the placeholder simply
    // stays.
    if (m_collection) Fill();
    return 1;
}

LRESULT CInfoTabContentsView::OnFocusInput(WPARAM, LPARAM)
{
    m_tree.SetFocus();
    return 0;
}

LRESULT CInfoTabContentsView::OnFocusControl(WPARAM, LPARAM control)
{
    help::FocusControl(*this, reinterpret_cast<HWND>(control));
    return 0;
}
