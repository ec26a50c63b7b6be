/*
 * Fills the commands page of the customise dialog and turns what the user does there into changes
 * to toolbars and menus. InitializeCommands collects the command IDs, joins the toolbars' pictures
 * in m_ilImages and builds the command table; the tree, SetupToolbar and the appearance dialogs
 * read those results, so it has to run first. Load puts toolbars and menu organizer in customise
 * mode with this window as receiver, and Unload ends it. Their notices reach OnNotify, which hands
 * them to OnToolbarCustomize or OnMenuCustomize. Both share the open popup windows, kept by level
 * in m_mapPopups.
 */
#include "framework/customize/COXCustomizeCommandsPage.h"

#include "framework/customize/CommandDragData.h"
#include "framework/customize/CustomizeCommands.h"
#include "framework/menus/COXBitmapMenu.h"
#include "framework/menus/COXBitmapMenuPopupWnd.h"
#include "framework/menus/COXButtonAppearanceDlg.h"
#include "framework/menus/COXItemInfo.h"
#include "framework/menus/COXMenuBar.h"
#include "framework/menus/MenuMessageIds.h"
#include "framework/toolbar/COXCoolToolBar.h"
#include "platform/base/registry.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CMultiDocTemplate.h"
#include "platform/mfc/COleDataSource.h"
#include "platform/mfc/COleDropSource.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/commctrl_common.h"
#include "platform/win/commctrl/toolbar.h"
#include "platform/win/dialogs/dialogs.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(COXCustomizeCommandsPage, COXCustomizePage)

BEGIN_MESSAGE_MAP(COXCustomizeCommandsPage, COXCustomizePage)
END_MESSAGE_MAP()

namespace {

// InitializeCommands and FillTree both load this menu. They have to agree on it, or the tree would
// offer commands that have no entry in the command table.
constexpr UINT kDefaultMenu = 128;
constexpr BYTE kStyleSeparator = 1;  // TBSTYLE_SEP
constexpr BYTE kStyleMenu = 24;      // TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE
// Toolbar states are stored under this section name, so changing it makes states saved earlier
// impossible to find.
const char16_t* const kToolbarsSection = u"Toolbars State";

bool IsMenuBar(const CToolBar* bar) { return bar && bar->IsKindOf(RUNTIME_CLASS(COXMenuBar)); }

// Null goes in and comes out as null. A COXMenuBar passes as well, since it derives from
// COXCoolToolBar; code that must leave the menu bar out has to ask IsMenuBar too.
COXCoolToolBar* AsCool(CToolBar* bar)
{
    return bar && bar->IsKindOf(RUNTIME_CLASS(COXCoolToolBar)) ? static_cast<COXCoolToolBar*>(bar) : nullptr;
}

// The text of a command's string after its first line feed (the short
// name), or empty.
CString CommandShortName(UINT id)
{
    CString s;
    // String resources have 16-bit IDs. The upper bound also turns away the value -1 that Windows
    // returns as the ID of a submenu item, which is 0xFFFFFFFF as a UINT.
    if (id == 0 || id > 0xFFFF || !s.LoadString(id)) return CString();
    const int lf = s.Find(u'\n');
    // With "Open a document", a line feed and "Open" as the string, this gives "Open". Without a
    // line feed there is no short name, and callers fall back to another text.
    return lf >= 0 ? s.Mid(lf + 1) : CString();
}

// The text of a command's string before its first line feed (the prompt).
CString CommandPrompt(UINT id)
{
    CString s;
    if (id == 0 || id > 0xFFFF || !s.LoadString(id)) return CString();
    const int lf = s.Find(u'\n');
    // A string without a line feed is all prompt, the opposite of CommandShortName, which then
    // returns nothing.
    return lf >= 0 ? s.Left(lf) : s;
}

} // namespace

// The static local registers the template on the first call, and later calls return the same
// pointer. The constructor calls it so that the template exists before a dialog is created from
// IDD.
LPCDLGTEMPLATE COXCustomizeCommandsPage::GetTemplate()
{
    using P = COXCustomizeCommandsPage;
    constexpr DWORD kVis = WS_VISIBLE;
    constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;
    static const LPCDLGTEMPLATE dialog = RegisterPageTemplate(IDD, {
        {u"Static", u"Commands", P::IDC_SEP_COMMANDS, 0, 5, 140, 9, kVis | SS_LEFT},
        {WC_TREEVIEW, u"", P::IDC_COMMANDS, 0, 17, 140, 144,
         kTab | WS_BORDER | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS},
        {u"Static", u"Description", P::IDC_SEP_DESCRIPTION, 155, 5, 80, 9, kVis | SS_LEFT},
        {u"Static", u"", P::IDC_DESCRIPTION, 155, 17, 80, 24, kVis | SS_LEFT},
        {u"Button", u"Modify selection", P::IDC_MODIFY, 155, 52, 80, 16, kTab | BS_OWNERDRAW},
        {u"Static", u"Options", P::IDC_SEP_OPTIONS, 156, 119, 80, 9, kVis | SS_LEFT},
        {u"Button", u"Icons in menu", P::IDC_ICONS_IN_MENU, 155, 133, 60, 10, kTab | BS_AUTOCHECKBOX},
        {u"Button", u"Show only recently used items in menu", P::IDC_RECENTLY_USED, 155, 146, 80, 19,
         kTab | BS_AUTOCHECKBOX | BS_MULTILINE},
        {u"Button", u"Custom Button Preview", P::IDC_PREVIEW, 0, 165, 235, 39, kVis | BS_GROUPBOX},
    }, 236, 207);
    return dialog;
}

COXCustomizeCommandsPage::COXCustomizeCommandsPage()
{
    GetTemplate();
    m_nDialogID = IDD;
    // The tree view's window class must be registered before the dialog is created, or creating
    // the tree control would fail and the dialog with it.
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_TREEVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
}

COXCustomizeCommandsPage::~COXCustomizeCommandsPage()
{
    DestroyPreview();
    // The map owns the popups made by NewPopup. The window is destroyed before its object is
    // deleted, so no window is left pointing at a freed object.
    for (auto& [popup, level] : m_mapPopups) {
        if (::IsWindow(popup->m_hWnd)) popup->DestroyWindow();
        delete popup;
    }
    m_mapPopups.clear();
    // Destroying the window here, in the body of the destructor, lets its last messages still find
    // this class's overrides and members in place.
    if (::IsWindow(m_hWnd)) DestroyWindow();
}

// Null when there is no main window or when it is not a frame; callers have to test the result.
CFrameWnd* COXCustomizeCommandsPage::Frame() const { return dynamic_cast<CFrameWnd*>(AfxGetMainWnd()); }

std::vector<CToolBar*> COXCustomizeCommandsPage::FrameToolbars() const { return customize::ToolbarsOf(Frame()); }

void COXCustomizeCommandsPage::DoDataExchange(CDataExchange* pDX)
{
    COXCustomizePage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SEP_DESCRIPTION, m_sepDescription);
    DDX_Control(pDX, IDC_SEP_COMMANDS, m_sepCommands);
    DDX_Control(pDX, IDC_SEP_OPTIONS, m_sepOptions);
    DDX_Control(pDX, IDC_MODIFY, m_btnModify);
    DDX_Control(pDX, IDC_COMMANDS, m_treeCommands);
    DDX_Text(pDX, IDC_DESCRIPTION, m_sDescription);
    DDX_Check(pDX, IDC_ICONS_IN_MENU, m_bIconsInMenu);
    DDX_Check(pDX, IDC_RECENTLY_USED, m_bRecentlyUsedOnly);
}

bool COXCustomizeCommandsPage::IsSkippedCommand(UINT nID) const { return customize::IsSkippedCommand(nID); }

int COXCustomizeCommandsPage::GetCommandImage(UINT nCmdID) const
{
    auto it = m_mapCommandImages.find(nCmdID);
    // -2 means the command is unknown, while -1 is stored for a known command without a picture.
    // Code that wants to draw tests for 0 or more, which covers both.
    return it == m_mapCommandImages.end() ? -2 : it->second;
}

CString COXCustomizeCommandsPage::ToolbarStateKey(const CToolBar* pToolbar)
{
    CString key;
    // A toolbar with control ID 500 gives "Toolbar_ID_500". Toolbars need different control IDs to
    // keep their states apart, and a null toolbar counts as ID 0.
    key.Format(u"Toolbar_ID_%d", pToolbar ? pToolbar->GetDlgCtrlID() : 0);
    return key;
}

// --- Commands and their pictures -----------------------------------------------------

void COXCustomizeCommandsPage::CollectMenuCommands(HMENU hMenu)
{
    if (!hMenu) return;
    const int count = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < count; ++i) {
        // The submenu test comes first because an item that opens a submenu has no command ID of
        // its own; its commands are gathered by the recursive call.
        if (HMENU sub = ::GetSubMenu(hMenu, i)) {
            CollectMenuCommands(sub);
            continue;
        }
        const UINT id = ::GetMenuItemID(hMenu, i);
        // emplace leaves an existing entry alone, so a command found in several menus is entered
        // once and a picture already known is not reset to -1.
        if (!IsSkippedCommand(id)) m_mapCommandImages.emplace(id, -1);
    }
}

void COXCustomizeCommandsPage::RebuildCommandTable()
{
    // Entry k is the command showing picture k + 5. A picture beyond the
    // table, or one a second command shows as well, cannot give its command
    // that entry: such commands, like those without a picture, take the
    // free entries from the end, so every command has exactly one entry.
    const size_t size = m_mapCommandImages.size();
    // Example with kFixedImages at 5 and four commands visited in this order: 100 with picture 6,
    // 200 with none, 300 with picture 6, 400 with picture 20. Command 100 takes entry 6 - 5 = 1.
    // Entry 1 is then taken for 300, and 15 lies beyond the table for 400, so 200, 300 and 400
    // fill the free entries from the end: 3, 2 and 0. The table reads 400, 100, 300, 200.
    m_arrCommandTable.assign(size, 0);
    std::vector<bool> taken(size, false);
    std::vector<UINT> homeless;
    for (const auto& [id, image] : m_mapCommandImages) {
        const long slot = static_cast<long>(image) - kFixedImages;
        // Pictures below kFixedImages are the page's own icons, and -1 stands for none. Testing
        // the lower bound first keeps a negative slot from being used as an index.
        if (image >= kFixedImages && slot < static_cast<long>(size) && !taken[static_cast<size_t>(slot)]) {
            m_arrCommandTable[static_cast<size_t>(slot)] = static_cast<int>(id);
            taken[static_cast<size_t>(slot)] = true;
        } else {
            homeless.push_back(id);
        }
    }
    size_t free = size;
    for (UINT id : homeless) {
        while (free > 0 && taken[free - 1]) --free;
        // The table has as many entries as there are commands, so a free one is left for each
        // homeless command. The test keeps free - 1 from wrapping around should that ever stop
        // holding.
        if (free == 0) break;
        m_arrCommandTable[free - 1] = static_cast<int>(id);
        taken[free - 1] = true;
    }
}

void COXCustomizeCommandsPage::GiveCommandTableToToolbars()
{
    // Has to follow a rebuild of the table, because the toolbars are given its address and length
    // and both may have changed.
    for (CToolBar* bar : FrameToolbars())
        if (COXCoolToolBar* cool = AsCool(bar))
            cool->SetCustomizableButtons(m_arrCommandTable.data(), static_cast<int>(m_arrCommandTable.size()));
}

BOOL COXCustomizeCommandsPage::InitializeCommands(UINT nBitmapID, COLORREF clrMask, BOOL bIconsInMenu,
                                                  BOOL bRecentlyUsedOnly, LPCTSTR lpszProfileName)
{
    // The map starts afresh, which also drops the entries made by AddCustomCommand; custom
    // commands therefore have to be added after this call.
    m_mapCommandImages.clear();
    // The shared menus belong to the document templates, so they are read but not destroyed,
    // unlike the menu loaded below.
    if (customize::MainIsMdiFrame())
        for (CMultiDocTemplate* t : customize::MultiDocTemplates()) CollectMenuCommands(t->m_hMenuShared);
    if (HMENU menu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(kDefaultMenu))) {
        CollectMenuCommands(menu);
        ::DestroyMenu(menu);
    }
    const std::vector<CToolBar*> toolbars = FrameToolbars();
    // A menu bar's buttons stand for its menus, numbered from 1: they are
    // no commands and must not take entries of the command table.
    for (CToolBar* bar : toolbars)
        for (int i = 0; !IsMenuBar(bar) && i < bar->GetCount(); ++i) {
            UINT id = 0, style = 0;
            int image = -1;
            bar->GetButtonInfo(i, id, style, image);
            // The ID is entered without a picture for now; the picture loop further down relies on
            // finding an entry for each button that is not a separator.
            if (!(style & TBBS_SEPARATOR)) m_mapCommandImages.emplace(id, -1);
        }

    m_bIconsInMenu = bIconsInMenu;
    m_bRecentlyUsedOnly = bRecentlyUsedOnly;
    // Both lists are emptied before they are created, so that the method can run again without
    // keeping the pictures of the earlier run.
    m_ilAdditional.DeleteImageList();
    if (nBitmapID) m_ilAdditional.Create(nBitmapID, 16, 0, clrMask);
    m_ilImages.DeleteImageList();
    m_ilImages.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 8);
    // The order of these IDs, not their values, gives the pictures their indices 0 to 4. Adding or
    // removing one also moves kFixedImages, on which RebuildCommandTable and the appearance dialog
    // count.
    for (UINT icon : {341u, 344u, 342u, 343u, 345u}) {
        HICON handle = static_cast<HICON>(
            ::LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(icon), IMAGE_ICON, 16, 16, 0));
        // A missing picture still takes its place: the toolbars' pictures
        // must start at the same index whatever is installed.
        customize::AddIconOrBlank(m_ilImages, handle);
        if (handle) ::DestroyIcon(handle);
    }

    for (CToolBar* bar : toolbars) {
        // The menu bar shows texts; it has no pictures to share.
        if (IsMenuBar(bar)) continue;
        auto images = reinterpret_cast<HIMAGELIST>(bar->SendMessage(TB_GETIMAGELIST));
        // A toolbar without an image list ends the set-up here, before the command table, the
        // saved toolbar states and the profile settings are reached.
        if (!images) return FALSE;
        // The count before appending is the offset of this toolbar's pictures. With 5 fixed icons,
        // button picture 3 of the first toolbar becomes 8; if that toolbar brought 10 pictures,
        // the next one starts at 15.
        const int base = m_ilImages.GetImageCount();
        customize::AppendImages(m_ilImages, images);
        for (int i = 0; i < bar->GetCount(); ++i) {
            UINT id = 0, style = 0;
            int image = -1;
            bar->GetButtonInfo(i, id, style, image);
            if ((style & TBBS_SEPARATOR) || image < 0) continue;
            // The entry exists from the loop above. If [] had to create it, the new value would be
            // 0 and would pass for the first fixed icon.
            int& known = m_mapCommandImages[id];
            // The first toolbar that has a picture for the command decides it; later toolbars have
            // their buttons pointed at that same picture.
            if (known < 0) known = base + image;
            // A command shows the same picture on every toolbar.
            bar->SetButtonInfo(i, id, style, known);
        }
        // The toolbar changes to the shared list only after its pictures were copied and its
        // buttons renumbered. A toolbar control does not own its image list, so m_ilImages has to
        // outlive its use there.
        bar->SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_ilImages.GetSafeHandle()));
    }
    // The additional pictures go last so that they shift no toolbar picture. They belong to no
    // button yet, but the appearance dialog offers them.
    if (m_ilAdditional.GetSafeHandle()) customize::AppendImages(m_ilImages, m_ilAdditional.GetSafeHandle());

    // The table is derived from the picture indices, so it can be built only after the loop above
    // has settled them.
    RebuildCommandTable();
    for (CToolBar* bar : toolbars) {
        if (COXCoolToolBar* cool = AsCool(bar)) {
            cool->SetCustomizableButtons(m_arrCommandTable.data(), static_cast<int>(m_arrCommandTable.size()));
            cool->ModifyStyle(0, TBSTYLE_LIST);
        }
        LoadToolbarState(bar);
        // Restoring a state can replace a toolbar's buttons. The autosize style is therefore added
        // after loading and to the buttons that are there now.
        for (int i = 0; i < bar->GetCount(); ++i) {
            UINT id = 0, style = 0;
            int image = -1;
            bar->GetButtonInfo(i, id, style, image);
            if (!(style & TBBS_SEPARATOR)) bar->SetButtonInfo(i, id, style | TBSTYLE_AUTOSIZE, image);
        }
    }

    // A null name keeps the one set before. With an empty name nothing is read from the profile,
    // and the two arguments stand.
    if (lpszProfileName) m_sProfileName = lpszProfileName;
    CWinApp* app = AfxGetApp();
    if (app && !m_sProfileName.IsEmpty()) {
        // The value passed in serves as the default, so it survives when the profile has no such
        // entry.
        m_bIconsInMenu = app->GetProfileInt(m_sProfileName, u"ShowIconsInMenu", m_bIconsInMenu) != 0;
        m_bRecentlyUsedOnly =
            app->GetProfileInt(m_sProfileName, u"ShowOnlyRecentlyUsedMenuItems", m_bRecentlyUsedOnly) != 0;
    }
    if (m_bIconsInMenu) {
        // The organizer is attached to the frame once; a second run of this method finds it
        // attached and only assigns the images and the option again.
        if (!m_menuOrganizer.IsAttached())
            if (CFrameWnd* frame = Frame()) m_menuOrganizer.AttachFrameWnd(frame);
        m_menuOrganizer.AutoSetMenuImages();
        m_menuOrganizer.ShowOnlyRecentlyUsedItems(m_bRecentlyUsedOnly);
    }
    m_menuOrganizer.LoadRecentlyUsed();
    return TRUE;
}

// Gives a toolbar made after InitializeCommands the shared pictures and the command table. A
// toolbar that is no COXCoolToolBar still gets the image list, although the result is FALSE.
BOOL COXCustomizeCommandsPage::SetupToolbar(CToolBar* pToolbar)
{
    if (!pToolbar || !::IsWindow(pToolbar->m_hWnd)) return FALSE;
    pToolbar->SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_ilImages.GetSafeHandle()));
    COXCoolToolBar* cool = AsCool(pToolbar);
    if (!cool) return FALSE;
    cool->SetCustomizableButtons(m_arrCommandTable.data(), static_cast<int>(m_arrCommandTable.size()));
    cool->ModifyStyle(0, TBSTYLE_LIST);
    // CToolBar wants buttons at least 7 wider and 6 higher than their pictures: 16 + 7 = 23 fits
    // into 24, and 16 + 6 = 22 is met exactly.
    cool->SetSizes(CSize(24, 22), CSize(16, 16));
    cool->SendMessage(TB_AUTOSIZE);
    return TRUE;
}

// Registers a command of the application under a path of group names separated by tabs, which
// FillTree turns into nested groups. The picture index counts in m_ilImages, fixed icons included.
// The tree shows the command the next time it is filled.
BOOL COXCustomizeCommandsPage::AddCustomCommand(UINT nCmdID, LPCTSTR lpszName, int nImageIndex, LPCTSTR lpszPath)
{
    if (nCmdID == 0 || !lpszName || !*lpszName || !lpszPath || !*lpszPath) return FALSE;
    // An ID that menus, toolbars or an earlier call have brought in already is refused, so an
    // existing command keeps its picture and name.
    if (m_mapCommandImages.count(nCmdID)) return FALSE;
    // Name and path are entered together. GetCustomCommandInfo depends on it: it looks up the name
    // and then takes the path for granted.
    m_mapCustomNames[nCmdID] = lpszName;
    m_mapCustomPaths[nCmdID] = lpszPath;
    m_mapCommandImages[nCmdID] = nImageIndex;
    RebuildCommandTable();
    GiveCommandTableToToolbars();
    return TRUE;
}

BOOL COXCustomizeCommandsPage::IsCustomCommand(UINT nCmdID) const { return m_mapCustomNames.count(nCmdID) != 0; }

BOOL COXCustomizeCommandsPage::GetCustomCommandInfo(UINT nCmdID, CString& sName, int& nImageIndex,
                                                    CString& sPath) const
{
    auto name = m_mapCustomNames.find(nCmdID);
    if (name == m_mapCustomNames.end()) {
        sName.Empty();
        sPath.Empty();
        nImageIndex = -1;
        return FALSE;
    }
    sName = name->second;
    // at() would throw if the path were missing; the name found above implies a path, because
    // AddCustomCommand sets both.
    sPath = m_mapCustomPaths.at(nCmdID);
    nImageIndex = GetCommandImage(nCmdID);
    return TRUE;
}

// --- Toolbar states ------------------------------------------------------------------

namespace {

// A toolbar's state kept or read back: a cool toolbar keeps its own;
// another one goes through the control's own save and restore under the
// application's registry key, which only a program keeping its settings in
// the registry has.
BOOL TransferToolbarState(CToolBar* pToolbar, BOOL bSave)
{
    // A toolbar without a window cannot be asked for its buttons or given new ones, so nothing is
    // transferred for it.
    if (!pToolbar || !::IsWindow(pToolbar->m_hWnd)) return FALSE;
    const CString key = COXCustomizeCommandsPage::ToolbarStateKey(pToolbar);
    if (COXCoolToolBar* cool = AsCool(pToolbar))
        return bSave ? cool->SaveState(kToolbarsSection, key, TRUE) : cool->LoadState(kToolbarsSection, key, TRUE);
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pszRegistryKey || !app->m_pszProfileName) return FALSE;
    HKEY section = app->GetSectionKey(kToolbarsSection);
    if (!section) return FALSE;
    // With no subkey given, the control keeps the state as a value named by the toolbar's key
    // directly in the section. The CString key has to live until the message returns, as the
    // structure only points at its text.
    TBSAVEPARAMS params{section, nullptr, key};
    const LRESULT done = pToolbar->SendMessage(TB_SAVERESTORE, bSave, reinterpret_cast<LPARAM>(&params));
    ::RegCloseKey(section);
    // A save counts as done once the message was sent; for a restore the control's own answer
    // decides.
    return bSave || done != 0;
}

} // namespace

BOOL COXCustomizeCommandsPage::SaveToolbarState(CToolBar* pToolbar) { return TransferToolbarState(pToolbar, TRUE); }

BOOL COXCustomizeCommandsPage::LoadToolbarState(CToolBar* pToolbar) { return TransferToolbarState(pToolbar, FALSE); }

BOOL COXCustomizeCommandsPage::SaveWorkspaceState()
{
    // The recently used items are saved before the organizer is emptied. The results for single
    // toolbars are not looked at, so the method returns TRUE even when one of them could not be
    // saved.
    m_menuOrganizer.SaveRecentlyUsed();
    m_menuOrganizer.Empty(TRUE);
    for (CToolBar* bar : FrameToolbars()) SaveToolbarState(bar);
    return TRUE;
}

// --- The tree ------------------------------------------------------------------------

HTREEITEM COXCustomizeCommandsPage::InsertTreeItem(HTREEITEM hParent, LPCTSTR lpszText, int nImage, LPARAM lData,
                                                  BOOL bBold)
{
    // The item's data tells later code what it stands for. FindCommandItem reads values above 0 as
    // command IDs, so a marker for a new kind of group must not be positive.
    TVINSERTSTRUCT insert{};
    insert.hParent = hParent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
    insert.item.pszText = const_cast<LPTSTR>(lpszText);
    insert.item.iImage = nImage;
    // The selected picture has to be given as well; left at 0, a selected item would change to the
    // first icon of the list.
    insert.item.iSelectedImage = nImage;
    insert.item.lParam = lData;
    insert.item.state = bBold ? TVIS_BOLD : 0;
    insert.item.stateMask = TVIS_BOLD;
    return m_treeCommands.InsertItem(&insert);
}

HTREEITEM COXCustomizeCommandsPage::FindChildItem(HTREEITEM hParent, LPCTSTR lpszText) const
{
    // Looks at direct children and ignores case, so that "File" and "FILE" from two menus share
    // one group.
    for (HTREEITEM item = m_treeCommands.GetChildItem(hParent); item; item = m_treeCommands.GetNextSiblingItem(item))
        if (m_treeCommands.GetItemText(item).CompareNoCase(lpszText) == 0) return item;
    return nullptr;
}

HTREEITEM COXCustomizeCommandsPage::FindCommandItem(HTREEITEM hParent, UINT nCmdID) const
{
    for (HTREEITEM item = m_treeCommands.GetChildItem(hParent); item; item = m_treeCommands.GetNextSiblingItem(item)) {
        // Searches depth first: the item itself, then its children, then the next sibling. Markers
        // that are not positive are passed over, but the groups carrying them are still searched.
        const auto data = static_cast<LPARAM>(m_treeCommands.GetItemData(item));
        if (data > 0 && static_cast<UINT>(data) == nCmdID) return item;
        if (HTREEITEM found = FindCommandItem(item, nCmdID)) return found;
    }
    return nullptr;
}

void COXCustomizeCommandsPage::AddMenuToTree(HMENU hMenu, HTREEITEM hParent)
{
    // Adds a menu's items below hParent and merges them with what is there. The recursion hands on
    // the item of the submenu as the new parent.
    if (!hMenu) return;
    COXBitmapMenu* wrapped = m_menuOrganizer.FindWrappedMenu(hMenu);
    const int count = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < count; ++i) {
        HMENU sub = ::GetSubMenu(hMenu, i);
        const UINT id = sub ? 0 : ::GetMenuItemID(hMenu, i);
        if (!sub && IsSkippedCommand(id)) continue;
        MENUITEMINFO info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_DATA;
        ::GetMenuItemInfo(hMenu, static_cast<UINT>(i), TRUE, &info);
        CString text;
        // The item data may be read as a COXItemInfo only when the organizer wrapped this menu and
        // the item is owner-drawn; another owner's data could be anything. Such items are asked
        // for their text directly, since Windows keeps no string for them.
        if (wrapped && (info.fType & MFT_OWNERDRAW) && info.dwItemData) {
            text = reinterpret_cast<COXItemInfo*>(info.dwItemData)->GetText();
        } else {
            TCHAR buffer[256] = {};
            ::GetMenuString(hMenu, static_cast<UINT>(i), buffer, 255, MF_BYPOSITION);
            text = buffer;
        }
        text = customize::MenuTreeText(text);
        // An item of the same text is reused. Two templates that both have a File menu thus give
        // one group with the commands of both, and a command repeated under the same text appears
        // once.
        HTREEITEM item = FindChildItem(hParent, text);
        if (!item) {
            if (sub) {
                item = InsertTreeItem(hParent, text, kImageMenu, kMenuItem, TRUE);
            } else {
                const int image = GetCommandImage(id);
                item = InsertTreeItem(hParent, text, image >= 0 ? image : kImageCommand, static_cast<LPARAM>(id), FALSE);
            }
        }
        if (sub) AddMenuToTree(sub, item);
    }
}

void COXCustomizeCommandsPage::FillTree()
{
    // Builds the tree from nothing: menus first, then custom buttons, custom commands and the two
    // fixed entries. The custom commands have to follow the menus, because those already found in
    // the tree are left out.
    m_treeCommands.DeleteAllItems();
    m_treeCommands.SetImageList(&m_ilImages, TVSIL_NORMAL);
    if (HMENU menu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(kDefaultMenu))) {
        AddMenuToTree(menu, TVI_ROOT);
        ::DestroyMenu(menu);
    }
    if (customize::MainIsMdiFrame())
        for (CMultiDocTemplate* t : customize::MultiDocTemplates()) AddMenuToTree(t->m_hMenuShared, TVI_ROOT);

    if (COXCoolToolBar::GetCustomButtonTypeCount() > 0) {
        HTREEITEM group = InsertTreeItem(TVI_ROOT, u"Custom Buttons", kImageCustomButton, kCustomButtonsItem, TRUE);
        for (int type = 0; type < COXCoolToolBar::GetCustomButtonTypeCount(); ++type) {
            const OXCUSTOMBUTTONDESCRIPTOR* d = COXCoolToolBar::GetCustomButtonType(type);
            CWnd* window = d && d->m_pCBTemplate ? d->m_pCBTemplate->GetButtonWindow() : nullptr;
            // A custom button type is listed only when its template has a live window, since the
            // fallback text and the preview are both taken from that window.
            if (!window || !::IsWindow(window->m_hWnd)) continue;
            CString text = customize::MenuTreeText(CommandShortName(d->m_nID));
            // Without a short name the window class has to do: for an edit control the item reads
            // "Window class 'Edit'".
            if (text.IsEmpty()) {
                TCHAR className[261] = {};
                ::GetClassName(window->m_hWnd, className, 260);
                text.Format(u"Window class '%s'", className);
            }
            InsertTreeItem(group, text, kImageCustomButton, static_cast<LPARAM>(d->m_nID), FALSE);
        }
    }

    for (const auto& [id, name] : m_mapCustomNames) {
        // A custom command that a menu already contains keeps its place there and is not listed
        // again under its own path.
        if (FindCommandItem(TVI_ROOT, id)) continue;
        HTREEITEM parent = TVI_ROOT;
        const CString path = m_mapCustomPaths[id];
        // Walks the path from tab to tab. For "Tools", a tab and "Extra", the length is 11: the
        // first tab is at 5, giving "Tools" and start 6; none follows, so tab becomes 11, giving
        // "Extra" and start 12, which ends the loop. Groups that exist are reused and missing ones
        // are made.
        for (int start = 0; start <= path.GetLength();) {
            int tab = path.Find(u'\t', start);
            if (tab < 0) tab = path.GetLength();
            const CString piece = path.Mid(start, tab - start);
            start = tab + 1;
            // Doubled, leading or trailing tabs produce empty pieces, which make no group. An
            // empty path puts the command at the root.
            if (piece.IsEmpty()) continue;
            HTREEITEM group = FindChildItem(parent, piece);
            parent = group ? group : InsertTreeItem(parent, piece, kImageMenu, kMenuItem, TRUE);
        }
        const int image = GetCommandImage(id);
        InsertTreeItem(parent, name, image >= 0 ? image : kImageCommand, static_cast<LPARAM>(id), FALSE);
    }

    InsertTreeItem(TVI_ROOT, u"New Menu", kImageNewMenu, kNewMenuItem, TRUE);
    InsertTreeItem(TVI_ROOT, u"Separator", kImageSeparator, kSeparatorItem, TRUE);
}

void COXCustomizeCommandsPage::SetupControls()
{
    COXCustomizePage::SetupControls();
    for (COXSeparator* sep : {&m_sepDescription, &m_sepCommands, &m_sepOptions})
        sep->SetTextColor(::GetSysColor(COLOR_WINDOW));

    m_btnModify.SetExtendedStyle(BBSX_DROPDOWN);
    if (CFont* font = m_btnModify.GetFont()) {
        // The bold font is made from the button's own font, so that face and size stay those of
        // the dialog.
        LOGFONT lf{};
        font->GetLogFont(&lf);
        lf.lfWeight = FW_BOLD;
        // Frees the font of an earlier set-up, as the object can hold one font handle at a time.
        m_fontBold.DeleteObject();
        m_fontBold.CreateFontIndirect(&lf);
        m_btnModify.SetTextFont(&m_fontBold);
    }

    FillTree();

    using L = COXLayoutManager;
    m_LayoutManager.SetConstraint(IDC_COMMANDS, L::OX_LMS_ANY);
    m_LayoutManager.SetConstraint(IDC_SEP_COMMANDS, L::OX_LMS_LEFT | L::OX_LMS_RIGHT);
    for (UINT id : {UINT(IDC_SEP_DESCRIPTION), UINT(IDC_SEP_OPTIONS), UINT(IDC_DESCRIPTION), UINT(IDC_MODIFY),
                    UINT(IDC_ICONS_IN_MENU), UINT(IDC_RECENTLY_USED)})
        m_LayoutManager.SetConstraint(id, L::OX_LMS_RIGHT);
    m_LayoutManager.SetConstraint(IDC_PREVIEW, L::OX_LMS_BOTTOM | L::OX_LMS_LEFT | L::OX_LMS_RIGHT);

    // The button acts on the selected toolbar, so it stays disabled until OnToolbarCustomize or an
    // earlier selection has supplied one.
    m_btnModify.EnableWindow(m_pCustomizedToolbar != nullptr);
    // Set last: until then OnNotify does not act on the tree's notices, such as selection changes
    // sent while the tree is being filled.
    m_bInitialized = TRUE;
}

void COXCustomizeCommandsPage::DestroyPreview()
{
    // The preview is a child of the page and may have gone with it, hence the test. Clearing the
    // handle makes repeated calls harmless.
    if (m_hWndPreview && ::IsWindow(m_hWndPreview)) ::DestroyWindow(m_hWndPreview);
    m_hWndPreview = nullptr;
}

void COXCustomizeCommandsPage::PositionPreview()
{
    CWnd* frame = ::IsWindow(m_hWnd) ? GetDlgItem(IDC_PREVIEW) : nullptr;
    // Without a page window or a preview there is nothing to place, so callers need not check
    // first.
    if (!m_hWndPreview || !frame) return;
    CRect area;
    frame->GetWindowRect(&area);
    // The preview is a child window and is positioned in the page's client coordinates, while
    // GetWindowRect gives screen coordinates.
    ScreenToClient(&area);
    // Keeps the preview clear of the group box's border, with more room at the top for its
    // caption.
    area.DeflateRect(5, 17, 5, 5);
    CRect own;
    ::GetWindowRect(m_hWndPreview, &own);
    int width = own.Width();
    // Centres the preview with its height capped at 22. In an area of 200 by 30, a window of 100
    // by 40 becomes 100 by 22 and starts 50 from the left and 4 from the top. One 300 wide starts
    // at the left edge and is cut to 200.
    int height = std::min(own.Height(), 22);
    int x = area.left, y = area.top;
    if (height <= area.Height()) y = area.top + (area.Height() - height) / 2;
    if (width <= area.Width()) x = area.left + (area.Width() - width) / 2;
    width = std::min(width, area.Width());
    ::SetWindowPos(m_hWndPreview, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(m_hWndPreview, SW_SHOWNA);
}

void COXCustomizeCommandsPage::OnSelchangedTree()
{
    // The old preview goes before the new item is looked at, so that groups, separators and
    // ordinary commands show none.
    DestroyPreview();
    HTREEITEM item = m_treeCommands.GetSelectedItem();
    m_sDescription.Empty();
    if (item) {
        const auto data = static_cast<LPARAM>(m_treeCommands.GetItemData(item));
        switch (data) {
        case kSeparatorItem: m_sDescription = u"Menu or toolbar separator"; break;
        case kMenuItem: m_sDescription.Format(u"%s group", static_cast<LPCTSTR>(m_treeCommands.GetItemText(item))); break;
        case kNewMenuItem: m_sDescription = u"New menu group"; break;
        case kCustomButtonsItem: m_sDescription = u"Set of toolbars' Custom Buttons"; break;
        default: {
            const UINT id = static_cast<UINT>(data);
            m_sDescription = CommandPrompt(id);
            // A result below 0 means an ordinary command, which gets its prompt as description and
            // no preview.
            const int type = COXCoolToolBar::FindCustomButtonType(id);
            const OXCUSTOMBUTTONDESCRIPTOR* d = type >= 0 ? COXCoolToolBar::GetCustomButtonType(type) : nullptr;
            CWnd* window = d && d->m_pCBTemplate ? d->m_pCBTemplate->GetButtonWindow() : nullptr;
            if (d) {
                if (m_sDescription.IsEmpty()) m_sDescription = u"Custom Button";
                if (window && ::IsWindow(window->m_hWnd)) {
                    // A look-alike of the button's window, not a working one.
                    TCHAR className[261] = {};
                    ::GetClassName(window->m_hWnd, className, 260);
                    CString text;
                    window->GetWindowText(text);
                    CRect rect;
                    window->GetWindowRect(&rect);
                    // The copy is created hidden, because PositionPreview shows it once it is in
                    // place. Disabled, it takes no mouse or keyboard input, and as a child it is
                    // destroyed along with the page.
                    const DWORD style = (window->GetStyle() & ~DWORD(WS_VISIBLE | WS_POPUP)) | WS_CHILD | WS_DISABLED;
                    m_hWndPreview = ::CreateWindowEx(0, className, text, style, 0, 0, rect.Width(), rect.Height(),
                                                     m_hWnd, nullptr, AfxGetInstanceHandle(), nullptr);
                    PositionPreview();
                }
            }
            break;
        }
        }
    }
    UpdateData(FALSE);
}

// --- Dragging ------------------------------------------------------------------------

HMENU COXCustomizeCommandsPage::BuildDragMenu(HTREEITEM hItem)
{
    // Copies the children of a tree item into a new popup menu, recursively. The caller has to
    // destroy the result; an item without children gives null.
    HTREEITEM child = m_treeCommands.GetChildItem(hItem);
    if (!child) return nullptr;
    HMENU menu = ::CreatePopupMenu();
    for (; child; child = m_treeCommands.GetNextSiblingItem(child)) {
        const auto data = static_cast<LPARAM>(m_treeCommands.GetItemData(child));
        const CString text = m_treeCommands.GetItemText(child);
        if (data == kSeparatorItem || data == kNewMenuItem) {
            ::AppendMenu(menu, MF_STRING, 0, u"");
        } else if (data == kMenuItem || data == kCustomButtonsItem) {
            // Once appended, a submenu belongs to its parent and is destroyed with it. A group
            // without children becomes a plain item with ID -1, so its name is not lost.
            if (HMENU sub = BuildDragMenu(child)) ::AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text);
            else ::AppendMenu(menu, MF_STRING, static_cast<UINT_PTR>(-1), text);
        } else {
            // The short name is preferred to the tree's text, as in ResolveDragItem, so a command
            // is called the same whether dragged alone or within its group.
            CString name = CommandShortName(static_cast<UINT>(data));
            if (name.IsEmpty()) name = text;
            ::AppendMenu(menu, MF_STRING, static_cast<UINT_PTR>(data), name);
        }
    }
    return menu;
}

COXCustomizeCommandsPage::DragItem COXCustomizeCommandsPage::ResolveDragItem(HTREEITEM hItem)
{
    // Works out what a dragged item stands for. The menu in the result belongs to the caller, who
    // has to destroy it after use. An item that cannot be dragged leaves valid unset.
    DragItem drag;
    if (!hItem || !::IsWindow(m_treeCommands.m_hWnd)) return drag;
    const auto data = static_cast<LPARAM>(m_treeCommands.GetItemData(hItem));
    drag.valid = true;
    switch (data) {
    case kSeparatorItem: drag.style = kStyleSeparator; break;
    case kMenuItem:
        drag.text = m_treeCommands.GetItemText(hItem);
        // An ID of -1 together with the menu style marks a menu rather than a command; with a
        // group the popup built from its children comes along.
        drag.id = -1;
        drag.style = kStyleMenu;
        drag.menu = BuildDragMenu(hItem);
        break;
    case kNewMenuItem:
        drag.text = u"New menu";
        drag.id = -1;
        drag.style = kStyleMenu;
        break;
    // The group of custom buttons is just a heading; its members can be dragged one by one.
    case kCustomButtonsItem: drag.valid = false; break;
    default: {
        drag.id = static_cast<int>(data);
        int image = -1, selected = -1;
        m_treeCommands.GetItemImage(hItem, image, selected);
        drag.image = image;
        drag.text = CommandShortName(static_cast<UINT>(data));
        if (drag.text.IsEmpty()) drag.text = m_treeCommands.GetItemText(hItem);
        break;
    }
    }
    return drag;
}

std::vector<BYTE> COXCustomizeCommandsPage::GetItemDragData(HTREEITEM hItem)
{
    DragItem drag = ResolveDragItem(hItem);
    if (!drag.valid) return {};
    // The menu is input for building the block and is destroyed right afterwards, so nothing may
    // use the handle later.
    std::vector<BYTE> block = BuildCommandDragData(drag.text, drag.image, drag.id, drag.style, drag.menu);
    if (drag.menu) ::DestroyMenu(drag.menu);
    return block;
}

COleDataSource* COXCustomizeCommandsPage::CreateItemDragSource(HTREEITEM hItem)
{
    DragItem drag = ResolveDragItem(hItem);
    if (!drag.valid) return nullptr;
    // The source is handed to the caller with a reference, which OnBeginDragTree gives back
    // through InternalRelease.
    COleDataSource* source = CreateCommandDragSource(drag.text, drag.image, drag.id, drag.style, drag.menu);
    if (drag.menu) ::DestroyMenu(drag.menu);
    return source;
}

void COXCustomizeCommandsPage::OnBeginDragTree(HTREEITEM hItem)
{
    if (!hItem) return;
    // Starting a drag does not select the item by itself. Selecting it makes the description and
    // the preview match what is being dragged.
    m_treeCommands.SelectItem(hItem);
    COleDataSource* source = CreateItemDragSource(hItem);
    if (!source) return;
    COleDropSource dropSource;
    StartCommandDrag(source, &dropSource);
    // Gives up the page's reference after StartCommandDrag has returned; releasing it earlier
    // could free the source while the drag still needs it.
    source->InternalRelease();
}

// --- Showing and closing -------------------------------------------------------------

BOOL COXCustomizeCommandsPage::Load(COXCustomizeManager* pCustomizeManager)
{
    // The base class goes first; if it fails, no toolbar or menu has been put in customise mode
    // and there is nothing to undo.
    if (!COXCustomizePage::Load(pCustomizeManager)) return FALSE;
    for (CToolBar* bar : FrameToolbars())
        if (COXCoolToolBar* cool = AsCool(bar)) cool->SetCustomizeMode(TRUE, m_hWnd);
    m_menuOrganizer.SetCustomizeMode(TRUE, m_hWnd);
    // No selection is carried over from an earlier session, so the modify button starts disabled
    // until a toolbar reports one.
    m_pCustomizedToolbar = nullptr;
    m_nDroppedItem = -1;
    if (::IsWindow(m_btnModify.m_hWnd)) m_btnModify.EnableWindow(FALSE);
    return TRUE;
}

void COXCustomizeCommandsPage::Unload()
{
    // Undoes Load: toolbars leave customise mode first, then the popups are closed, then the menus
    // follow. The base class comes last, as it went first in Load.
    for (CToolBar* bar : FrameToolbars())
        if (COXCoolToolBar* cool = AsCool(bar)) cool->SetCustomizeMode(FALSE, nullptr);
    ClosePopups(0);
    m_pCustomizedToolbar = nullptr;
    m_nDroppedItem = -1;
    m_menuOrganizer.SetCustomizeMode(FALSE, nullptr);
    COXCustomizePage::Unload();
}

void COXCustomizeCommandsPage::ForgetCustomizeState()
{
    ClosePopups(0);
    m_pCustomizedToolbar = nullptr;
    m_nDroppedItem = -1;
    DestroyPreview();
}

BOOL COXCustomizeCommandsPage::OnCloseManager(BOOL bIsOk)
{
    // Popups, selection and preview are dropped on cancel too; only what follows depends on the
    // user's confirmation.
    ForgetCustomizeState();
    if (!bIsOk) return TRUE;
    // Brings the two check boxes into their members, on which the rest of the method works. If
    // that fails, nothing is saved and no menu is changed.
    if (!UpdateData(TRUE)) return FALSE;
    CWinApp* app = AfxGetApp();
    if (app && !m_sProfileName.IsEmpty()) {
        app->WriteProfileInt(m_sProfileName, u"ShowIconsInMenu", m_bIconsInMenu);
        app->WriteProfileInt(m_sProfileName, u"ShowOnlyRecentlyUsedMenuItems", m_bRecentlyUsedOnly);
    }
    if (m_bIconsInMenu) {
        // An attached organizer is detached before it is attached again, so the frame is not
        // attached twice and the menus are set up anew with the new options.
        if (m_menuOrganizer.IsAttached()) m_menuOrganizer.DetachFrameWnd();
        if (CFrameWnd* frame = Frame()) m_menuOrganizer.AttachFrameWnd(frame);
        m_menuOrganizer.AutoSetMenuImages();
        m_menuOrganizer.ShowOnlyRecentlyUsedItems(m_bRecentlyUsedOnly);
    } else if (m_menuOrganizer.IsAttached()) {
        m_menuOrganizer.DetachFrameWnd();
    }
    return TRUE;
}

// --- Popup windows of menus in customise mode ----------------------------------------

COXBitmapMenuPopupWnd* COXCustomizeCommandsPage::PopupOf(HWND hWnd) const
{
    // Tells the page's own popups from other windows that send the same notice; null means the
    // window is not one of them.
    for (const auto& [popup, level] : m_mapPopups)
        if (popup->m_hWnd == hWnd) return popup;
    return nullptr;
}

COXBitmapMenuPopupWnd* COXCustomizeCommandsPage::PopupShowing(HMENU hMenu) const
{
    // A popup may have no menu at the moment, so that is tested before the handles are compared.
    for (const auto& [popup, level] : m_mapPopups)
        if (COXBitmapMenu* menu = popup->GetBitmapMenu(); menu && menu->m_hMenu == hMenu) return popup;
    return nullptr;
}

COXBitmapMenuPopupWnd* COXCustomizeCommandsPage::NewPopup(int nLevel)
{
    auto* popup = new COXBitmapMenuPopupWnd;
    // The map takes ownership. Closing a popup merely hides it; the object lives until the page is
    // destroyed.
    m_mapPopups[popup] = nLevel;
    return popup;
}

void COXCustomizeCommandsPage::ClosePopups(int nFromLevel)
{
    // Level 0 hangs from the menu bar, and each submenu is one deeper than its parent. With popups
    // at 0, 1 and 2, a call with 1 hides the last two and leaves the first.
    for (const auto& [popup, level] : m_mapPopups)
        if (level >= nFromLevel && ::IsWindow(popup->m_hWnd) && popup->IsWindowVisible()) popup->HideMenu();
    // Popups of level 0 may remain open otherwise, so the organizer's menus are rebuilt only when
    // everything is closed.
    if (nFromLevel != 0) return;
    // While an item is being dragged out of one of these menus, the menu is still in use, so the
    // organizer is not emptied under it.
    for (const auto& [popup, level] : m_mapPopups)
        if (COXBitmapMenu* menu = popup->GetBitmapMenu(); menu && menu->IsDragging()) return;
    if (m_menuOrganizer.IsAttached()) {
        m_menuOrganizer.Empty(TRUE);
        m_menuOrganizer.AutoSetMenuImages();
    }
}

COXBitmapMenu* COXCustomizeCommandsPage::WrapPopup(HMENU hMenu)
{
    if (!hMenu) return nullptr;
    if (COXBitmapMenu* menu = m_menuOrganizer.FindWrappedMenu(hMenu)) return menu;
    // Runs the step the organizer takes when Windows opens a menu, which makes it wrap the menu.
    // The second lookup can still find nothing, so callers test for null.
    m_menuOrganizer.OnInitMenuPopup(CMenu::FromHandle(hMenu), 0, FALSE);
    return m_menuOrganizer.FindWrappedMenu(hMenu);
}

void COXCustomizeCommandsPage::RegisterMenuBarMenu()
{
    CWnd* main = AfxGetMainWnd();
    // Called after a menu was edited, so that the menu bar's current menu is registered in its
    // changed form. Without a menu bar nothing happens.
    if (COXMenuBar* bar = COXMenuBar::FindMenuBar(main)) COXMenuBar::RegisterCurrentMenu(bar);
}

void COXCustomizeCommandsPage::DropMenuBarItem(COXMenuBar* pMenuBar, const void* pPopupData)
{
    const int item = pMenuBar->GetCustomizedButton();
    if (item < 0 || !m_menuOrganizer.IsAttached() || !pPopupData) return;
    // Dropping the same item again closes it. OnToolbarCustomize has already hidden the popups by
    // now, so forgetting the item is all that remains, and the next click opens it again.
    if (item == m_nDroppedItem) {
        m_nDroppedItem = -1;
        return;
    }
    const auto* data = static_cast<const OXMENUBAR_POPUPDATA*>(pPopupData);
    HMENU sub = ::GetSubMenu(pMenuBar->GetMenu(), item);
    COXBitmapMenu* menu = WrapPopup(sub);
    if (!menu) return;
    // Remembered only once there is a menu to show; otherwise the next click would be taken for a
    // closing one.
    m_nDroppedItem = item;
    // Just the horizontal alignment is passed on. With neither bit set the result is 0, which
    // aligns to the left.
    const UINT align = data->nFlags & (TPM_CENTERALIGN | TPM_RIGHTALIGN);
    NewPopup(0)->ShowMenu(menu, align, data->x, data->y, this);
}

void COXCustomizeCommandsPage::ShowSubmenu(COXBitmapMenuPopupWnd* pPopup, int nItem)
{
    COXBitmapMenu* parent = pPopup->GetBitmapMenu();
    if (!parent || nItem < 0) return;
    HMENU sub = ::GetSubMenu(parent->m_hMenu, nItem);
    if (!sub) return;
    COXBitmapMenu* menu = WrapPopup(sub);
    if (!menu) return;
    // One deeper than the parent: a popup at level 0 opens its submenu at level 1. A parent that
    // is not in the map counts as level 0, without [] adding it.
    const int level = m_mapPopups.count(pPopup) ? m_mapPopups[pPopup] + 1 : 1;
    COXBitmapMenuPopupWnd* window = menu->GetPopupWnd();
    // A window the menu already has is reused if this page owns it. One from elsewhere is left
    // alone, since the page must not hide or delete it.
    if (!window || !m_mapPopups.count(window)) window = NewPopup(level);
    m_mapPopups[window] = level;
    CRect popupRect;
    pPopup->GetWindowRect(&popupRect);
    CRect itemRect = pPopup->GetItemRect(nItem);
    pPopup->ClientToScreen(&itemRect);
    CRect frame(itemRect);
    // Growing the item's rectangle by the popup's borders gives the top at which the submenu's
    // first item lines up with the item that opened it.
    pPopup->CalcWindowRect(&frame);
    window->ShowMenu(menu, TPM_LEFTALIGN, popupRect.right, frame.top, this);
}

// --- Customise notifications ---------------------------------------------------------

LRESULT COXCustomizeCommandsPage::OnToolbarCustomize(COXCoolToolBar* pBar, UINT nEvent, LPARAM lParam)
{
    auto* menuBar = IsMenuBar(pBar) ? static_cast<COXMenuBar*>(pBar) : nullptr;
    // Whatever the menu bar reports, its open popups are closed first; DropMenuBarItem counts on
    // that when an item is clicked a second time.
    if (menuBar) ClosePopups(0);
    switch (nEvent) {
    case ID_OXCUSTTB_SELCHANGED: {
        // A toolbar losing its selection says so itself, and the page hears
        // it while still knowing that toolbar: the old one is dropped before
        // the new one is taken, so that the nested notice forgets only it.
        COXCoolToolBar* known = m_pCustomizedToolbar;
        if (pBar->GetCustomizedButton() < 0) {
            // The toolbar is forgotten before it is told to drop its selection. The nested notice
            // then finds none known and does nothing further.
            m_pCustomizedToolbar = nullptr;
            if (known && known != pBar && ::IsWindow(known->m_hWnd)) known->SetCustomizedButton(-1);
        } else if (known != pBar) {
            // If A was selected and B now is, A reports its loss from inside this call and
            // m_pCustomizedToolbar becomes null; the next line then sets it to B. In the other
            // order A's notice would wipe out B.
            if (known && ::IsWindow(known->m_hWnd)) known->SetCustomizedButton(-1);
            m_pCustomizedToolbar = pBar;
        }
        if (::IsWindow(m_btnModify.m_hWnd)) m_btnModify.EnableWindow(m_pCustomizedToolbar != nullptr);
        return 0;
    }
    case OXCTBN_MENUBAR_POPUP:
        if (menuBar) DropMenuBarItem(menuBar, reinterpret_cast<const void*>(lParam));
        return 0;
    case ID_OXCUSTTB_DELETE:
        // The item whose menu was dropped is gone, and its index may now belong to a neighbour,
        // whose first click must not count as closing.
        if (menuBar && menuBar->GetCustomizedButton() == m_nDroppedItem) m_nDroppedItem = -1;
        return 0;
    case ID_OXCUSTTB_APPEARANCE: return ToolbarButtonAppearance(pBar);
    default: return 0;
    }
}

void COXCustomizeCommandsPage::MakeAppearanceImages(CImageList& list, HICON hFirst)
{
    // Index 0 holds the present picture, or a blank if there is none; the page's pictures follow
    // without the fixed icons. Page picture 5 becomes 1 and page picture 12 becomes 8. The caller
    // keeps ownership of hFirst.
    list.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 8);
    customize::AddIconOrBlank(list, hFirst);
    for (int i = kFixedImages; i < m_ilImages.GetImageCount(); ++i) {
        HICON icon = m_ilImages.ExtractIcon(i);
        // A picture that cannot be extracted still gets a blank, because a gap would shift the
        // later ones and break the conversion back to page indices.
        customize::AddIconOrBlank(list, icon);
        if (icon) ::DestroyIcon(icon);
    }
}

LRESULT COXCustomizeCommandsPage::ToolbarButtonAppearance(COXCoolToolBar* pBar)
{
    // Edits the selected button in one of three ways: menu bar items change their text, custom
    // buttons their type, ordinary buttons text, style and picture. The result is 1 whether or not
    // something changed.
    const int index = pBar->GetCustomizedButton();
    if (index < 0 || index >= pBar->GetCount()) return 1;
    COXButtonAppearanceDlg dialog(this);

    if (auto* menuBar = IsMenuBar(pBar) ? static_cast<COXMenuBar*>(pBar) : nullptr) {
        TCHAR buffer[257] = {};
        ::GetMenuString(menuBar->GetMenu(), static_cast<UINT>(index), buffer, 256, MF_BYPOSITION);
        const CString before(buffer);
        dialog.m_sText = before;
        dialog.m_bTextOnly = TRUE;
        dialog.m_bNoDropDown = TRUE;
        if (dialog.DoModal() != IDOK) return 1;
        // An empty text would leave a menu without a name, so it counts as no change.
        if (!dialog.m_sText.IsEmpty() && dialog.m_sText != before) {
            MENUITEMINFO info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_TYPE;
            info.fType = MFT_STRING;
            info.dwTypeData = const_cast<LPTSTR>(static_cast<LPCTSTR>(dialog.m_sText));
            ::SetMenuItemInfo(menuBar->GetMenu(), static_cast<UINT>(index), TRUE, &info);
            // The menu itself was changed behind the bar's back; the bar has to be refreshed to
            // show the new text, and the changed menu registered.
            COXMenuBar::RefreshIfCreated(menuBar);
            COXMenuBar::RegisterCurrentMenu(menuBar);
        }
        return 1;
    }

    UINT id = 0, style = 0;
    int image = -1;
    pBar->GetButtonInfo(index, id, style, image);
    CImageList images;
    HICON present = image >= 0 ? m_ilImages.ExtractIcon(image) : nullptr;
    MakeAppearanceImages(images, present);
    if (present) ::DestroyIcon(present);
    dialog.m_pImageList = &images;
    dialog.m_nImageIndex = 0;

    const int type = pBar->IsCustomButton(index) ? COXCoolToolBar::FindCustomButtonType(id) : -1;
    OXCUSTOMBUTTONDESCRIPTOR typeDescriptor;
    if (type >= 0) {
        CopyCustomButtonDescriptor(typeDescriptor, *COXCoolToolBar::GetCustomButtonType(type));
        dialog.m_bCustomButton = TRUE;
        dialog.m_nWidth = typeDescriptor.m_nWidth;
        dialog.m_nHeight = typeDescriptor.m_nHeight;
        // Bit 1 stands for vertical docking, bit 2 for horizontal and bit 4 for floating. Flags of
        // 3 thus mean both docked positions but not floating; the same bits are put together again
        // after the dialog.
        dialog.m_bHorzDocked = (typeDescriptor.m_nFlags & 2) != 0;
        dialog.m_bVertDocked = (typeDescriptor.m_nFlags & 1) != 0;
        dialog.m_bFloating = (typeDescriptor.m_nFlags & 4) != 0;
    } else {
        CString text = pBar->GetButtonText(index);
        // Noted before the fallbacks fill the text: a button that shows none is offered its
        // remembered text or short name, but the dialog still opens with text switched off.
        const BOOL showsText = !text.IsEmpty();
        if (text.IsEmpty()) text = pBar->GetRememberedText(id);
        if (text.IsEmpty()) text = CommandShortName(id);
        dialog.m_sText = text;
        dialog.m_nStyle = showsText ? 1 : 0;
        dialog.m_bDropDown = (style & TBSTYLE_DROPDOWN) != 0;
    }
    if (dialog.DoModal() != IDOK) return 1;

    // Dialog picture n (n >= 1) is picture n + 4 of the page's list.
    const int chosen = dialog.m_nImageIndex >= 1 ? dialog.m_nImageIndex + (kFixedImages - 1) : image;
    // Choosing 3 in the dialog gives 3 + 5 - 1 = 7. Leaving it at 0 keeps the button's own index,
    // even -1, and so counts as no change.
    const bool imageChanged = chosen != image;
    if (type >= 0) {
        OXCUSTOMBUTTONDESCRIPTOR changed;
        // The old descriptor is kept for comparison, so the type is updated only if a size, a flag
        // or the picture really differs.
        CopyCustomButtonDescriptor(changed, typeDescriptor);
        changed.m_nWidth = dialog.m_nWidth;
        changed.m_nHeight = dialog.m_nHeight;
        changed.m_nFlags = (dialog.m_bHorzDocked ? 2 : 0) | (dialog.m_bVertDocked ? 1 : 0) | (dialog.m_bFloating ? 4 : 0);
        changed.m_nImage = chosen;
        if (changed.m_nWidth != typeDescriptor.m_nWidth || changed.m_nHeight != typeDescriptor.m_nHeight ||
            changed.m_nFlags != typeDescriptor.m_nFlags || imageChanged)
            pBar->UpdateCustomButtonType(type, changed);
        return 1;
    }
    bool changed = false;
    const CString before = pBar->GetButtonText(index);
    // Any style other than 1 means no text, and the empty string then removes what the button
    // showed.
    const CString after = dialog.m_nStyle == 1 ? dialog.m_sText : CString();
    if (after != before) {
        pBar->SetButtonText(index, after);
        changed = true;
    }
    // Just the drop-down bit is replaced; the other style bits pass through as they were read.
    const UINT newStyle = dialog.m_bDropDown ? (style | TBSTYLE_DROPDOWN) : (style & ~UINT(TBSTYLE_DROPDOWN));
    if (newStyle != style || imageChanged) {
        pBar->SetButtonInfo(index, id, newStyle, chosen);
        changed = true;
    }
    // One redraw covers both changes, and none is done when the dialog altered nothing.
    if (changed) pBar->RedrawToolBar(TRUE, TRUE);
    return 1;
}

LRESULT COXCustomizeCommandsPage::MenuItemAppearance(COXBitmapMenuPopupWnd* pPopup)
{
    // Edits the text and shortcut of the item selected in a popup. Separators and popups without a
    // selection are left alone.
    COXBitmapMenu* menu = pPopup ? pPopup->GetBitmapMenu() : nullptr;
    const int index = menu ? menu->GetCustomizeSelection() : -1;
    if (index < 0) return 1;
    MENUITEMINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_ID;
    if (!::GetMenuItemInfo(menu->m_hMenu, static_cast<UINT>(index), TRUE, &info)) return 1;
    if (info.fType & MFT_SEPARATOR) return 1;
    // Owner-drawn items in these popups keep their text in a COXItemInfo; for others the pointer
    // stays null and the menu's own string is used.
    auto* itemInfo = (info.fType & MFT_OWNERDRAW) ? reinterpret_cast<COXItemInfo*>(info.dwItemData) : nullptr;
    CString full;
    if (itemInfo) full = itemInfo->GetText();
    else {
        TCHAR buffer[257] = {};
        ::GetMenuString(menu->m_hMenu, static_cast<UINT>(index), buffer, 256, MF_BYPOSITION);
        full = buffer;
    }
    // A tab divides name and shortcut: "Open", a tab and "Ctrl+O" become "Open" and "Ctrl+O".
    // Without a tab the shortcut is empty.
    const int tab = full.Find(u'\t');
    const CString text = tab >= 0 ? full.Left(tab) : full;
    const CString shortcut = tab >= 0 ? full.Mid(tab + 1) : CString();

    COXButtonAppearanceDlg dialog(this);
    dialog.m_sText = text;
    dialog.m_bTextOnly = TRUE;
    dialog.m_bNoDropDown = TRUE;
    CImageList images;
    const int image = GetCommandImage(info.wID);
    HICON present = image >= 0 ? m_ilImages.ExtractIcon(image) : nullptr;
    MakeAppearanceImages(images, present);
    if (present) ::DestroyIcon(present);
    dialog.m_pImageList = &images;
    // Accelerators are offered for real commands only. Read as an int, an ID of -1 falls below 0,
    // and an item that opens a submenu is excluded as well.
    const bool command = static_cast<int>(info.wID) > 0 && !::GetSubMenu(menu->m_hMenu, index);
    // "None" comes first, so the present shortcut, if there is one, sits at index 1 and is
    // preselected there.
    dialog.m_arrAccelerators.Add(u"None");
    if (command) {
        dialog.m_bNoAccelerator = FALSE;
        if (!shortcut.IsEmpty()) {
            dialog.m_arrAccelerators.Add(shortcut);
            dialog.m_nAcceleratorIndex = 1;
        }
    }
    if (dialog.DoModal() != IDOK) return 1;
    const int chosenIndex = dialog.m_nAcceleratorIndex;
    const CString chosen = chosenIndex >= 0 && chosenIndex < dialog.m_arrAccelerators.GetSize()
                               ? dialog.m_arrAccelerators[chosenIndex]
                               : CString(u"None");
    const CString oldChoice = shortcut.IsEmpty() ? CString(u"None") : shortcut;
    // "None" on both sides counts as equal, so confirming the dialog untouched does not rewrite
    // the item. An empty name is ignored too.
    if (dialog.m_sText.IsEmpty() || (dialog.m_sText == text && chosen == oldChoice)) return 1;
    CString newText = dialog.m_sText;
    // Puts the string back into the form it was split from, with the tab left out when there is no
    // shortcut.
    if (chosen != u"None") newText += CString(u"\t") + chosen;
    // An owner-drawn item is changed through its item info; ModifyMenu with MF_STRING would turn
    // it into an ordinary item.
    if (itemInfo) itemInfo->SetText(newText);
    else ::ModifyMenu(menu->m_hMenu, static_cast<UINT>(index), MF_BYPOSITION | MF_STRING, info.wID, newText);
    // A longer or shorter text changes the width the popup needs, so it is measured again before
    // the menu is registered.
    pPopup->UpdateMenuMetrics();
    RegisterMenuBarMenu();
    return 1;
}

LRESULT COXCustomizeCommandsPage::OnMenuCustomize(HWND hWndFrom, int nAction)
{
    COXBitmapMenuPopupWnd* popup = PopupOf(hWndFrom);
    // Notices from popups that this page did not open are answered with 0 and change nothing.
    if (!popup) return 0;
    const int level = m_mapPopups[popup];
    // Deeper popups belong to an item that may be about to change. A removed insert mark is
    // exempt, because its case has to see first whether the submenu is still open.
    if (nAction != OXBM_SELECTIONCHANGED && nAction != OXBM_INSERTMARKREMOVED) ClosePopups(level + 1);
    COXBitmapMenu* menu = popup->GetBitmapMenu();
    switch (nAction) {
    case OXBM_SELECTIONCHANGED: {
        ClosePopups(level + 1);
        const int item = menu ? menu->GetCustomizeSelection() : -1;
        HMENU sub = item >= 0 ? ::GetSubMenu(menu->m_hMenu, item) : nullptr;
        if (!sub) return 0;
        // Selecting a submenu that was open closes it.
        COXBitmapMenuPopupWnd* showing = PopupShowing(sub);
        const bool wasShowing = showing && showing != popup && ::IsWindow(showing->m_hWnd) &&
                                showing->IsWindowVisible();
        if (!wasShowing) ShowSubmenu(popup, item);
        return 0;
    }
    case OXBM_INSERTMARKREMOVED: {
        if (!menu) return 0;
        // The item is found from the mouse position, not the selection. This opens a submenu when
        // the pointer rests over it during a drag.
        CPoint point;
        ::GetCursorPos(&point);
        popup->ScreenToClient(&point);
        POINT pt{point.x, point.y};
        const int item = menu->HitTest(&pt);
        HMENU sub = item >= 0 ? ::GetSubMenu(menu->m_hMenu, item) : nullptr;
        if (!sub) return 0;
        COXBitmapMenuPopupWnd* showing = PopupShowing(sub);
        // The submenu under the pointer is open already; closing and reopening it would make it
        // flicker and take away the drop target.
        if (showing && ::IsWindow(showing->m_hWnd) && showing->IsWindowVisible()) return 0;
        ClosePopups(level + 1);
        ShowSubmenu(popup, item);
        return 0;
    }
    // These actions have changed the menu by the time the notice arrives, so it is registered in
    // its new form.
    case ID_OXCUSTTB_DELETE:
    case ID_OXCUSTTB_APPEARANCE:
    case OXBM_CMDDELETE:
    case OXBM_CMDSEPARATORBEFORE:
    case OXBM_CMDSEPARATORAFTER:
    case OXBM_CMDRECENTLYUSED: RegisterMenuBarMenu(); return 0;
    case OXBM_CMDAPPEARANCE: return MenuItemAppearance(popup);
    default: return 0;
    }
}

void COXCustomizeCommandsPage::OnModifyDropDown()
{
    COXCoolToolBar* bar = m_pCustomizedToolbar;
    // The toolbar may have been destroyed since it was selected, so its window is checked before
    // it is used.
    if (!bar || !::IsWindow(bar->m_hWnd)) return;
    const int index = bar->GetCustomizedButton();
    if (index < 0) return;
    CRect button;
    m_btnModify.GetWindowRect(&button);
    // Opens the toolbar's own context menu one pixel below the button, in screen coordinates.
    bar->BuildContextMenu(index, button.left, button.bottom + 1);
}

BOOL COXCustomizeCommandsPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (!hdr) return COXCustomizePage::OnNotify(wParam, lParam, pResult);
    if (hdr->code == OXCTBN_CUSTOMIZECMD) {
        // FromHandlePermanent returns the real object or null. A temporary wrapper would be a
        // plain CWnd, on which the cast to COXCoolToolBar could not succeed.
        CWnd* from = CWnd::FromHandlePermanent(hdr->hwndFrom);
        auto* bar = dynamic_cast<COXCoolToolBar*>(from);
        const auto* record = reinterpret_cast<const NMCTBCUSTOMIZE*>(lParam);
        *pResult = bar ? OnToolbarCustomize(bar, record->nCustomizeEventID, record->lParam) : 0;
        return TRUE;
    }
    if (hdr->code == OXBMN_CUSTOMIZECMD) {
        *pResult = OnMenuCustomize(hdr->hwndFrom, reinterpret_cast<const NMBMCUSTOMIZE*>(lParam)->nCustomizeEventID);
        return TRUE;
    }
    // The notice counts as handled even before the page is set up, but the menu is opened only
    // afterwards.
    if (hdr->idFrom == IDC_MODIFY && hdr->code == BBN_DROPDOWN) {
        if (m_bInitialized) OnModifyDropDown();
        *pResult = 0;
        return TRUE;
    }
    // Other notices of the tree, and those sent before SetupControls has finished, go on to the
    // base class.
    if (hdr->idFrom == IDC_COMMANDS && m_bInitialized) {
        if (hdr->code == TVN_SELCHANGED) {
            OnSelchangedTree();
            *pResult = 0;
            return TRUE;
        }
        if (hdr->code == TVN_BEGINDRAG) {
            OnBeginDragTree(reinterpret_cast<const NMTREEVIEW*>(lParam)->itemNew.hItem);
            *pResult = 0;
            return TRUE;
        }
    }
    return COXCustomizePage::OnNotify(wParam, lParam, pResult);
}

LRESULT COXCustomizeCommandsPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = COXCustomizePage::WindowProc(message, wParam, lParam);
    // The base class handles the new size first; the preview is then centred in the group box as
    // it stands after that.
    if (message == WM_SIZE) PositionPreview();
    return result;
}
