/*
 * Lets the user choose which parts of the workspace are kept and which pages are shown, and moves
 * both between the dialog, the profile and the workspace state. InitializeWorkspaceState must set
 * the flags before it restores, because the state object acts on the flags it was last handed.
 * After that, SetupControls fills the dialog, and ticks in the tree are collected in m_mapPages
 * under a key built from title and group. OnCloseManager writes flags and ticks to the profile on
 * OK, or rereads the ticks on Cancel. Without a profile name nothing is written there.
 */
#include "framework/customize/COXCustomizeWorkspaceStatePage.h"

#include "framework/customize/COXCustomizeManager.h"
#include "framework/docking/COXFrameWndSizeDock.h"
#include "framework/docking/COXMDIFrameWndSizeDock.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/commctrl/commctrl_common.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/dialogs/dialogs.h"

IMPLEMENT_DYNCREATE(COXCustomizeWorkspaceStatePage, COXCustomizePage)

BEGIN_MESSAGE_MAP(COXCustomizeWorkspaceStatePage, COXCustomizePage)
    ON_NOTIFY(OTN_OPTIONCHANGED, COXCustomizeWorkspaceStatePage::IDC_PAGE_TREE, OnOptionChanged)
END_MESSAGE_MAP()

namespace {

using P = COXCustomizeWorkspaceStatePage;

// These are entry names in the profile section. Changing one makes the saved choice unreadable,
// and InitializeWorkspaceState then falls back to its argument.
constexpr const char16_t* kIncludeBars = u"IncludeBars";
constexpr const char16_t* kIncludeMainWnd = u"IncludeMainWnd";
constexpr const char16_t* kIncludeChildFrames = u"IncludeChildFrames";
constexpr const char16_t* kIncludeSplitterPanes = u"IncludeSplitterPanes";
constexpr UINT kGroupBitmap = 342;

// Names the n-th slot of the saved page list, for example "0_CustomizePageKey" for n = 0. The slot
// holds a page key, and the tick is stored in a second entry named by that key, so the list can be
// read back without knowing the pages.
CString PageKeyEntry(int n)
{
    CString entry;
    entry.Format(u"%d_CustomizePageKey", n);
    return entry;
}

} // namespace

const DLGTEMPLATE* COXCustomizeWorkspaceStatePage::GetTemplate()
{
    constexpr DWORD kVis = WS_VISIBLE;
    constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;
    static const DLGTEMPLATE* const dialog = RegisterPageTemplate(IDD, {
        {u"Button", u"Remember main window size and position", P::IDC_INCLUDE_MAIN_WINDOW, 4, 4, 257, 10,
         kTab | BS_AUTOCHECKBOX},
        {u"Button", u"Remember docking windows and bars size and position", P::IDC_INCLUDE_BARS, 4, 17, 257, 10,
         kTab | BS_AUTOCHECKBOX},
        {u"Button", u"Remember splitter panes position", P::IDC_INCLUDE_SPLITTER_PANES, 4, 30, 257, 10,
         kTab | BS_AUTOCHECKBOX},
        {u"Button", u"Remember opened documents and child windows placement", P::IDC_INCLUDE_CHILD_FRAMES, 4, 43,
         257, 10, kTab | BS_AUTOCHECKBOX},
        {u"Static", u"", P::IDC_SEPARATOR, 4, 58, 257, 8, kVis | SS_LEFT},
        {WC_TREEVIEW, u"", P::IDC_PAGE_TREE, 4, 70, 257, 134,
         kTab | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS},
    });
    return dialog;
}

COXCustomizeWorkspaceStatePage::COXCustomizeWorkspaceStatePage()
{
    // Registers the template before the dialog id is put to use.
    GetTemplate();
    m_nDialogID = IDD;
    m_mapPages.InitHashTable(17);
    m_sProfileName.Empty();
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_TREEVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
}

COXCustomizeWorkspaceStatePage::~COXCustomizeWorkspaceStatePage()
{
    // The window goes while the separator and tree members, attached to its child controls, still
    // exist.
    if (::IsWindow(m_hWnd)) DestroyWindow();
}

void COXCustomizeWorkspaceStatePage::DoDataExchange(CDataExchange* pDX)
{
    COXCustomizePage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SEPARATOR, m_separator);
    DDX_Control(pDX, IDC_PAGE_TREE, m_tree);
    struct Box {
        int id;
        BOOL& flag;
    };
    // Box holds a reference to the flag, so the assignment at the end of the loop changes the
    // member itself.
    for (const Box& box : {Box{IDC_INCLUDE_MAIN_WINDOW, m_bIncludeMainWnd}, Box{IDC_INCLUDE_BARS, m_bIncludeBars},
                           Box{IDC_INCLUDE_SPLITTER_PANES, m_bIncludeSplitterPanes},
                           Box{IDC_INCLUDE_CHILD_FRAMES, m_bIncludeChildFrames}}) {
        int check = box.flag ? 1 : 0;
        DDX_Check(pDX, box.id, check);
        box.flag = check != 0;
    }
}

// Called before both loading and saving, since the flags may have changed in between. Only the
// value handed over is masked: with m_bIncludeBars TRUE under a size-dock frame the state gets
// FALSE, while the check box and the profile keep TRUE. Without a main window the bars flag passes
// unchanged.
void COXCustomizeWorkspaceStatePage::HandFlagsToState()
{
    CWnd* main = AfxGetMainWnd();
    const bool sizeDock = main && (main->IsKindOf(RUNTIME_CLASS(COXFrameWndSizeDock)) ||
                                   main->IsKindOf(RUNTIME_CLASS(COXMDIFrameWndSizeDock)));
    m_workspaceState.SetIncludeMainWindow(m_bIncludeMainWnd);
    m_workspaceState.SetIncludeBars(m_bIncludeBars && !sizeDock);
    m_workspaceState.SetIncludeChildFrames(m_bIncludeChildFrames);
    m_workspaceState.SetIncludeSplitterPanes(m_bIncludeSplitterPanes);
}

BOOL COXCustomizeWorkspaceStatePage::InitializeWorkspaceState(BOOL bIncludeMainWnd, BOOL bIncludeBars,
                                                              BOOL bIncludeChildFrames, BOOL bIncludeSplitterPanes,
                                                              LPCTSTR lpszProfileName)
{
    m_bIncludeMainWnd = bIncludeMainWnd;
    m_bIncludeBars = bIncludeBars;
    m_bIncludeChildFrames = bIncludeChildFrames;
    m_bIncludeSplitterPanes = bIncludeSplitterPanes;
    m_sProfileName = lpszProfileName ? lpszProfileName : u"";
    CWinApp* app = AfxGetApp();
    if (app && !m_sProfileName.IsEmpty()) {
        // Each argument serves as the default, so an entry that was never written leaves the
        // caller's choice in force.
        m_bIncludeMainWnd = app->GetProfileInt(m_sProfileName, kIncludeMainWnd, bIncludeMainWnd) != 0;
        m_bIncludeBars = app->GetProfileInt(m_sProfileName, kIncludeBars, bIncludeBars) != 0;
        m_bIncludeChildFrames = app->GetProfileInt(m_sProfileName, kIncludeChildFrames, bIncludeChildFrames) != 0;
        m_bIncludeSplitterPanes =
            app->GetProfileInt(m_sProfileName, kIncludeSplitterPanes, bIncludeSplitterPanes) != 0;
    }
    HandFlagsToState();
    // The page ticks are read only when a workspace was restored; otherwise the map stays as it
    // is. The method returns TRUE either way.
    if (m_workspaceState.LoadFromRegistry(nullptr, nullptr, nullptr, HKEY_CURRENT_USER, TRUE)) LoadPageVisibility();
    return TRUE;
}

BOOL COXCustomizeWorkspaceStatePage::SaveWorkspaceState()
{
    HandFlagsToState();
    return m_workspaceState.StoreToRegistry(nullptr, nullptr, nullptr, HKEY_CURRENT_USER, TRUE, TRUE, TRUE);
}

BOOL COXCustomizeWorkspaceStatePage::OnCloseManager(BOOL bIsOk)
{
    if (!bIsOk) {
        // Ticks changed since the settings were written are forgotten.
        LoadPageVisibility();
        return TRUE;
    }
    // The window may not exist, and then the members already hold the values to write. If the
    // controls cannot be read, FALSE is returned before anything is written.
    if (::IsWindow(m_hWnd) && !UpdateData(TRUE)) return FALSE;
    CWinApp* app = AfxGetApp();
    if (!app || m_sProfileName.IsEmpty()) return TRUE;
    app->WriteProfileInt(m_sProfileName, kIncludeBars, m_bIncludeBars);
    app->WriteProfileInt(m_sProfileName, kIncludeMainWnd, m_bIncludeMainWnd);
    app->WriteProfileInt(m_sProfileName, kIncludeChildFrames, m_bIncludeChildFrames);
    app->WriteProfileInt(m_sProfileName, kIncludeSplitterPanes, m_bIncludeSplitterPanes);
    int n = 0;
    // Slots are numbered from 0 without gaps, which LoadPageVisibility relies on to find the end.
    // The order is the map's own and has no meaning. Pages that were never toggled or loaded have
    // no entry.
    for (POSITION pos = m_mapPages.GetStartPosition(); pos; ++n) {
        CString key;
        BOOL visible = TRUE;
        m_mapPages.GetNextAssoc(pos, key, visible);
        app->WriteProfileString(m_sProfileName, PageKeyEntry(n), key);
        app->WriteProfileInt(m_sProfileName, key, visible ? 1 : 0);
    }
    return TRUE;
}

BOOL COXCustomizeWorkspaceStatePage::IsPageVisible(COXCustomizePage* pPage) const
{
    if (!pPage) return FALSE;
    if (pPage == this) return TRUE;
    BOOL visible = TRUE;
    return m_mapPages.Lookup(GetPageKey(pPage), visible) ? visible : TRUE;
}

// The separator keeps title and group apart, so "ab" with "c" and "a" with "bc" give different
// keys. The key also names a profile entry, so a page whose title or group changes loses its saved
// tick.
CString COXCustomizeWorkspaceStatePage::GetPageKey(COXCustomizePage* pPage) const
{
    if (!pPage) return CString();
    CString key = pPage->GetTitle();
    key += u"~!@#$^";
    key += pPage->GetGroup();
    return key;
}

void COXCustomizeWorkspaceStatePage::SetupControls()
{
    COXCustomizePage::SetupControls(); // data into the controls, the layout manager attached anew
    FillPageTree();
    using L = COXLayoutManager;
    // Set after the base call, so that the constraints go to the newly attached layout manager.
    m_LayoutManager.SetConstraint(IDC_PAGE_TREE, L::OX_LMS_ANY);
    m_LayoutManager.SetConstraint(IDC_SEPARATOR, L::OX_LMS_LEFT | L::OX_LMS_RIGHT);
    m_bInitialized = TRUE;
}

void COXCustomizeWorkspaceStatePage::FillPageTree()
{
    CWnd* main = AfxGetMainWnd();
    // Child frames exist only under an MDI main frame, so elsewhere the box is hidden. Its flag is
    // left alone.
    if (!main || !main->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
        if (CWnd* box = GetDlgItem(IDC_INCLUDE_CHILD_FRAMES)) box->ShowWindow(SW_HIDE);

    m_tree.DeleteAllOptions();
    int image = m_tree.AddImage(MAKEINTRESOURCE(kGroupBitmap));
    if (image < 0) image = COXOptionTreeCtrl::kNoImage;
    HTREEITEM group =
        m_tree.InsertGroupItem(TVI_ROOT, u"Customize pages (check the page to be displayed)", image, image);
    m_tree.SetItemState(group, TVIS_BOLD, TVIS_BOLD);
    COXCustomizeManager* manager = GetCustomizeManager();
    if (!manager) return;
    // Option ids follow registration order (2000, 2001 and so on), whereas the tree sorts by
    // title, so an id does not tell the position.
    UINT id = kFirstPageOption;
    for (COXCustomizePage* page : manager->GetRegisteredPages()) {
        HSHBGROUP shown = 0;
        int item = -1;
        // The tick reflects whether the manager finds the page now, not what m_mapPages has
        // recorded.
        const int ticked = manager->FindPage(page, shown, item) ? 1 : 0;
        HTREEITEM option = m_tree.InsertCheckBoxItem(id++, page->GetTitle(), group, ticked, TVI_SORT, page == this);
        // OnOptionChanged casts this pointer back, so a page must live as long as its item.
        if (option) m_tree.SetItemData(option, reinterpret_cast<DWORD_PTR>(page));
    }
    m_tree.Expand(group, TVE_EXPAND);
}

void COXCustomizeWorkspaceStatePage::OnOptionChanged(NMHDR* pNotifyStruct, LRESULT* pResult)
{
    const auto* nm = reinterpret_cast<const NMOPTIONTREE*>(pNotifyStruct);
    if (pResult) *pResult = 0;
    if (!nm || !nm->hItem) return;
    auto* page = reinterpret_cast<COXCustomizePage*>(m_tree.GetItemData(nm->hItem));
    // The group item is given no page, so a change there is ignored.
    if (!page) return;
    // Only the map changes here; the profile is written by OnCloseManager on OK.
    m_mapPages.SetAt(GetPageKey(page), nm->nNewCheck == 1);
}

// Starts from an empty map, so ticks not yet saved are dropped. Without a profile section the map
// stays empty, and IsPageVisible then answers TRUE for any page given.
void COXCustomizeWorkspaceStatePage::LoadPageVisibility()
{
    m_mapPages.RemoveAll();
    CWinApp* app = AfxGetApp();
    if (!app || m_sProfileName.IsEmpty()) return;
    for (int n = 0;; ++n) {
        const CString key = app->GetProfileString(m_sProfileName, PageKeyEntry(n));
        // The first empty slot ends the list: with slots 0 and 1 filled and 2 missing, two pages
        // are loaded. A key without a stored tick counts as visible.
        if (key.IsEmpty()) break;
        m_mapPages.SetAt(key, app->GetProfileInt(m_sProfileName, key, 1) != 0);
    }
}
