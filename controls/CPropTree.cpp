/*
 * Keeps property rows linked by parent, first-child and next-sibling pointers under m_root, and
 * reports changes to the parent window. A second chain, from m_visibleHead, holds the shown rows
 * in order; hit tests, visibility checks and keyboard moves walk it after GetVisibleHead has let a
 * pending paint rebuild it. Keyboard moves go through SetFocusedItem, which brings the row into
 * view, and then AfterFocusMove, which selects it and notifies. The font, the row pictures and the
 * set of live trees are shared by the whole process.
 */
#include "controls/CPropTree.h"

#include "app/shell/AppFolders.h"

#include "platform/base/wstring.h"
#include "platform/gdi/text.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/sysparams.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

IMPLEMENT_DYNAMIC(CPropTree, CWnd)

BEGIN_MESSAGE_MAP(CPropTree, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_ENABLE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_SHOWWINDOW()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

// Every tree of the process draws with one font.
CFont* g_font = nullptr;
int g_treeCount = 0;

// Trees and properties may go while the program's statics are torn down:
// the lock and the table stay until the process ends.
std::mutex& LiveLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}
std::set<const CPropTree*>& LiveTrees()
{
    static auto* trees = new std::set<const CPropTree*>;
    return *trees;
}

// Font enumeration callback: 0 ends the enumeration once the face is found, 1 asks for the next
// font. The last parameter carries the address of the caller's bool.
int CALLBACK FindTahoma(const LOGFONT* lf, const TEXTMETRIC*, DWORD, LPARAM found)
{
    if (_wcsicmp(lf->lfFaceName, u"Tahoma") == 0) {
        *reinterpret_cast<bool*>(found) = true;
        return 0;
    }
    return 1;
}

struct Glyphs {
    CString folder;
    bool folderSet = false;
    std::map<int, HBITMAP> loaded;
};

// Kept until the process ends: the layer's handle table may be gone before
// a static destructor would run.
Glyphs& TheGlyphs()
{
    static Glyphs* glyphs = new Glyphs;
    return *glyphs;
}

const char16_t* GlyphFile(int id)
{
    switch (id) {
    case CPropTree::kGlyphDefault: return u"PropTreeDefault.png";
    case CPropTree::kGlyphInherited: return u"PropTreeInherited.png";
    case CPropTree::kGlyphChanged: return u"PropTreeChanged.png";
    case CPropTree::kGlyphButton: return u"PropTreeButton.png";
    default: return nullptr;
    }
}

} // namespace

CPropTree::CPropTree()
{
    // The count before the increment is tested, so only a tree made while no other exists creates
    // the font; the destructor that brings the count back to 0 frees it.
    if (g_treeCount++ == 0) CreateSharedFont();
    {
        std::lock_guard lock(LiveLock());
        LiveTrees().insert(this);
    }
    m_root.SetTree(this);
    m_root.Expand(TRUE);
}

CPropTree::~CPropTree()
{
    // Everything goes: an owner that refuses a deletion now keeps nothing.
    m_destroying = true;
    // The rows go first, while the shared font still exists and IsLive still answers true for this
    // tree.
    DeleteAllItems();
    if (--g_treeCount == 0) DeleteSharedFont();
    std::lock_guard lock(LiveLock());
    LiveTrees().erase(this);
}

// Looks the address up and never reads through it, so a pointer to a deleted tree may be passed.
// Null answers false.
bool CPropTree::IsLive(const CPropTree* tree)
{
    std::lock_guard lock(LiveLock());
    return tree && LiveTrees().count(tree) != 0;
}

BOOL CPropTree::Create(const RECT& rect, CWnd* parent)
{
    // Must be cleared before the window is made: creation runs OnCreate, whose layout would
    // otherwise take the description pane's 50 pixels off the list.
    m_showDescription = FALSE;
    // No background brush: the tree paints every pixel itself, without flicker.
    LPCTSTR windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
    return CWnd::Create(windowClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | PTREES_NOTIFY,
                        rect, parent, kControlId);
}

void CPropTree::CreateSharedFont()
{
    DeleteSharedFont();
    NONCLIENTMETRICS metrics{};
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);

    LOGFONT lf{};
    HDC screen = ::GetDC(nullptr);
    lf.lfCharSet = static_cast<BYTE>(::GetTextCharset(screen));
    lf.lfHeight = metrics.lfMenuFont.lfHeight;
    lf.lfWeight = metrics.lfMenuFont.lfWeight;
    lf.lfItalic = metrics.lfMenuFont.lfItalic;
    std::copy(std::begin(metrics.lfMenuFont.lfFaceName), std::end(metrics.lfMenuFont.lfFaceName), lf.lfFaceName);
    // For a menu font with character set 0, 1 or 2 the face is replaced by Tahoma, or by MS Sans
    // Serif where Tahoma is not installed. Other character sets keep the menu's own face; size,
    // weight and italic come from the menu font either way.
    if (metrics.lfMenuFont.lfCharSet <= 2) {
        bool tahoma = false;
        ::EnumFontFamilies(screen, nullptr, FindTahoma, reinterpret_cast<LPARAM>(&tahoma));
        const char16_t* face = tahoma ? u"Tahoma" : u"MS Sans Serif";
        // The copy below writes no terminator, so the old name is wiped first. Without this,
        // "Tahoma" over "Segoe UI" would read "TahomaUI".
        std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), u'\0');
        std::char_traits<char16_t>::copy(lf.lfFaceName, face, std::char_traits<char16_t>::length(face));
    }
    ::ReleaseDC(nullptr, screen);
    g_font = new CFont;
    g_font->CreateFontIndirect(&lf);
}

void CPropTree::DeleteSharedFont()
{
    if (!g_font) return;
    g_font->DeleteObject();
    delete g_font;
    g_font = nullptr;
}

CFont* CPropTree::GetSharedFont()
{
    return g_font;
}

// Deletes every loaded picture, so a handle obtained from GetGlyph earlier must not be used after
// this call. Emptying the table also forgets failed loads, and each picture is looked for again in
// the new folder.
void CPropTree::SetImagesFolder(const CString& folder)
{
    Glyphs& glyphs = TheGlyphs();
    for (auto& [id, bitmap] : glyphs.loaded) {
        if (bitmap) ::DeleteObject(bitmap);
    }
    glyphs.loaded.clear();
    glyphs.folder = folder;
    glyphs.folderSet = true;
}

// The table keeps ownership of the bitmap: callers draw with it but do not delete it. An unknown
// id gives null and leaves no entry.
HBITMAP CPropTree::GetGlyph(int id)
{
    const char16_t* file = GlyphFile(id);
    if (!file) return nullptr;
    Glyphs& glyphs = TheGlyphs();
    const auto found = glyphs.loaded.find(id);
    if (found != glyphs.loaded.end()) return found->second;
    const CString folder = glyphs.folderSet ? glyphs.folder : g_installPath + u"/Images";
    const CString path = folder + u"/" + file;
    // A missing picture is looked for once: the row is drawn without it.
    HBITMAP bitmap = static_cast<HBITMAP>(::LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    glyphs.loaded[id] = bitmap;
    return bitmap;
}

void CPropTree::Repaint()
{
    if (!m_hWnd) return;
    InvalidateRect(nullptr, FALSE);
    UpdateWindow();
}

int CPropTree::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1) return -1;
    CRect client;
    GetClientRect(&client);
    m_list.SetTree(this);
    if (!m_list.Create(client, this)) return -1;
    m_info.SetTree(this);
    // Made without WS_VISIBLE; OnShowWindow shows the pane only while the description is switched
    // on.
    if (!m_info.Create(u"", WS_CHILD, client, this, CPropTreeInfo::kControlId)) return -1;
    LayoutPanes(client.Width(), client.Height());
    return 0;
}

void CPropTree::LayoutPanes(int width, int height)
{
    // With the description on, a height of 300 gives the list 0 to 250 and the pane the last 50.
    // With it off the list takes everything and the pane is left where it was.
    if (m_showDescription) {
        if (m_list.m_hWnd) m_list.MoveWindow(0, 0, width, height - m_descriptionHeight, TRUE);
        if (m_info.m_hWnd) m_info.MoveWindow(0, height - m_descriptionHeight, width, m_descriptionHeight, TRUE);
    } else if (m_list.m_hWnd) {
        m_list.MoveWindow(0, 0, width, height, TRUE);
    }
}

void CPropTree::OnSize(UINT, int cx, int cy)
{
    Default();
    LayoutPanes(cx, cy);
}

void CPropTree::OnEnable(BOOL)
{
    Default();
    Repaint();
}

void CPropTree::OnSysColorChange()
{
    CWnd::OnSysColorChange();
    Repaint();
}

void CPropTree::OnShowWindow(BOOL, UINT)
{
    Default();
    if (m_showDescription && m_info.m_hWnd) m_info.ShowWindow(SW_SHOW);
    CRect client;
    GetClientRect(&client);
    LayoutPanes(client.Width(), client.Height());
}

BOOL CPropTree::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CPropTree::OnPaint()
{
    // The panes cover the tree: a repaint of the tree is one of its panes.
    CPaintDC dc(this);
    if (m_list.m_hWnd) m_list.InvalidateRect(nullptr, FALSE);
    if (m_info.m_hWnd && m_info.IsWindowVisible()) m_info.InvalidateRect(nullptr, FALSE);
}

// The tree takes ownership and later frees the row with delete, so it must come from new. It must
// not be linked elsewhere, since its sibling pointer is overwritten here. The notification goes
// out only after parent, tree and id are set, so the handler sees a complete row.
CPropTreeItem* CPropTree::InsertItem(CPropTreeItem* item, CPropTreeItem* parent)
{
    if (!item) return nullptr;
    if (!parent) parent = &m_root;
    item->SetNextSibling(nullptr);
    if (CPropTreeItem* child = parent->GetFirstChild()) {
        while (child->GetNextSibling()) child = child->GetNextSibling();
        child->SetNextSibling(item);
    } else {
        parent->SetFirstChild(item);
    }
    item->SetParent(parent);
    item->SetTree(this);
    item->SetId(TakeNextId());
    SendNotify(PTREEN_INSERTITEM, item);
    UpdateView();
    return item;
}

// Asks from the top down but deletes from the bottom up. If A holds B and C and the parent window
// refuses C, then B is deleted, while C stays and A stays with it, although A itself was not
// refused. Refusing A leaves its whole subtree untouched.
bool CPropTree::DeleteSubtree(CPropTreeItem* item)
{
    // The notification comes before the m_destroying test, so the parent window still hears of
    // each row while the tree is destroyed; only its answer is ignored.
    if (item != &m_root && SendNotify(PTREEN_DELETEITEM, item) != 0 && !m_destroying) return false;
    bool keptChild = false;
    for (CPropTreeItem* child = item->GetFirstChild(); child;) {
        // Read before the recursion, which may free the child.
        CPropTreeItem* next = child->GetNextSibling();
        if (!DeleteSubtree(child)) keptChild = true;
        UpdateView();
        child = next;
    }
    // A kept row keeps the rows above it: it stays reachable and is freed
    // with them later.
    if (keptChild && item != &m_root) return false;
    // The row is unlinked before it is freed. The sibling list has no back pointers, so the
    // predecessor is searched for from the first child.
    if (CPropTreeItem* parent = item->GetParent()) {
        if (parent->GetFirstChild() == item) {
            parent->SetFirstChild(item->GetNextSibling());
        } else {
            for (CPropTreeItem* sibling = parent->GetFirstChild(); sibling; sibling = sibling->GetNextSibling()) {
                if (sibling->GetNextSibling() == item) {
                    sibling->SetNextSibling(item->GetNextSibling());
                    break;
                }
            }
        }
    }
    // The root is a member of the tree and must never reach the delete below.
    if (item == &m_root) return !keptChild;
    if (item == m_focused) {
        m_focused = nullptr;
        Repaint();
    }
    delete item;
    return true;
}

void CPropTree::DeleteItem(CPropTreeItem* item)
{
    // The chain of shown rows may point at rows about to go: the next paint
    // rebuilds it.
    ResetVisibleRows();
    DeleteSubtree(item ? item : &m_root);
}

void CPropTree::DeleteAllItems()
{
    ResetVisibleRows();
    DeleteItem(nullptr);
    Repaint();
    if (m_list.m_hWnd) {
        m_list.UpdateScrollRange();
        m_list.InvalidateRect(nullptr, FALSE);
    }
    m_nextId = 1;
}

// Visits a row before its children and passes over the root itself. A FALSE from the callback
// travels up through the recursion and ends the whole walk. The callback must not delete the row
// it is given, because that row's children are read right afterwards.
BOOL CPropTree::EnumItems(CPropTreeItem* start, EnumCallback callback, LPARAM data)
{
    if (!start || !callback) return FALSE;
    if (start != &m_root && !callback(this, start, data)) return FALSE;
    for (CPropTreeItem* child = start->GetFirstChild(); child;) {
        CPropTreeItem* next = child->GetNextSibling();
        if (!EnumItems(child, callback, data)) return FALSE;
        child = next;
    }
    return TRUE;
}

void CPropTree::SetColumn(int x)
{
    int column = std::max(x, kGutter);
    if (m_list.m_hWnd) {
        CRect client;
        m_list.GetClientRect(&client);
        // Keeps a gutter of 16 on both sides: in a list 200 wide, 3 becomes 16 and 195 becomes
        // 184. In a very narrow list the right limit wins, so a width of 20 gives 4. An empty
        // client area, as before the first layout, applies only the left limit.
        if (!client.IsRectEmpty() && column >= client.Width() - kGutter) column = client.Width() - kGutter;
    }
    m_column = column;
    if (m_hWnd) InvalidateRect(nullptr, FALSE);
}

void CPropTree::RefreshItems(CPropTreeItem* item)
{
    EnumItems(item ? item : &m_root, [](CPropTree*, CPropTreeItem* row, LPARAM) -> BOOL {
        row->ReloadValue();
        return TRUE;
    }, 0);
    Repaint();
    if (m_list.m_hWnd) {
        m_list.UpdateScrollRange();
        m_list.InvalidateRect(nullptr, FALSE);
    }
}

// Neither selects the row nor notifies; the keyboard moves leave that to AfterFocusMove. Null
// clears the focus.
void CPropTree::SetFocusedItem(CPropTreeItem* item)
{
    m_focused = item;
    EnsureVisible(item);
    Repaint();
}

void CPropTree::UpdateView()
{
    // Unlike Repaint, this only marks the windows for painting, so a series of insertions or
    // deletions does not force a paint for each row.
    if (!m_hWnd) return;
    InvalidateRect(nullptr, FALSE);
    if (m_list.m_hWnd) {
        m_list.UpdateScrollRange();
        m_list.InvalidateRect(nullptr, FALSE);
    }
}

void CPropTree::PlaceAllEditors()
{
    EnumItems(&m_root, [](CPropTree*, CPropTreeItem* item, LPARAM) -> BOOL {
        item->PlaceEditor();
        return TRUE;
    }, 0);
}

void CPropTree::ClearSelection()
{
    EnumItems(&m_root, SelectItemsCallback, 0);
}

LRESULT CPropTree::SendNotify(int code, CPropTreeItem* item)
{
    // 0 also means "not refused", so a tree without a window, a parent or the notify style goes
    // ahead with whatever it asked about.
    if (!m_hWnd || !::IsWindow(m_hWnd) || !(GetStyle() & PTREES_NOTIFY)) return 0;
    const HWND parent = ::GetParent(m_hWnd);
    if (!parent) return 0;
    // The record lives on the stack and the send waits for the answer, so a handler must not keep
    // its address.
    PTREENOTIFY record{};
    record.hdr.hwndFrom = m_hWnd;
    record.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    record.hdr.code = static_cast<UINT>(code);
    record.item = item;
    return ::SendMessage(parent, WM_NOTIFY, record.hdr.idFrom, reinterpret_cast<LPARAM>(&record));
}

BOOL CPropTree::MeasureLabelCallback(CPropTree*, CPropTreeItem* item, LPARAM measure)
{
    auto* m = reinterpret_cast<LabelMeasure*>(measure);
    // Depth counts the ancestors including the root, so a top-level row has 1. Indentation starts
    // at depth 3 with 16 per level: a label 60 wide at depth 4 needs 60 + 5 + 32 = 97.
    int depth = 0;
    for (CPropTreeItem* up = item->GetParent(); up; up = up->GetParent()) ++depth;
    int right = item->MeasureLabel(m->dc) + 5;
    if (depth >= 3) right += 16 * (depth - 2);
    m->maximum = std::max(m->maximum, right);
    return TRUE;
}

BOOL CPropTree::ReleaseItemDataCallback(CPropTree*, CPropTreeItem* item, LPARAM)
{
    item->ReleaseScriptObject();
    return TRUE;
}

BOOL CPropTree::SelectItemsCallback(CPropTree*, CPropTreeItem* item, LPARAM select)
{
    if (!item) return FALSE;
    item->Select(select != 0);
    return TRUE;
}

// --- The chain of shown rows -----------------------------------------------------------

void CPropTree::ResetVisibleRows()
{
    m_visibleHead = nullptr;
    m_visibleTail = nullptr;
}

void CPropTree::AppendVisibleRow(CPropTreeItem* item)
{
    // Cuts the link left over from an earlier paint; otherwise the end of the chain could run on
    // into rows that are no longer shown.
    item->SetNextVisible(nullptr);
    if (!m_visibleHead) m_visibleHead = item;
    else if (m_visibleTail) m_visibleTail->SetNextVisible(item);
    m_visibleTail = item;
}

CPropTreeItem* CPropTree::GetVisibleHead()
{
    // A pending paint of the rows runs now: it rebuilds the chain.
    if (m_list.m_hWnd) m_list.UpdateWindow();
    return m_visibleHead;
}

// Tells whether the row is in the chain. Such a row may still be scrolled out of the window, which
// EnsureVisible checks separately.
BOOL CPropTree::IsItemVisible(CPropTreeItem* item)
{
    if (!item) return FALSE;
    for (CPropTreeItem* row = GetVisibleHead(); row; row = row->GetNextVisible()) {
        if (row == item) return TRUE;
    }
    return FALSE;
}

CPropTreeItem* CPropTree::ItemFromPoint(POINT point)
{
    // Row positions do not move with scrolling, so the offset is added to the point: y 30 at
    // scroll position 100 looks for 130 and finds a row with top 120 and height 20. The bottom
    // edge is excluded, so adjoining rows do not both match.
    const int y = point.y + m_scrollPosition;
    for (CPropTreeItem* row = GetVisibleHead(); row; row = row->GetNextVisible()) {
        const int top = row->GetLocation().y;
        if (top <= y && y < top + row->GetRowHeight()) return row;
    }
    return nullptr;
}

int CPropTree::HitTest(POINT point)
{
    CPropTreeItem* row = ItemFromPoint(point);
    if (!row) return PTREEHT_NOWHERE;
    // The order of the tests decides where areas overlap. The splitter comes first and reaches 5
    // pixels to each side, so a column at 100 claims 95 to 105 on rows below the top level. What
    // no test claims counts as label.
    if (!row->IsTopLevel() && point.x >= m_column - 5 && point.x <= m_column + 5) return PTREEHT_ONSPLITTER;
    if (row->HitMarker(point)) return PTREEHT_ONMARKER;
    if (row->HitButton(point)) return PTREEHT_ONBUTTON;
    if (row->HitValue(point)) return PTREEHT_ONVALUE;
    if (row->HitExpandBox(point)) return PTREEHT_ONEXPAND;
    if (row->HitCheckBox(point)) return PTREEHT_ONCHECKBOX;
    return PTREEHT_ONLABEL;
}

// --- Focus -------------------------------------------------------------------------------

void CPropTree::EnsureVisible(CPropTreeItem* item)
{
    if (!item) return;
    if (!IsItemVisible(item)) {
        // Opens every ancestor, then forces the paint at once so that the chain is rebuilt before
        // the row's position is read below.
        for (CPropTreeItem* up = item->GetParent(); up; up = up->GetParent()) up->Expand(TRUE);
        UpdateView();
        if (m_hWnd) UpdateWindow();
        if (m_list.m_hWnd) m_list.UpdateWindow();
    }
    if (!m_list.m_hWnd) return;
    CRect area;
    m_list.GetClientRect(&area);
    const int clientHeight = area.Height();
    area.OffsetRect(0, m_scrollPosition);
    // Taking one row height off the bottom makes the test of the row's top corner fail for a row
    // that is cut off at the lower edge.
    area.bottom -= item->GetRowHeight();
    if (area.PtInRect(item->GetLocation())) return;
    const int y = item->GetLocation().y;
    m_list.SetFocus();
    // A row above the view is scrolled to the top edge. One below ends with a row's space under
    // it: y 300, row height 20 and client height 200 give 140, which puts the row at 160 to 180 in
    // the window.
    m_list.ScrollTo(y < area.top ? y : y + 2 * item->GetRowHeight() - clientHeight);
}

// `before` must be read before the focus is moved, as it decides whether PTREEN_SELCHANGED is
// sent. A move that found no target still renews the selection but sends nothing. The focus is
// read again at the end, so a change made by the handler is what the caller gets.
CPropTreeItem* CPropTree::AfterFocusMove(CPropTreeItem* before)
{
    ClearSelection();
    if (m_focused) m_focused->Select(TRUE);
    if (m_focused != before) SendNotify(PTREEN_SELCHANGED, m_focused);
    Repaint();
    if (m_list.m_hWnd) m_list.InvalidateRect(nullptr, FALSE);
    return m_focused;
}

CPropTreeItem* CPropTree::FocusFirst()
{
    CPropTreeItem* before = m_focused;
    if (CPropTreeItem* first = GetVisibleHead()) SetFocusedItem(first);
    return AfterFocusMove(before);
}

CPropTreeItem* CPropTree::FocusLast()
{
    CPropTreeItem* before = m_focused;
    CPropTreeItem* last = GetVisibleHead();
    while (last && last->GetNextVisible()) last = last->GetNextVisible();
    if (last) SetFocusedItem(last);
    return AfterFocusMove(before);
}

CPropTreeItem* CPropTree::FocusPrevious()
{
    CPropTreeItem* before = m_focused;
    CPropTreeItem* moved = nullptr;
    CPropTreeItem* head = GetVisibleHead();
    if (m_focused) {
        for (CPropTreeItem* row = head; row; row = row->GetNextVisible()) {
            // The chain links forward only, so the predecessor is found by walking from the head.
            // If the focused row is the first one or is not shown, nothing matches and the focus
            // stays; with no focus at all the last row is taken.
            if (row->GetNextVisible() == m_focused) {
                moved = row;
                break;
            }
        }
    } else {
        moved = head;
        while (moved && moved->GetNextVisible()) moved = moved->GetNextVisible();
    }
    if (moved) SetFocusedItem(moved);
    return AfterFocusMove(before);
}

CPropTreeItem* CPropTree::FocusNext()
{
    CPropTreeItem* before = m_focused;
    CPropTreeItem* head = GetVisibleHead();
    // A row that is no longer shown may still hold its link from an earlier paint, so the link is
    // followed only if the row is in the current chain. With no focus the move starts at the first
    // row.
    CPropTreeItem* moved = m_focused ? (IsItemVisible(m_focused) ? m_focused->GetNextVisible() : nullptr) : head;
    if (moved) SetFocusedItem(moved);
    return AfterFocusMove(before);
}
