/*
 * A docking bar with a strip of owner-drawn buttons at the bottom and, above it, the tabs'
 * windows: project trees, web pages or the information tab. A tab's index in m_tabs ties together
 * its button command, its menu entry and its place in the strip. A click goes through SelectTab to
 * ActivateTab, which swaps the visible window; RecalcLayout places the buttons and replaces a
 * hidden current tab, and LayoutTabWindows sizes the windows. Package changes are passed on to the
 * tabs that hold a tree. Shown flags are read as tabs are added and written by SaveTabVisibility.
 */
#include "projects/CProjectPanel.h"

#include "controls/CToolsBitmapButton.h"
#include "app/shell/AppFolders.h"
#include "app/shell/AppSettings.h"
#include "app/shell/GlobalObjects.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/utf.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/imagelist.h"
#include "platform/mfc/CImageList.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/menus/menus.h"
#include "projects/views/CProjectClassView.h"
#include "projects/views/CProjectFTPView.h"
#include "projects/views/CProjectFilesView.h"
#include "projects/views/CProjectInsertView.h"
#include "projects/views/CProjectPackageView.h"
#include "projects/views/CProjectView.h"
#include "projects/views/ProjectViewHost.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/mfc/afxres.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"

namespace {

// The main window's UM_LIST_RELOAD.
constexpr UINT UM_LIST_RELOAD = WM_APP + 2518;

// The shown flags of the tabs, one integer per tab keyed by its caption.
constexpr LPCTSTR kVisibilitySection = u"WorkspaceTabsVisible";

// The tab name of a tab path and the part after its first "/".
void SplitTabPath(LPCTSTR path, CString& name, CString& part)
{
    name = path ? path : u"";
    part.Empty();
    const int slash = name.Find(u'/');
    // The part is taken before the name is shortened, since both come from the same string.
    // "Info/A/B" gives the name "Info" and the part "A/B"; a path without a slash leaves the part
    // empty.
    if (slash >= 0) {
        part = name.Mid(slash + 1);
        name = name.Left(slash);
    }
}

bool FolderExists(const CString& path)
{
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it must be ruled
    // out before that bit is tested.
    const DWORD attributes = ::GetFileAttributes(path);
    return !path.IsEmpty() && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The standard tabs' button bitmaps.
constexpr UINT kDocumentsBitmap = 288, kToolsBitmap = 289, kFolderBitmap = 293, kFilesBitmap = 287;
constexpr UINT kClassBitmap = 144, kLibraryBitmap = 291, kWindowsBitmap = 292, kProjectsBitmap = 298;

// The class trees' pictures: the "ClassViewToolbarIndex" setting names one
// of the built-in sets or a bitmap file in the tools folder's Data folder.
constexpr UINT kClassImages = 166;
// The key of the class trees' list in m_imageLists. The other trees use their bitmap's number as
// the key, so this one must differ from 164, 168 and 169.
constexpr UINT kClassImageListKey = 0xFFFF;

// Returns a new list that the caller owns, or null when even the standard pictures cannot be
// loaded. The setting is tried first as the value of a built-in set, then as a file name.
CImageList* MakeClassImageList()
{
    auto* images = new CImageList;
    const CString choice = g_classViewToolbarIndex;
    struct BuiltIn {
        LPCTSTR value;
        UINT bitmap;
        int size;
    } const sets[] = {{u"0", 166, 16}, {u"1", 263, 16}, {u"2", 264, 16}, {u"3", 280, 21}};
    for (const BuiltIn& set : sets)
        if (choice == set.value) {
            // A built-in set that fails to load goes straight to the standard pictures below: its
            // value is not tried as a file name.
            if (images->Create(set.bitmap, set.size, 1, RGB(255, 255, 255))) return images;
            break;
        }
    const bool builtIn = choice == u"0" || choice == u"1" || choice == u"2" || choice == u"3";
    if (!builtIn && !choice.IsEmpty()) {
        const CString file = g_toolsPath + u"/Data/" + choice;
        if (HIMAGELIST list = ::ImageList_LoadImage(nullptr, file, 21, 1, CLR_NONE, IMAGE_BITMAP,
                                                    LR_LOADFROMFILE | LR_CREATEDIBSECTION | LR_LOADMAP3DCOLORS)) {
            // Attach takes over the handle. If the list is empty or Attach fails, the handle still
            // belongs to this function and is destroyed here.
            if (::ImageList_GetImageCount(list) > 0 && images->Attach(list)) return images;
            ::ImageList_Destroy(list);
        }
    }
    // A missing or unreadable set falls back to the standard pictures, cut
    // at their own size.
    if (images->Create(kClassImages, 16, 1, RGB(255, 255, 255))) return images;
    delete images;
    return nullptr;
}

} // namespace

// Set by the panel's constructor and cleared by its destructor, so it is null while no panel
// exists.
CProjectPanel* g_pProjectPanel = nullptr;

IMPLEMENT_DYNAMIC(CProjectPanel, COXSizeControlBar)

BEGIN_MESSAGE_MAP(CProjectPanel, COXSizeControlBar)
    ON_MESSAGE(UM_LIST_RELOAD, OnListReload)
    ON_WM_SIZE()
    ON_WM_NCCALCSIZE()
    ON_COMMAND_RANGE(CProjectPanel::kFirstTabCommand, CProjectPanel::kFirstTabCommand + CProjectPanel::kMaxTabs - 1,
                     OnTabButton)
    ON_COMMAND_RANGE(CProjectPanel::kFirstToggleCommand, CProjectPanel::kFirstToggleCommand + CProjectPanel::kMaxTabs - 1,
                     OnToggleTab)
    ON_COMMAND(CProjectPanel::kLayoutCommand, OnLayoutCommand)
    ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CProjectPanel::CProjectPanel()
    : COXSizeControlBar((SIZEBAR_CONTEXTMENU | SIZEBAR_SCALECONTROLS | SIZEBAR_NOEXPAND | SIZEBAR_NOCAPTIONTEXT) &
                        ~SIZEBAR_SOLIDCAPTION)
{
    g_pProjectPanel = this;
    // An older form of the shown flags was keyed by tab position: it is read
    // once, and the next exit writes the names instead.
    if (CWinApp* app = AfxGetApp(); app && static_cast<int>(app->GetProfileInt(kVisibilitySection, u"0", -1)) != -1) {
        // The default of -1 above tells a missing key from a stored 0 or 1. A position that was
        // never stored counts as shown.
        for (int i = 0; i < kMaxTabs; ++i)
            m_legacyShown.push_back(app->GetProfileInt(kVisibilitySection, CString(vesk::Utf8ToUtf16(std::to_string(i))), 1));
        // A null entry name deletes the whole section, so the numbered keys are not found at the
        // next start.
        app->WriteProfileString(kVisibilitySection, nullptr, nullptr);
    }
}

CProjectPanel::~CProjectPanel()
{
    // Every tab's window goes first: a page's window leaves the table on its
    // way out, which must still hold every tab then.
    for (Tab* tab : m_tabs) DestroyTabWindow(tab);
    for (Tab* tab : m_tabs) {
        delete tab->button;
        delete tab;
    }
    m_tabs.clear();
    if (m_hVisibilityMenu) ::DestroyMenu(m_hVisibilityMenu);
    // The trees do not own the lists they draw from; the map does. They are deleted only now,
    // after the trees' windows are gone.
    for (auto& [bitmap, images] : m_imageLists) delete images;
    // The pointer is cleared only if it still means this panel, as a panel constructed later would
    // have replaced it.
    if (g_pProjectPanel == this) g_pProjectPanel = nullptr;
}

BOOL CProjectPanel::Create(CWnd* parent, UINT id)
{
    const BOOL made = COXSizeControlBar::Create(nullptr, u"Workspace Panel", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | CBRS_LEFT,
                                                CRect(0, 0, m_sizeDocked.cx, m_sizeDocked.cy), parent, id);
    // m_sizeDockedTaken records which value of m_sizeDocked the bar has already adopted, so that
    // CalcFixedLayout can notice a later change.
    m_sizeVert = m_sizeHorz = m_sizeDockedTaken = m_sizeDocked;
    return made;
}

// A change to m_sizeDocked since it was last adopted replaces both docked sizes once. Otherwise
// the sizes the bar has now are kept, so repeated layout calls do not reset them.
CSize CProjectPanel::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    if (m_sizeDocked != m_sizeDockedTaken) {
        m_sizeVert = m_sizeHorz = m_sizeDockedTaken = m_sizeDocked;
    }
    return COXSizeControlBar::CalcFixedLayout(bStretch, bHorz);
}

// The bitmap number 0 marks a tab that is not one of the standard ones: its button takes its
// picture from imagePath, and a tree is initialized at once from name, text and path.
int CProjectPanel::AddTab(int kind, LPCTSTR name, LPCTSTR text, LPCTSTR path, LPCTSTR imagePath, int flags)
{
    return AddTabEntry(kind, name, text, path, imagePath, flags, 0);
}

// Adds a tab at the end and returns its index, or -1 with everything undone. The tree or page is
// made first, then the record is appended, then the button is made, and only the current tab's
// window is shown.
int CProjectPanel::AddTabEntry(int kind, LPCTSTR name, LPCTSTR text, LPCTSTR path, LPCTSTR imagePath, int flags,
                               UINT bitmapId)
{
    // The limit on the count keeps each index inside the command ranges of the message map, which
    // cover kMaxTabs buttons and kMaxTabs menu entries.
    if (kind < kWebTab || kind > kFtpTab || GetTabCount() >= kMaxTabs) return -1;
    auto* tab = new Tab;
    tab->kind = kind;
    tab->name = name ? name : u"";
    tab->caption = tab->name;
    tab->text = text ? text : u"";
    tab->path = path ? path : u"";
    tab->imagePath = imagePath ? imagePath : u"";
    tab->flags = flags;
    tab->bitmapId = bitmapId;
    const int index = GetTabCount();
    // Flags from the older form go by position and come before the named ones. A tab with neither
    // is read with the default 1.
    if (index < static_cast<int>(m_legacyShown.size()))
        tab->shown = m_legacyShown[index] != 0;
    else if (CWinApp* app = AfxGetApp(); app && !tab->name.IsEmpty())
        tab->shown = app->GetProfileInt(kVisibilitySection, tab->name, 1) != 0;
    CProjectView* view = m_hWnd ? CreateTabView(kind) : nullptr;
    tab->window = view;
    CWnd* page = nullptr;
    if (kind == kWebTab && m_hWnd && m_webTabMaker) {
        EnsureTabArea();
        tab->window = page = m_webTabMaker(&m_wndTabArea, tab->path, tab->text);
    }
    // The record must be in m_tabs before CreateTabButton runs, because that looks the tab up by
    // its index. If the button fails, the record is taken out again.
    m_tabs.push_back(tab);
    if (m_nCurrentTab < 0) m_nCurrentTab = 0;
    // A panel without a window yet makes its buttons when it lays them out.
    if (m_hWnd && !CreateTabButton(index)) {
        m_tabs.pop_back();
        if (view) {
            view->DestroyWindow();
            delete view;
        }
        // A page's window deletes itself.
        if (page) page->DestroyWindow();
        delete tab;
        if (m_tabs.empty()) m_nCurrentTab = -1;
        return -1;
    }
    RebuildVisibilityMenu();
    if (view) {
        view->m_strName = tab->name;
        // The standard tabs set their views up themselves.
        if (!bitmapId) view->Initialize(tab->name, tab->text, tab->path, flags);
        LayoutTabWindows();
        if (index == m_nCurrentTab) view->ShowWindow(SW_SHOW);
    }
    if (page) {
        LayoutTabWindows();
        if (index == m_nCurrentTab) page->ShowWindow(SW_SHOW);
    }
    return index;
}

// Makes the tree for a kind of tab as a child of the tab area. Null means that the kind has no
// tree, as with a web page, or that the window could not be created.
CProjectView* CProjectPanel::CreateTabView(int kind)
{
    CProjectView* view = nullptr;
    switch (kind) {
    case kToolsTab: view = new CProjectInsertView; break;
    case kFilesTab: view = new CProjectFilesView; break;
    case kPackageTab: view = new CProjectPackageView; break;
    case kClassTab: view = new CProjectClassView; break;
    case kFtpTab: view = new CProjectFTPView; break;
    default: return nullptr;
    }
    EnsureTabArea();
    if (!view->Create(CProjectView::kTreeStyle, CRect(0, 0, 10, 10), &m_wndTabArea, m_nextTreeId++)) {
        delete view;
        return nullptr;
    }
    // Each kind's pictures: 16 pixels, white as the mask; the class trees' as the settings choose.
    const UINT bitmap = kind == kClassTab ? kClassImageListKey : kind == kFilesTab ? 164 : kind == kPackageTab ? 168 : 169;
    // A reference into the map, so that a list made below is stored at once and shared by later
    // trees with the same key. After a failure the entry stays null, and the next such tree tries
    // again.
    CImageList*& images = m_imageLists[bitmap];
    if (!images && kind == kClassTab) {
        images = MakeClassImageList();
    } else if (!images) {
        images = new CImageList;
        if (!images->Create(bitmap, 16, 1, RGB(255, 255, 255))) {
            delete images;
            images = nullptr;
        }
    }
    if (images) view->SetImageList(images, TVSIL_NORMAL);
    return view;
}

// Creates the common parent of the tab windows on first use. Its size here is only a placeholder;
// LayoutTabWindows gives it the real one.
void CProjectPanel::EnsureTabArea()
{
    if (!m_wndTabArea.m_hWnd)
        m_wndTabArea.CreateEx(WS_EX_CLIENTEDGE, AfxRegisterWndClass(CS_DBLCLKS), u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                              CRect(0, 0, 10, 10), this, kTabAreaId);
}

void CProjectPanel::DestroyTabWindow(Tab* tab)
{
    // The local pointer serves only to destroy the window. Afterwards tab->window is read again,
    // because ForgetWebPanel may have set it to null, and deleting null does nothing.
    CWnd* window = tab->window;
    if (!window) return;
    if (window->m_hWnd) window->DestroyWindow();
    // A page's window has deleted itself and left the table meanwhile.
    delete tab->window;
    tab->window = nullptr;
}

// Clears the tab's pointer to the window but leaves the tab and its button in place. Without this,
// DestroyTabWindow would delete a page that has already deleted itself.
void CProjectPanel::ForgetWebPanel(CWnd* window)
{
    for (Tab* tab : m_tabs)
        if (tab->window == window) tab->window = nullptr;
}

// Follows the same order as AddTabEntry, but takes its window from m_infoTabMaker. The panel owns
// that window and deletes it itself if the button fails. The menu and the choice of the first
// visible tab are left to CreateTabs.
int CProjectPanel::AddInfoTab()
{
    if (!m_infoTabMaker || !m_hWnd || GetTabCount() >= kMaxTabs) return -1;
    EnsureTabArea();
    CWnd* window = m_infoTabMaker(&m_wndTabArea, m_nextTreeId++);
    if (!window) return -1;
    auto* tab = new Tab;
    tab->name = tab->caption = u"Info";
    tab->bitmapId = kDocumentsBitmap;
    tab->window = window;
    const int index = GetTabCount();
    if (index < static_cast<int>(m_legacyShown.size()))
        tab->shown = m_legacyShown[index] != 0;
    else if (CWinApp* app = AfxGetApp())
        tab->shown = app->GetProfileInt(kVisibilitySection, tab->name, 1) != 0;
    m_tabs.push_back(tab);
    if (m_nCurrentTab < 0) m_nCurrentTab = 0;
    if (!CreateTabButton(index)) {
        m_tabs.pop_back();
        if (window->m_hWnd) window->DestroyWindow();
        delete window;
        delete tab;
        if (m_tabs.empty()) m_nCurrentTab = -1;
        return -1;
    }
    LayoutTabWindows();
    return index;
}

// The tab is recognized by the interface its window implements, not by its name.
CWnd* CProjectPanel::GetInfoTab() const
{
    for (const Tab* tab : m_tabs)
        if (tab->window && dynamic_cast<IInfoTab*>(tab->window)) return tab->window;
    return nullptr;
}

// Null for a bad index and also for a tab whose window is not a tree, which lets callers pass over
// web pages and the information tab.
CProjectView* CProjectPanel::GetTabView(int index) const
{
    return IsTab(index) ? dynamic_cast<CProjectView*>(m_tabs[index]->window) : nullptr;
}

void CProjectPanel::CreateTabs()
{
    struct Standard {
        bool wanted;
        LPCTSTR caption;
        int kind;
        UINT bitmap;
    };
    const bool projects = ProjectViewPreference(u"Install project support", true);
    // The information tab comes first and shows the documents folder
    // itself; without it the documents folder is a tools tree.
    const bool documents = g_bShowLocalDocsTab && FolderExists(g_docsPath);
    // AddInfoTab runs only when the first two conditions hold. If it fails, info is false and the
    // table below asks for the Documents tree instead.
    const bool info = documents && g_bKernoEnabled && AddInfoTab() >= 0;
    const Standard tabs[] = {
        {documents && !info, u"Documents", kToolsTab, kDocumentsBitmap},
        {g_bShowLocalLibraryTab && !g_libraryPath.IsEmpty(), u"Library", kClassTab, kLibraryBitmap},
        {g_bShowLocalToolsTab && !g_toolsPath.IsEmpty(), u"Tools", kToolsTab, kToolsBitmap},
        {true, u"Open Windows", kClassTab, kWindowsBitmap},
        {g_bShowLocalWorkspaceTab && ProjectViewPreference(u"Install MyProjects tab", true) && FolderExists(g_myProjectsPath),
         u"MyProjects", kClassTab, kProjectsBitmap},
        {projects, u"Class", kClassTab, kClassBitmap},
        {projects, u"Folder", kPackageTab, kFolderBitmap},
        {projects, u"Files", kFilesTab, kFilesBitmap},
    };
    for (const Standard& t : tabs) {
        if (!t.wanted) continue;
        const int index = AddTabEntry(t.kind, t.caption, u"", u"", u"", 0, t.bitmap);
        if (index < 0) continue;
        CProjectView* view = GetTabView(index);
        if (!view) continue;
        const CString caption = t.caption;
        auto* classView = dynamic_cast<CProjectClassView*>(view);
        if (caption == u"Documents") {
            view->Initialize(u"Documents", u".pdoc", g_docsPath, 0);
        } else if (caption == u"Library" && classView) {
            classView->ScanFolder(u"Library", u"", g_libraryPath, 0, 0);
        } else if (caption == u"MyProjects" && classView) {
            classView->ScanFolder(u"MyProjects", u"", g_myProjectsPath, 0, 0);
        } else if (caption == u"Open Windows" && classView) {
            // Read under its caption, found and written under its name.
            classView->ShowOpenWindows();
            view->m_strName = u"Windows";
            m_tabs[index]->name = u"Windows";
            m_tabs[index]->caption = caption;
        } else {
            // The remaining trees start with an empty package list; packages come in through
            // AddProjectPackages, AddPackage and AddSolutionPackages.
            view->AddPackages({});
        }
    }
    RebuildVisibilityMenu();
    RecalcLayout();
    // ActivateTab sets m_nCurrentTab, which ends the loop at the first shown tab. With every tab
    // hidden it stays -1.
    m_nCurrentTab = -1;
    for (int i = 0; i < GetTabCount() && m_nCurrentTab < 0; ++i)
        if (m_tabs[i]->shown) ActivateTab(i);
}

// Makes the button for a tab already in m_tabs. Hidden tabs take no room: with two shown tabs
// before it, the button starts two button widths after the strip's left margin.
bool CProjectPanel::CreateTabButton(int index)
{
    Tab* tab = m_tabs[index];
    int shownBefore = 0;
    for (int i = 0; i < index; ++i)
        if (m_tabs[i]->shown) ++shownBefore;
    CRect client;
    GetClientRect(&client);
    const int x = client.left + kStripLeft + kButtonWidth * shownBefore;
    const CRect place(x, client.bottom - kStripUp, x + kButtonWidth, client.bottom - kStripUp + kButtonHeight);
    auto* button = new CToolsBitmapButton(index);
    const DWORD style = WS_CHILD | (tab->shown ? WS_VISIBLE : 0) | BS_PUSHLIKE | BS_OWNERDRAW;
    if (!button->Create(u"", style, place, this, kFirstTabCommand + index)) {
        delete button;
        return false;
    }
    if (tab->bitmapId)
        button->SetBitmapResource(tab->bitmapId);
    else
        button->SetBitmapFile(tab->imagePath);
    button->m_strToolTip = tab->caption;
    button->EnableToolTips(TRUE);
    // Placing the button behind its left neighbour in the window order makes that order follow the
    // strip.
    if (index > 0 && m_tabs[index - 1]->button && m_tabs[index - 1]->button->m_hWnd)
        button->SetWindowPos(m_tabs[index - 1]->button, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Stored only after the window was created, so after a failure the pointer stays null and
    // RecalcLayout tries again.
    tab->button = button;
    if (tab->shown) InvalidateRect(&place);
    return true;
}

// Packs the shown tabs' buttons from left to right without gaps and hides the buttons and windows
// of the others. Call it after changing a shown flag; it does nothing while the panel has no
// window or no area.
void CProjectPanel::RecalcLayout()
{
    if (!m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    if (client.Width() <= 0 || client.Height() <= 0) return;
    int x = client.left + kStripLeft;
    for (int i = 0; i < GetTabCount(); ++i) {
        Tab* tab = m_tabs[i];
        // A tab added before the panel had its window gets its button now.
        if (!tab->button) CreateTabButton(i);
        CToolsBitmapButton* button = tab->button;
        if (!button || !button->m_hWnd) continue;
        if (tab->shown) {
            button->SetWindowPos(nullptr, x, client.bottom - kStripUp, kButtonWidth, kButtonHeight,
                                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
            button->Invalidate();
            x += kButtonWidth;
        } else {
            button->ShowWindow(SW_HIDE);
            if (tab->window && tab->window->m_hWnd) tab->window->ShowWindow(SW_HIDE);
        }
    }
    // A hidden current tab gives way to the next shown one.
    if (IsTab(m_nCurrentTab) && !m_tabs[m_nCurrentTab]->shown && m_tabs[m_nCurrentTab]->window) {
        // The search starts at the current tab and wraps around. With five tabs, 3 current and
        // only 1 shown, it tries 3, 4, 0 and then 1. If none is shown, m_nCurrentTab is left at
        // -1.
        int next = -1;
        for (int i = 0; i < GetTabCount() && next < 0; ++i)
            if (m_tabs[(m_nCurrentTab + i) % GetTabCount()]->shown) next = (m_nCurrentTab + i) % GetTabCount();
        m_nCurrentTab = -1;
        if (next >= 0) ActivateTab(next);
    }
}

// Gives every tab window the same rectangle, hidden ones included, so that switching tabs needs no
// resizing.
void CProjectPanel::LayoutTabWindows()
{
    if (!m_hWnd || !m_wndTabArea.m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    if (client.Width() <= 0 || client.Height() <= 0) return;
    CRect inner = client;
    // With a client height of 300 the bottom goes to 299 and then to 297 less kStripUp, three
    // pixels above the buttons, whose top is at 300 less kStripUp.
    inner.DeflateRect(1, 1);
    inner.bottom -= kStripUp + 2;
    m_wndTabArea.MoveWindow(inner);
    CRect area;
    m_wndTabArea.GetClientRect(&area);
    for (Tab* tab : m_tabs)
        if (tab->window && tab->window->m_hWnd) tab->window->MoveWindow(area);
}

// Entry i stands for tab i both by command and by position. Check marks are set by position
// elsewhere, so the menu must be rebuilt whenever tabs are added or removed.
void CProjectPanel::RebuildVisibilityMenu()
{
    if (m_hVisibilityMenu) ::DestroyMenu(m_hVisibilityMenu);
    m_hVisibilityMenu = ::CreatePopupMenu();
    for (int i = 0; i < GetTabCount(); ++i)
        ::AppendMenu(m_hVisibilityMenu, MF_STRING | (m_tabs[i]->shown ? MF_CHECKED : MF_UNCHECKED),
                     kFirstToggleCommand + i, m_tabs[i]->caption);
}

void CProjectPanel::OnRButtonDown(UINT, CPoint point)
{
    if (!m_hVisibilityMenu) RebuildVisibilityMenu();
    // TrackPopupMenu wants screen coordinates. The chosen entry comes back as a command to
    // OnToggleTab.
    ClientToScreen(&point);
    ::TrackPopupMenu(m_hVisibilityMenu, TPM_RIGHTBUTTON, point.x, point.y, 0, m_hWnd, nullptr);
}

void CProjectPanel::OnToggleTab(UINT id)
{
    const int index = static_cast<int>(id - kFirstToggleCommand);
    if (!IsTab(index)) return;
    Tab* tab = m_tabs[index];
    tab->shown = !tab->shown;
    ::CheckMenuItem(m_hVisibilityMenu, index, MF_BYPOSITION | (tab->shown ? MF_CHECKED : MF_UNCHECKED));
    // Besides closing or opening the gap in the strip, this picks another tab when the one just
    // hidden was current.
    RecalcLayout();
}

void CProjectPanel::OnLayoutCommand() { RecalcLayout(); }

void CProjectPanel::OnSize(UINT type, int cx, int cy)
{
    COXSizeControlBar::OnSize(type, cx, cy);
    LayoutTabWindows();
    RecalcLayout();
}

// On entry the rectangle is the whole window, on return the client area. The frame is taken from
// the left, top and bottom but not from the right.
void CProjectPanel::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* params)
{
    RECT& r = params->rgrc[0];
    r.left += kFrame;
    r.top += kFrame;
    r.bottom -= kFrame;
    m_bBandShown = FALSE;
    // The caption's band, painted by the bar's own frame painting; it never
    // takes more than the room there is.
    if (HasCaption() && !IsFloating()) {
        // A bar docked horizontally has its caption band at the left, otherwise it is at the top.
        if (IsHorzDocked())
            r.left = std::min<LONG>(r.left + kBand, r.right);
        else
            r.top = std::min<LONG>(r.top + kBand, r.bottom);
        m_bBandShown = TRUE;
    }
    // A window smaller than its frame would end with its edges crossed; the client area is made
    // empty instead of negative.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
}

void CProjectPanel::OnTabButton(UINT id)
{
    const int index = static_cast<int>(id - kFirstTabCommand);
    if (!IsTab(index)) return;
    const int before = m_nCurrentTab;
    SelectTab(index);
    // Both buttons are repainted here as well because ActivateTab returns early, without
    // repainting, when the tab is already current and visible.
    for (int i : {before, index})
        if (CToolsBitmapButton* button = GetTabButton(i); button && button->m_hWnd) button->Invalidate();
}

// Finds the first tab with the name, ignoring case. An empty name gives -1 even if a tab has no
// name.
int CProjectPanel::FindTab(LPCTSTR name) const
{
    if (!name || !*name) return -1;
    for (int i = 0; i < GetTabCount(); ++i)
        if (m_tabs[i]->name.CompareNoCase(name) == 0) return i;
    return -1;
}

CWnd* CProjectPanel::GetTabWindow(LPCTSTR tabPath) const
{
    CString name, part;
    SplitTabPath(tabPath, name, part);
    const int index = FindTab(name);
    if (index < 0) return nullptr;
    // The documents and contents windows are the information views'; the
    // tree tabs have one window for every part.
    return m_tabs[index]->window;
}

CString CProjectPanel::GetTabName(int index) const { return IsTab(index) ? m_tabs[index]->name : CString(); }

// Selecting a hidden tab shows it first. A bad index changes nothing and returns false, which
// ShowTabPath relies on when FindTab finds no tab.
bool CProjectPanel::SelectTab(int index)
{
    if (!IsTab(index)) return false;
    if (!m_tabs[index]->shown) {
        m_tabs[index]->shown = true;
        if (m_hVisibilityMenu) ::CheckMenuItem(m_hVisibilityMenu, index, MF_BYPOSITION | MF_CHECKED);
        RecalcLayout();
    }
    m_bInfoTabActive = false;
    ActivateTab(index);
    return true;
}

// Makes a tab current without touching its shown flag; SelectTab is the way in for a tab that may
// be hidden. The previous index may be -1, so it is checked before its window is hidden.
void CProjectPanel::ActivateTab(int index)
{
    if (!IsTab(index)) return;
    const int before = m_nCurrentTab;
    m_nCurrentTab = index;
    m_bInfoTabActive = false;
    if (before == index && m_tabs[index]->window && m_tabs[index]->window->IsWindowVisible()) return;
    if (CWnd* window = m_tabs[index]->window; window && window->m_hWnd) window->ShowWindow(SW_SHOW);
    if (IsTab(before) && before != index)
        if (CWnd* old = m_tabs[before]->window; old && old->m_hWnd) old->ShowWindow(SW_HIDE);
    // A click on a tab button gives the focus back where it came from.
    CWnd* focus = CWnd::GetFocus();
    if (auto* button = dynamic_cast<CToolsBitmapButton*>(focus)) {
        // The button remembers the window that had the focus. If that window no longer exists, the
        // tab's own window takes the focus.
        CWnd* back = button->m_pFocusWnd;
        if (back && ::IsWindow(back->m_hWnd))
            back->SetFocus();
        else if (CWnd* window = m_tabs[index]->window; window && window->m_hWnd)
            window->SetFocus();
    }
    for (int i : {before, index})
        if (CToolsBitmapButton* button = GetTabButton(i); button && button->m_hWnd) button->Invalidate();
}

void CProjectPanel::FocusActiveTab()
{
    // m_bInfoTabActive is set when ShowTabPath was asked for an information page and there was no
    // tab for it; no tab window should take the focus then.
    if (m_bInfoTabActive || !IsTab(m_nCurrentTab)) return;
    if (CWnd* window = m_tabs[m_nCurrentTab]->window; window && window->m_hWnd) window->SetFocus();
}

// "Info/part" selects the information tab and hands it the part. Without such a tab the request is
// only noted in m_bInfoTabActive and m_strInfoPage and still counts as success. For other tabs the
// part is ignored.
bool CProjectPanel::ShowTabPath(LPCTSTR path)
{
    CString name, part;
    SplitTabPath(path, name, part);
    if (name.CompareNoCase(u"Info") == 0) {
        if (CWnd* infoTab = GetInfoTab()) {
            int index = -1;
            for (int i = 0; i < GetTabCount(); ++i)
                if (m_tabs[i]->window == infoTab) index = i;
            if (!SelectTab(index)) return false;
            dynamic_cast<IInfoTab*>(infoTab)->SelectTabByName(part);
            return true;
        }
        m_bInfoTabActive = true;
        m_strInfoPage = part;
        return true;
    }
    return SelectTab(FindTab(name));
}

bool CProjectPanel::RemoveTab(int index)
{
    if (!IsTab(index)) return false;
    // The window goes while the tab is still in m_tabs, since a page's window clears its pointer
    // there as it is destroyed.
    DestroyTabWindow(m_tabs[index]);
    if (CToolsBitmapButton* button = m_tabs[index]->button) {
        if (button->m_hWnd) button->DestroyWindow();
        delete button;
    }
    delete m_tabs[index];
    m_tabs.erase(m_tabs.begin() + index);
    // With four tabs and 2 current, removing 0 makes 1 current, which is the same tab. Removing 3
    // while it is current gives 2. Removing 1 while it is current keeps 1, now the tab that
    // followed. Removing the last remaining tab gives -1.
    if (m_nCurrentTab > index || m_nCurrentTab >= GetTabCount()) --m_nCurrentTab;
    if (m_nCurrentTab < 0 && GetTabCount() > 0) m_nCurrentTab = 0;
    // The later tabs' buttons move down with their tabs: a click selects the tab it shows.
    for (int i = index; i < GetTabCount(); ++i)
        if (CToolsBitmapButton* button = m_tabs[i]->button) {
            button->m_nCommandId = i;
            if (button->m_hWnd) button->SetDlgCtrlID(static_cast<int>(kFirstTabCommand) + i);
        }
    RebuildVisibilityMenu();
    RecalcLayout();
    if (IsTab(m_nCurrentTab))
        if (CWnd* window = m_tabs[m_nCurrentTab]->window; window && window->m_hWnd && m_tabs[m_nCurrentTab]->shown)
            window->ShowWindow(SW_SHOW);
    return true;
}

// A tree is told to wake its workers; a window of another kind is only repainted.
bool CProjectPanel::RefreshTab(int index)
{
    if (!IsTab(index)) return false;
    if (CProjectView* view = GetTabView(index))
        view->WakeWorkers();
    else if (CWnd* window = m_tabs[index]->window; window && window->m_hWnd)
        window->Invalidate();
    return true;
}

bool CProjectPanel::GetTabShown(int index) const { return IsTab(index) && m_tabs[index]->shown; }

void CProjectPanel::SetTabShown(int index, bool shown)
{
    if (!IsTab(index)) return;
    m_tabs[index]->shown = shown;
    RecalcLayout();
}

void CProjectPanel::AddTabDirectory(int index, LPCTSTR folder)
{
    if (!IsTab(index) || !folder || !*folder) return;
    // The tree is told even when the folder is already listed. The list itself keeps one entry per
    // folder, ignoring case.
    if (CProjectView* view = GetTabView(index)) view->AddDirectory(folder);
    CStringList& folders = m_tabs[index]->folders;
    for (POSITION pos = folders.GetHeadPosition(); pos;)
        if (folders.GetNext(pos).CompareNoCase(folder) == 0) return;
    folders.AddTail(folder);
}

void CProjectPanel::RemoveTabDirectory(int index, LPCTSTR folder)
{
    if (!IsTab(index) || !folder) return;
    if (CProjectView* view = GetTabView(index)) view->RemoveDirectory(folder);
    CStringList& folders = m_tabs[index]->folders;
    for (POSITION pos = folders.GetHeadPosition(); pos;) {
        // GetNext moves pos on, so the position of the entry being compared is kept for RemoveAt.
        // One removal is enough, as AddTabDirectory admits no duplicates.
        const POSITION at = pos;
        if (folders.GetNext(pos).CompareNoCase(folder) == 0) {
            folders.RemoveAt(at);
            return;
        }
    }
}

// The pointer leads into the tab's own record and is valid only until that tab is removed.
const CStringList* CProjectPanel::GetTabDirectories(int index) const
{
    return IsTab(index) ? &m_tabs[index]->folders : nullptr;
}

// Besides writing the flags by tab name, this tells the trees and the information tab to stop
// their threads, passing threadIds on to each. Tabs without a name have no key and are not saved.
void CProjectPanel::SaveTabVisibility(std::vector<DWORD>* threadIds)
{
    CWinApp* app = AfxGetApp();
    for (int i = 0; i < GetTabCount(); ++i) {
        const Tab* tab = m_tabs[i];
        if (app && !tab->name.IsEmpty()) app->WriteProfileInt(kVisibilitySection, tab->name, tab->shown ? 1 : 0);
        if (CProjectView* view = GetTabView(i)) view->StopThreads(threadIds);
        else if (auto* infoTab = dynamic_cast<IInfoTab*>(tab->window)) infoTab->StopWork(threadIds);
    }
}

// Calls f for each tab that holds a tree, in strip order; the rest are skipped. The package
// methods below all go through here.
template <class F> void CProjectPanel::ForEachView(F f)
{
    for (int i = 0; i < GetTabCount(); ++i)
        if (CProjectView* view = GetTabView(i)) f(*view);
}

int CProjectPanel::AddProjectPackages(const PackageList& packages)
{
    ForEachView([&](CProjectView& v) { v.AddPackages(packages); });
    return 1;
}

void CProjectPanel::RemoveProjectPackages(const PackageList& packages)
{
    ForEachView([&](CProjectView& v) { v.RemovePackages(packages); });
}

void CProjectPanel::AddPackage(IPackage* package)
{
    ForEachView([&](CProjectView& v) { v.AddPackage(package); });
    if (m_wndTabArea.m_hWnd) m_wndTabArea.Invalidate();
}

void CProjectPanel::RemovePackage(IPackage* package)
{
    ForEachView([&](CProjectView& v) { v.RemovePackage(package); });
    if (m_wndTabArea.m_hWnd) m_wndTabArea.Invalidate();
}

void CProjectPanel::HighlightPackage(IPackage* package)
{
    ForEachView([&](CProjectView& v) { v.HighlightPackage(package); });
}

int CProjectPanel::AddSolutionPackages(const PackageList& packages)
{
    ForEachView([&](CProjectView& v) { v.AddSolutionPackages(packages); });
    return 1;
}

void CProjectPanel::RemoveSolutionPackages(const PackageList& packages)
{
    ForEachView([&](CProjectView& v) { v.RemoveSolutionPackages(packages); });
}

// An lParam of -1 lays out the strip and refreshes every tab, 0 only repaints the buttons, and
// another value only lays out the strip.
LRESULT CProjectPanel::OnListReload(WPARAM, LPARAM lParam)
{
    // The main window asks with -1 on activation to have every list read
    // again: the strip is laid out and every tree's workers look again.
    if (lParam != 0) RecalcLayout();
    if (lParam == -1) {
        for (int i = 0; i < GetTabCount(); ++i) RefreshTab(i);
    } else if (lParam == 0) {
        for (int i = 0; i < GetTabCount(); ++i)
            if (CToolsBitmapButton* button = GetTabButton(i); button && button->m_hWnd) button->Invalidate();
    }
    return 0;
}
