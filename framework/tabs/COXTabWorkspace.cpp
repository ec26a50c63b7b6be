/*
 * Keeps one tab for each visible MDI child window and turns tab clicks into MDI activation.
 * m_entries runs index for index with the items of the tab control, so insertion and removal go
 * through InsertTabAt and RemoveAt, which change both. UpdateContents reconciles the row with the
 * MDI client's children, while SelectTab, ActivateChild, RemoveTab and MoveTab make single changes
 * and have the frame lay itself out again. WindowProc and OnChildNotify route mouse, border,
 * drawing and selection messages to the handlers here. The workspaces share one pair of fonts,
 * which is replaced whenever a control is created and freed with the last workspace.
 */
#include "framework/tabs/COXTabWorkspace.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shell/GlobalObjects.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"
#include "framework/FrameworkMessageIds.h"
#include "framework/tabs/COXTabClientWnd.h"
#include "platform/gdi/imagelist.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/sysparams.h"

#include <algorithm>

// Set by OnContextMenuAt just before its menu opens, so a handler of a menu command can tell which
// tab was clicked; that need not be the selected one.
int g_nTabContextMenuIndex = -1;

IMPLEMENT_DYNAMIC(COXTabWorkspace, CTabCtrl)

namespace {

// The tab fonts all workspaces share, and the workspaces that draw with them.
HFONT g_normalFont = nullptr;
HFONT g_boldFont = nullptr;
// The menu font's own weight, kept because g_boldFont is made from the same LOGFONT with the
// weight overwritten.
LONG g_menuFontWeight = FW_NORMAL;
// The list is a local static so that it exists by the time the first constructor adds itself,
// whatever the order of static initialisation.
std::vector<COXTabWorkspace*>& LiveWorkspaces()
{
    static std::vector<COXTabWorkspace*> live;
    return live;
}

constexpr UINT kCmdClose = 57602;
// The array order is the menu order; the ids arrive as WM_COMMAND at the view that owns the menu.
constexpr struct {
    const char16_t* text;
    UINT id;
} kContextItems[] = {
    {u"Close", kCmdClose},          {u"Move First", 40342},    {u"Move Last", 40343},
    {u"Move Next", 40344},          {u"Move Previous", 40345}, {u"Sort Tabs", 40346},
};

// When the window is gone GetClassName fails and leaves the zeroed buffer alone, so the result is
// an empty string. IndexOfWindow relies on that to reject dead handles.
CString ClassNameOf(HWND hWnd)
{
    TCHAR name[512] = {};
    ::GetClassName(hWnd, name, 512);
    return CString(name);
}

bool Alive(const CWnd* pWnd) { return pWnd && ::IsWindow(pWnd->m_hWnd); }

// Being called at all means that the face exists; returning 0 stops the enumeration after the
// first match.
int CALLBACK FindFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

// Sends the text to the main window's message pane.
void ShowStatusText(LPCTSTR text)
{
    CWnd* main = AfxGetMainWnd();
    if (Alive(main)) main->SendMessage(UM_SET_STATUS_TEXT, 0, reinterpret_cast<LPARAM>(text));
}

// The active view of a tab's child frame, or null.
CView* ActiveViewOf(CWnd* pWnd)
{
    if (!Alive(pWnd) || !pWnd->IsKindOf(RUNTIME_CLASS(CMDIChildWnd))) return nullptr;
    return static_cast<CMDIChildWnd*>(pWnd)->GetActiveView();
}

} // namespace

COXTabWorkspace::COXTabWorkspace() { LiveWorkspaces().push_back(this); }

// The window must be destroyed here and not in a base destructor: by then the object is no longer
// a COXTabWorkspace, its WindowProc override would not run, and OnDestroyControl would be skipped.
COXTabWorkspace::~COXTabWorkspace()
{
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
    auto& live = LiveWorkspaces();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // The fonts stay while another workspace may draw with them.
    if (live.empty()) DeleteTabFonts();
}

// Null until the workspace has a client window with a frame, so callers test it before use. A
// non-null result also proves that m_pClient is set, which UpdateContents depends on.
CMDIFrameWnd* COXTabWorkspace::Frame() const { return m_pClient ? m_pClient->m_pFrame : nullptr; }

HWND COXTabWorkspace::MdiClient() const
{
    CMDIFrameWnd* frame = Frame();
    return frame ? frame->m_hWndMDIClient : nullptr;
}

// --- Fonts -----------------------------------------------------------------------------

void COXTabWorkspace::CreateTabFonts()
{
    NONCLIENTMETRICS metrics{};
    metrics.cbSize = 500;
    ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);
    LOGFONT font{};
    HDC screen = ::GetDC(nullptr);
    // The character set comes from the screen DC, while height, weight, slant and face come from
    // the menu font.
    font.lfCharSet = static_cast<BYTE>(::GetTextCharsetInfo(screen, nullptr, 0));
    font.lfHeight = metrics.lfMenuFont.lfHeight;
    font.lfWeight = metrics.lfMenuFont.lfWeight;
    font.lfItalic = metrics.lfMenuFont.lfItalic;
    std::copy(std::begin(metrics.lfMenuFont.lfFaceName), std::end(metrics.lfMenuFont.lfFaceName), font.lfFaceName);
    // This covers the ANSI, default and symbol character sets (0 to 2). Menu fonts of other
    // character sets keep their own face, since the replacement might lack their glyphs.
    if (metrics.lfMenuFont.lfCharSet <= SYMBOL_CHARSET) {
        bool tahoma = false;
        ::EnumFontFamilies(screen, u"Tahoma", FindFace, reinterpret_cast<LPARAM>(&tahoma));
        const char16_t* face = tahoma ? u"Tahoma" : u"MS Sans Serif";
        std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
        // Copies at most LF_FACESIZE - 1 characters; the fill above has already put the
        // terminating zero in place.
        for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) font.lfFaceName[i] = face[i];
    }
    ::ReleaseDC(nullptr, screen);
    // The old handles are held until the loop below has moved the controls to the new pair;
    // deleting them earlier would leave controls with a dead font.
    HFONT oldNormal = g_normalFont, oldBold = g_boldFont;
    g_normalFont = ::CreateFontIndirect(&font);
    font.lfWeight = FW_BOLD;
    g_boldFont = ::CreateFontIndirect(&font);
    // Must be set before the loop, which picks the control's font by it. With a menu weight of 400
    // the controls get the bold font, so tabs are sized for the wider label of the selected tab;
    // at 700 or more the normal font is already that heavy.
    g_menuFontWeight = metrics.lfMenuFont.lfWeight;
    // Every live tab control moves to the new pair before the old one goes.
    for (COXTabWorkspace* workspace : LiveWorkspaces())
        if (workspace->m_hWnd && ::IsWindow(workspace->m_hWnd))
            workspace->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetTabFont(g_menuFontWeight < FW_BOLD)), TRUE);
    if (oldNormal) ::DeleteObject(oldNormal);
    if (oldBold) ::DeleteObject(oldBold);
}

void COXTabWorkspace::DeleteTabFonts()
{
    // A live tab control keeps drawing with the pair: it goes with the last.
    for (COXTabWorkspace* workspace : LiveWorkspaces())
        if (workspace->m_hWnd && ::IsWindow(workspace->m_hWnd)) return;
    if (g_normalFont) ::DeleteObject(g_normalFont);
    if (g_boldFont) ::DeleteObject(g_boldFont);
    g_normalFont = g_boldFont = nullptr;
}

// Null until a control has been created, and again after DeleteTabFonts; DrawItem falls back to a
// stock font then.
HFONT COXTabWorkspace::GetTabFont(BOOL bold) { return bold ? g_boldFont : g_normalFont; }

// --- Creation --------------------------------------------------------------------------

int COXTabWorkspace::OnCreateControl()
{
    // Runs inside WM_CREATE, after the base class has set the control up. Returning -1 makes the
    // creation of the window fail.
    const int cx = ::GetSystemMetrics(SM_CXSMICON), cy = ::GetSystemMetrics(SM_CYSMICON);
    m_imageList = ImageList_Create(cx, cy, ILC_COLOR8 | ILC_MASK, 4, 4);
    if (!m_imageList) return -1;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_imageList));
    m_dropTarget.Register(this);
    // Reaches this control too: the constructor has already put the workspace in the live list, so
    // the stock font set above is replaced here.
    CreateTabFonts();
    return 0;
}

void COXTabWorkspace::OnDestroyControl()
{
    // Runs while the window still exists, because the drop target and the image list are detached
    // through it. A tab control does not destroy its image list, so the list is taken away first
    // and then destroyed here.
    m_dropTarget.Revoke();
    SendMessage(TCM_SETIMAGELIST, 0, 0);
    if (m_imageList) ImageList_Destroy(m_imageList);
    m_imageList = nullptr;
    // Goes together with the image list, because positions in m_icons are image indexes into it.
    m_icons.clear();
    m_entries.clear();
    m_nHoverTab = -1;
    m_bLeaveTracked = FALSE;
}

// --- Titles and icons ------------------------------------------------------------------

CString COXTabWorkspace::GetTabTitle(CWnd* pChild)
{
    // Tries three sources in turn: the text the child itself answers with, the title of its active
    // document, and the window caption when the title is still empty.
    if (!Alive(pChild)) return CString();
    if (auto* caption = reinterpret_cast<const CString*>(pChild->SendMessage(UM_FRAME_GET_TAB_TEXT, 0, 0)))
        return *caption;
    CString title;
    if (auto* frame = dynamic_cast<CFrameWnd*>(pChild)) {
        if (CDocument* doc = frame->GetActiveDocument()) {
            title = doc->GetTitle();
            // Cuts at the last '#': "guide.html#intro" becomes "guide". A title without '#' keeps
            // its extension, and "#intro" becomes empty and falls through to the window text.
            const int hash = title.ReverseFind(u'#');
            if (hash >= 0) {
                // An anchor: what comes before it, without the page's extension.
                title = title.Left(hash);
                int ext = title.Find(u".html");
                if (ext < 0) ext = title.Find(u".htm");
                if (ext >= 0) title = title.Left(ext);
            }
        }
    }
    if (title.IsEmpty()) pChild->GetWindowText(title);
    return title;
}

HICON COXTabWorkspace::GetChildIcon(HWND hWnd) const
{
    // Prefers small icons to big ones and, within each size, the window's own icon to that of its
    // class. The handle stays the property of the window or class, so callers must not destroy it.
    if (!::IsWindow(hWnd)) return nullptr;
    if (auto icon = reinterpret_cast<HICON>(::SendMessage(hWnd, WM_GETICON, ICON_SMALL, 0))) return icon;
    if (auto icon = reinterpret_cast<HICON>(::GetClassLongPtr(hWnd, GCL_HICONSM))) return icon;
    if (auto icon = reinterpret_cast<HICON>(::SendMessage(hWnd, WM_GETICON, ICON_BIG, 0))) return icon;
    return reinterpret_cast<HICON>(::GetClassLongPtr(hWnd, GCL_HICON));
}

// --- Tabs ------------------------------------------------------------------------------

CWnd* COXTabWorkspace::WindowAt(int index) const
{
    // Accepts any index, -1 included, so hit-test and selection results can be passed in
    // unchecked.
    if (index < 0 || index >= GetEntryCount()) return nullptr;
    const _tagTAB_ITEM_ENTRY& entry = m_entries[static_cast<size_t>(index)];
    // Windows reuses handle values, so a live handle alone does not prove that this is still the
    // window the tab was made for; the class name recorded at insertion must match as well.
    if (!::IsWindow(entry.hwnd) || ClassNameOf(entry.hwnd) != entry.className) return nullptr;
    // FromHandle may give a temporary object that MFC discards at idle time, so callers use the
    // result at once and do not store it.
    if (CWnd* permanent = CWnd::FromHandlePermanent(entry.hwnd)) return permanent;
    return CWnd::FromHandle(entry.hwnd);
}

bool COXTabWorkspace::RemoveDeadTabs()
{
    bool removed = false;
    // Runs backwards so that a removal shifts only the tabs already checked.
    for (int i = GetEntryCount() - 1; i >= 0; --i)
        if (!WindowAt(i)) {
            RemoveAt(i);
            removed = true;
        }
    return removed;
}

int COXTabWorkspace::IndexOfWindow(HWND hWnd) const
{
    // Matches by handle and by class name, as WindowAt does. The class name is read at most once,
    // and only after a handle has matched. A destroyed window reads as an empty name and is not
    // found.
    if (!hWnd) return -1;
    CString className;
    bool read = false;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].hwnd != hWnd) continue;
        if (!read) {
            className = ClassNameOf(hWnd);
            read = true;
        }
        if (m_entries[i].className == className) return static_cast<int>(i);
    }
    return -1;
}

BOOL COXTabWorkspace::InsertTabAt(int index, CWnd* pChild)
{
    if (!Alive(pChild) || !m_hWnd) return FALSE;
    const HWND hWnd = pChild->m_hWnd;
    // Only visible MDI children get a tab. Callers that loop over sibling windows rely on this
    // check to turn the others away.
    if (!(::GetWindowLong(hWnd, GWL_EXSTYLE) & WS_EX_MDICHILD) || !(::GetWindowLong(hWnd, GWL_STYLE) & WS_VISIBLE))
        return FALSE;
    // An index past the end appends and a negative one inserts at the front.
    index = std::clamp(index, 0, static_cast<int>(m_entries.size()));
    _tagTAB_ITEM_ENTRY entry;
    entry.className = ClassNameOf(hWnd);
    entry.window = pChild;
    entry.hwnd = hWnd;
    entry.title = GetTabTitle(pChild);
    int image = -1;
    if (HICON icon = GetChildIcon(hWnd)) {
        // Children with the same icon handle share one image. An icon is appended to m_icons only
        // after the image list has taken it, so the position in m_icons equals the image index;
        // removing tabs does not shrink either list.
        auto found = std::find(m_icons.begin(), m_icons.end(), icon);
        if (found != m_icons.end()) {
            image = static_cast<int>(found - m_icons.begin());
        } else if (m_imageList && ImageList_ReplaceIcon(m_imageList, -1, icon) >= 0) {
            image = static_cast<int>(m_icons.size());
            m_icons.push_back(icon);
        }
    }
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = const_cast<LPTSTR>(LPCTSTR(entry.title));
    item.iImage = image;
    // The control goes first: if it refuses the item, m_entries is left alone and the two stay the
    // same length.
    if (InsertItem(index, &item) < 0) return FALSE;
    m_entries.insert(m_entries.begin() + index, entry);
    return TRUE;
}

void COXTabWorkspace::RemoveAt(int index)
{
    // The caller passes a valid index, as nothing is checked here. Layout is left to the caller
    // too, so that several removals can share one.
    DeleteItem(index);
    m_entries.erase(m_entries.begin() + index);
    // Tabs after the removed one move down by one, so a remembered hover index at or past it would
    // name the wrong tab.
    if (m_nHoverTab >= index) m_nHoverTab = -1;
}

void COXTabWorkspace::RelayoutFrame()
{
    // Clears the pending mark even when there is no live frame to lay out; UpdateContents reads
    // that mark to decide whether a layout is due.
    CMDIFrameWnd* frame = Frame();
    if (frame && ::IsWindow(frame->m_hWnd)) frame->RecalcLayout(TRUE);
    if (m_pClient) m_pClient->m_bLayoutPending = FALSE;
}

void COXTabWorkspace::SetBorder(int nBorder, BOOL bRecalcLayout)
{
    m_nBorder = nBorder;
    if (!::IsWindow(m_hWnd)) return;
    // Position, size and z-order stay as they are. SWP_FRAMECHANGED makes Windows send
    // WM_NCCALCSIZE, and that is where ShrinkByBorder applies the new width.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    if (bRecalcLayout && Frame()) RelayoutFrame();
}

// Does three jobs in one pass over the MDI children: it adds tabs for new windows when asked,
// refreshes changed titles, and drops the tabs of hidden windows. The frame is laid out once at
// the end, and only if something changed or a layout was pending.
void COXTabWorkspace::UpdateContents(BOOL bAddNewWindows)
{
    CMDIFrameWnd* frame = Frame();
    if (!frame || !m_hWnd) return;
    bool changed = m_pClient->m_bLayoutPending;
    // Children destroyed without the MDI client's knowledge leave no tab.
    if (RemoveDeadTabs()) changed = true;
    CMDIChildWnd* active = frame->MDIGetActive();
    int activeIndex = -1;
    // Stays at the end of the tabs that existed before the pass. It is not advanced after an
    // insertion, so of two new children the one met later lands to the left: with 3 old tabs, X
    // goes to 3, then Y goes to 3 and X moves to 4.
    int insertAt = static_cast<int>(m_entries.size());
    if (active && ::IsWindow(active->m_hWnd)) {
        // Siblings are walked from the top of the z-order, starting from the active child; without
        // an active child there is no walk and titles are not refreshed.
        for (HWND h = ::GetWindow(active->m_hWnd, GW_HWNDFIRST); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
            CWnd* child = CWnd::FromHandle(h);
            const CString title = GetTabTitle(child);
            const int index = IndexOfWindow(h);
            if (index < 0) {
                if (!bAddNewWindows) continue;
                if (activeIndex != -1 && activeIndex >= insertAt) ++activeIndex;
                // A temporary object would not outlive this pass: the tab
                // keeps the permanent one when there is one.
                CWnd* permanent = CWnd::FromHandlePermanent(h);
                InsertTabAt(insertAt, permanent ? permanent : child);
                changed = true;
            } else if (::GetWindowLong(h, GWL_STYLE) & WS_VISIBLE) {
                if (h == active->m_hWnd) activeIndex = index;
                _tagTAB_ITEM_ENTRY& entry = m_entries[static_cast<size_t>(index)];
                if (entry.title != title) {
                    entry.title = title;
                    TCITEM item{};
                    item.mask = TCIF_TEXT;
                    item.pszText = const_cast<LPTSTR>(LPCTSTR(entry.title));
                    SetItem(index, &item);
                    changed = true;
                }
            } else {
                // The removed tab lay before the insertion point, so that moves down by one. The
                // active index follows only when it lay to the right: active 3 with tab 1 removed
                // becomes 2.
                --insertAt;
                if (activeIndex != -1 && activeIndex > index) --activeIndex;
                RemoveAt(index);
                changed = true;
            }
        }
    }
    // Selecting only on a difference keeps an unchanged pass from causing a layout.
    if (activeIndex >= 0 && activeIndex != GetCurSel()) {
        SetCurSel(activeIndex);
        changed = true;
    }
    if (changed) RelayoutFrame();
}

// Selects the child's tab, appending one first when it has none. It does not activate the child in
// the MDI client; ActivateChild does that after calling here.
void COXTabWorkspace::SelectTab(CWnd* pChild)
{
    if (!Alive(pChild)) return;
    const int index = IndexOfWindow(pChild->m_hWnd);
    if (index >= 0) {
        SetCurSel(index);
        return;
    }
    if (!Frame() || !m_hWnd) return;
    const int end = static_cast<int>(m_entries.size());
    // A non-null result means that redrawing is held back and must be released with
    // EndMdiRedrawFreeze, or the MDI area would stay frozen.
    HWND frozen = BeginMdiRedrawFreeze(pChild);
    InsertTabAt(end, pChild);
    SetCurSel(end);
    if (frozen) EndMdiRedrawFreeze(pChild, frozen, TRUE);
    RelayoutFrame();
}

// A child whose tab is already selected only has its selection renewed, and the method returns
// without sending WM_MDIACTIVATE. Otherwise the tab is selected, or added when bAddNew is set and
// the child is visible, and then the MDI client is told to activate the child.
void COXTabWorkspace::ActivateChild(CWnd* pChild, BOOL bAddNew, BOOL bFreezeRedraw)
{
    if (!Alive(pChild) || !m_hWnd) return;
    const int selected = GetCurSel();
    if (selected >= 0 && selected < GetEntryCount() && m_entries[static_cast<size_t>(selected)].hwnd == pChild->m_hWnd) {
        // With several rows of tabs the layout is done before the selection is renewed.
        if (GetStyle() & TCS_MULTILINE) {
            CMDIFrameWnd* frame = Frame();
            if (frame && ::IsWindow(frame->m_hWnd)) frame->RecalcLayout(TRUE);
        }
        SetCurSel(selected);
        return;
    }
    const int index = IndexOfWindow(pChild->m_hWnd);
    if (index < 0) {
        if (bAddNew && pChild->IsWindowVisible()) SelectTab(pChild);
    } else {
        HWND frozen = bFreezeRedraw ? BeginMdiRedrawFreeze(pChild) : nullptr;
        if (frozen) {
            SetCurSel(index);
            EndMdiRedrawFreeze(pChild, frozen, TRUE);
        } else {
            if (pChild->IsIconic()) ::SendMessage(MdiClient(), WM_MDIRESTORE, reinterpret_cast<WPARAM>(pChild->m_hWnd), 0);
            // The step through tab 0 is hidden by turning drawing off; drawing is back on before
            // the real selection so that this one is painted.
            SendMessage(WM_SETREDRAW, FALSE);
            SetCurSel(0);
            SendMessage(WM_SETREDRAW, TRUE);
            SetCurSel(index);
        }
    }
    // SetCurSel sends no TCN_SELCHANGE, so the activation has to be sent here. The child is
    // checked again because the messages sent above may have destroyed it.
    if (Alive(pChild) && MdiClient())
        ::SendMessage(MdiClient(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pChild->m_hWnd), 0);
}

void COXTabWorkspace::RemoveTab(CWnd* pChild)
{
    // The window must still exist, since IndexOfWindow does not find destroyed ones; their tabs go
    // in RemoveDeadTabs.
    const int index = pChild ? IndexOfWindow(pChild->m_hWnd) : -1;
    if (index < 0) return;
    RemoveAt(index);
    CMDIFrameWnd* frame = Frame();
    if (frame && ::IsWindow(frame->m_hWnd)) frame->RecalcLayout(TRUE);
}

// Returns whether there was a tab to remove. Without bRelayout the caller takes care of the
// layout, which suits a run of removals.
BOOL COXTabWorkspace::RemoveTabOfWindow(CWnd* pWnd, BOOL bRelayout)
{
    const int index = pWnd ? IndexOfWindow(pWnd->m_hWnd) : -1;
    if (index < 0) return FALSE;
    RemoveAt(index);
    if (bRelayout) {
        CMDIFrameWnd* frame = Frame();
        if (frame && ::IsWindow(frame->m_hWnd)) frame->RecalcLayout(TRUE);
        SendMessage(TCM_DESELECTALL, TRUE);
    }
    return TRUE;
}

// A target outside the row means the last place, so -1 moves a tab to the end. A single tab is
// left alone.
void COXTabWorkspace::MoveTab(int from, int to)
{
    const int last = GetEntryCount() - 1;
    if (last <= 0 || from < 0 || from > last) return;
    if (to < 0 || to > last) to = last;
    // Fetched before RemoveAt erases the entry that holds the handle. A tab whose window is gone
    // is removed and not put back.
    CWnd* window = WindowAt(from);
    RemoveAt(from);
    // The target counts positions after the removal: of tabs A B C D, moving 0 to 2 leaves B C D
    // and inserts A at 2, giving B C A D.
    if (window) InsertTabAt(to, window);
    CMDIFrameWnd* frame = Frame();
    if (frame && ::IsWindow(frame->m_hWnd)) frame->RecalcLayout(TRUE);
}

// Returns TRUE when the new text may need another tab width, so that the caller can lay out again;
// FALSE also covers an unknown window and an unchanged text.
BOOL COXTabWorkspace::UpdateTabTitle(CWnd* pChild, LPCTSTR text)
{
    const int index = pChild ? IndexOfWindow(pChild->m_hWnd) : -1;
    if (index < 0) return FALSE;
    TCHAR buffer[256] = {};
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = 255;
    GetItem(index, &item);
    const CString oldText(buffer), newText(text ? text : u"");
    if (oldText == newText) return FALSE;
    item.pszText = const_cast<LPTSTR>(LPCTSTR(newText));
    SetItem(index, &item);
    // Only the modified marker came or went: the tab keeps its width.
    const bool oldStar = oldText.Find(u'*') >= 0, newStar = newText.Find(u'*') >= 0;
    if (oldStar != newStar) {
        const CString& starred = oldStar ? oldText : newText;
        const CString& plain = oldStar ? newText : oldText;
        // Holds for a trailing marker only: "a.cpp*" and "a.cpp" differ by the last character and
        // give FALSE, whereas "a*b" and "ab" do not match and give TRUE.
        if (starred.Left(starred.GetLength() - 1) == plain) return FALSE;
    }
    return TRUE;
}

BOOL COXTabWorkspace::IsWindowTabSelected(CWnd* pChild) const
{
    // Compares handles only, without the class name check of IndexOfWindow.
    const int selected = m_hWnd ? GetCurSel() : -1;
    return pChild && selected >= 0 && selected < GetEntryCount() &&
           m_entries[static_cast<size_t>(selected)].hwnd == pChild->m_hWnd;
}

// --- Drawing ---------------------------------------------------------------------------

void COXTabWorkspace::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    const int index = static_cast<int>(lpDrawItemStruct->itemID);
    if (index < 0) return;
    TCHAR text[256] = {};
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = text;
    item.cchTextMax = 256;
    if (!GetItem(index, &item)) return;
    HDC dc = lpDrawItemStruct->hDC;
    // The matching RestoreDC puts back font, colours and text alignment, and it also deselects the
    // turned font, which must be out of the DC before it is deleted.
    const int saved = ::SaveDC(dc);
    ::SetBkMode(dc, TRANSPARENT);
    CRect rect(lpDrawItemStruct->rcItem);
    const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    COLORREF fill = ::GetSysColor(COLOR_BTNFACE);
    if (selected && g_bHighlightCurrentTab)
        if (CSyntaxColorItem* element = FindSyntaxColor(u"background current tab")) fill = element->m_color;
    HBRUSH brush = ::CreateSolidBrush(fill);
    ::FillRect(dc, &rect, brush);
    ::DeleteObject(brush);
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessage(TCM_GETIMAGELIST));
    // Tabs down the side: the label is turned a quarter (upward on the left
    // edge, downward on the right), the image first in reading order.
    if (GetStyle() & TCS_VERTICAL) {
        const bool right = (GetStyle() & TCS_RIGHT) != 0;
        HGDIOBJ font = GetTabFont(selected) ? static_cast<HGDIOBJ>(GetTabFont(selected)) : ::GetStockObject(DEFAULT_GUI_FONT);
        ::SelectObject(dc, font);
        SIZE space{}, extent{};
        ::GetTextExtentPoint32(dc, u" ", 1, &space);
        ::GetTextExtentPoint32(dc, text, static_cast<int>(std::char_traits<TCHAR>::length(text)), &extent);
        int cx = 0, cy = 0;
        const bool image = images && item.iImage >= 0;
        if (image) ImageList_GetIconSize(images, &cx, &cy);
        // The icon counts with its height, because the label runs along the tab's long side. With
        // text 40, a space of 4 and an icon of 16 the length is 60; in a tab 100 high the lead is
        // 20, the icon takes 20 to 36 and the text starts at 40.
        const int length = extent.cx + (image ? space.cx + cy : 0);
        // Distance of the label's start from the tab's starting end (its
        // bottom on the left edge, its top on the right).
        int lead = std::max(0, (rect.Height() - length) / 2);
        if (image) {
            const int x = rect.left + (rect.Width() - cx) / 2 + (selected ? ::GetSystemMetrics(SM_CXEDGE) : 0);
            ImageList_Draw(images, item.iImage, dc, x, right ? rect.top + lead : rect.bottom - lead - cy, ILD_TRANSPARENT);
            lead += cy + space.cx;
        }
        LOGFONT lf{};
        ::GetObject(font, sizeof lf, &lf);
        // Escapement is in tenths of a degree, counterclockwise: 900 reads upward and 2700 reads
        // downward.
        lf.lfEscapement = lf.lfOrientation = right ? 2700 : 900;
        HFONT turned = ::CreateFontIndirect(&lf);
        ::SelectObject(dc, turned);
        ::SetTextColor(dc, selected ? RGB(0, 0, 0) : RGB(0x60, 0x60, 0x60));
        ::SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
        // The tops of the letters face the outer edge.
        const int x = right ? rect.right - (rect.Width() - extent.cy) / 2 : rect.left + (rect.Width() - extent.cy) / 2;
        // The text origin is the label's starting end, so the lead is counted up from the bottom
        // on the left edge and down from the top on the right.
        const int y = right ? rect.top + lead : rect.bottom - lead;
        ::ExtTextOut(dc, x, y, ETO_CLIPPED, &rect, text, static_cast<UINT>(std::char_traits<TCHAR>::length(text)), nullptr);
        ::RestoreDC(dc, saved);
        ::DeleteObject(turned);
        return;
    }
    if (images && item.iImage >= 0) {
        SIZE space{};
        ::GetTextExtentPoint32(dc, u" ", 1, &space);
        // The icon stands one space in from the left, and the text is then centred in what remains
        // of the tab, not in the whole tab.
        rect.left += space.cx;
        int cx = 0, cy = 0;
        ImageList_GetIconSize(images, &cx, &cy);
        const int top = rect.top + (rect.Height() - cy) / 2 + (selected ? ::GetSystemMetrics(SM_CYEDGE) : 0);
        ImageList_Draw(images, item.iImage, dc, rect.left, top, ILD_TRANSPARENT);
        rect.left += cx;
    }
    ::SelectObject(dc, GetTabFont(selected) ? GetTabFont(selected) : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetTextColor(dc, selected ? RGB(0, 0, 0) : RGB(0x60, 0x60, 0x60));
    ::DrawText(dc, text, -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::RestoreDC(dc, saved);
}

void COXTabWorkspace::ShrinkByBorder(RECT& rect) const
{
    // A border of 3 turns a width of 100 into 94. A width of 6 or less collapses to zero at the
    // right edge instead of turning negative; the height is treated the same way.
    const int b = m_nBorder;
    if (rect.right - rect.left > 2 * b) {
        rect.left += b;
        rect.right -= b;
    } else {
        rect.left = rect.right;
    }
    if (rect.bottom - rect.top > 2 * b) {
        rect.top += b;
        rect.bottom -= b;
    } else {
        rect.top = rect.bottom;
    }
}

void COXTabWorkspace::PaintBorder()
{
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    ClientToScreen(&client);
    // A window DC has its origin at the window's top left corner, so both rectangles move there.
    // The client rectangle has to go first, because the next line zeroes the offsets it needs.
    client.OffsetRect(-window.left, -window.top);
    window.OffsetRect(-window.left, -window.top);
    HDC dc = ::GetWindowDC(m_hWnd);
    // From here on the client area is clipped out, so the fill and the edge touch nothing but the
    // border.
    if (!dc) return;
    ::ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc));
    ::FillRect(dc, &window, ::GetSysColorBrush(COLOR_BTNFACE));
    CDC* cdc = CDC::FromHandle(dc);
    cdc->Draw3dRect(&window, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    ::ReleaseDC(m_hWnd, dc);
}

// --- Messages --------------------------------------------------------------------------

int COXTabWorkspace::HitTab(CPoint point) const
{
    // Returns -1 for a point off the tabs and also for an item without an entry, so a result of 0
    // or more can index m_entries.
    TCHITTESTINFO hit{};
    hit.pt = point;
    const int index = HitTest(&hit);
    return index >= 0 && index < GetEntryCount() ? index : -1;
}

void COXTabWorkspace::OnMouseMoveOver(CPoint point)
{
    const int index = HitTab(point);
    if (index < 0) {
        // Coming back to the same tab shows its path again.
        m_nHoverTab = -1;
        ShowStatusText(u"");
        return;
    }
    // Mouse moves arrive in quick succession; remembering the tab sends its path once per visit
    // and not on every move.
    if (index == m_nHoverTab || !g_bShowMDITabPaths) return;
    CRect item;
    if (!GetItemRect(index, &item) || !item.PtInRect(point)) return;
    m_nHoverTab = index;
    if (CView* view = ActiveViewOf(WindowAt(index))) {
        CDocument* doc = view->GetDocument();
        if (doc && !doc->GetPathName().IsEmpty()) {
            const CString path = doc->GetPathName();
            ShowStatusText(path);
        }
    }
    // TrackMouseEvent gives a single WM_MOUSELEAVE per request, and that message clears the flag.
    // The flag is set only on success, so a failed request is tried again on the next tab entered.
    if (!m_bLeaveTracked) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = m_hWnd;
        if (::TrackMouseEvent(&track)) m_bLeaveTracked = TRUE;
    }
}

void COXTabWorkspace::OnContextMenuAt(CPoint point)
{
    const int index = HitTab(point);
    if (index < 0) return;
    // The menu belongs to the view of the clicked tab, so its commands go there even when another
    // tab is selected. A tab without an active view gets no menu.
    CView* view = ActiveViewOf(WindowAt(index));
    if (!view) return;
    g_nTabContextMenuIndex = index;
    CMenu menu;
    if (!menu.CreatePopupMenu()) return;
    for (const auto& entry : kContextItems) menu.AppendMenu(MF_STRING, entry.id, entry.text);
    ClientToScreen(&point);
    menu.TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, view);
}

void COXTabWorkspace::OnDoubleClick()
{
    const int selected = GetCurSel();
    if (selected < 0 || selected >= GetEntryCount()) return;
    CWnd* window = WindowAt(selected);
    CMDIFrameWnd* frame = Frame();
    if (!Alive(window) || !frame) return;
    BOOL maximized = FALSE;
    CMDIChildWnd* active = frame->MDIGetActive(&maximized);
    // Toggles: an active and maximized child is restored, anything else is maximized.
    const bool restore = active && active->m_hWnd == window->m_hWnd && maximized;
    ::SendMessage(MdiClient(), restore ? WM_MDIRESTORE : WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window->m_hWnd), 0);
}

// Handles messages that the parent reflects back to the control. TRUE tells MFC that the message
// is dealt with; other messages go to the base class.
BOOL COXTabWorkspace::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult) *pResult = TRUE;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr && hdr->code == static_cast<UINT>(TCN_SELCHANGE)) {
            // TCN_SELCHANGE comes after the change, so GetCurSel already gives the new tab.
            const int selected = GetCurSel();
            if (CWnd* window = WindowAt(selected); window && MdiClient())
                ::SendMessage(MdiClient(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window->m_hWnd), 0);
            CMDIFrameWnd* frame = Frame();
            if (frame && ::IsWindow(frame->m_hWnd)) frame->RecalcLayout(TRUE);
            if (pResult) *pResult = 0;
            return TRUE;
        }
    }
    return CTabCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT COXTabWorkspace::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Meaningful only for the mouse messages below; for others lParam is something else and the
    // point goes unused.
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (message) {
    case WM_CREATE: {
        const LRESULT result = CTabCtrl::WindowProc(message, wParam, lParam);
        if (result == -1) return -1;
        return OnCreateControl();
    }
    case WM_DESTROY:
        // Cleans up before the base class sees the message, then falls out to it for the normal
        // handling.
        OnDestroyControl();
        break;
    case WM_NCCALCSIZE: {
        const LRESULT result = CTabCtrl::WindowProc(message, wParam, lParam);
        // lParam points to a RECT or to NCCALCSIZE_PARAMS, depending on wParam. The latter begins
        // with the new window rectangle, so one cast fits both. The base class goes first, and the
        // border is taken off its result.
        if (lParam) ShrinkByBorder(*reinterpret_cast<RECT*>(lParam));
        return result;
    }
    case WM_NCPAINT:
        PaintBorder();
        return 0;
    case WM_LBUTTONDOWN: {
        // The control's own button-down would take the focus and select.
        const int index = HitTab(point);
        // A click off the tabs gives index -1, for which WindowAt returns null, and nothing
        // happens.
        if (CWnd* window = WindowAt(index)) ActivateChild(window, FALSE, TRUE);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        OnDoubleClick();
        return 0;
    case WM_RBUTTONDOWN:
        OnContextMenuAt(point);
        return 0;
    case WM_MOUSEMOVE: {
        const LRESULT result = CTabCtrl::WindowProc(message, wParam, lParam);
        OnMouseMoveOver(point);
        return result;
    }
    case WM_MOUSELEAVE:
        m_bLeaveTracked = FALSE;
        m_nHoverTab = -1;
        ShowStatusText(u"");
        return 0;
    case WM_MOUSEHOVER:
        return 0;
    default:
        break;
    }
    return CTabCtrl::WindowProc(message, wParam, lParam);
}
