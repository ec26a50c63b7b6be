/*
 * Lets the user edit which keys start which commands, one accelerator table at a time.
 * InitializeShortkeys gathers command ids and pictures and attaches the organizer; it has to run
 * before SetupControls, which fills the tree and the table list from what it gathered. Selecting a
 * command or a table rebuilds the keys list, and the buttons then change the organizer's tables
 * for that pair. Those edits wait in the organizer until ApplyChanges puts them into effect, while
 * OnCloseManager saves them or goes back to the stored ones. Handlers share the members filled by
 * UpdateData, so a changed text has to be written to its control before anything reads the
 * controls back.
 */
#include "framework/customize/COXCustomizeShortkeysPage.h"

#include "framework/customize/CustomizeCommands.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/CMultiDocTemplate.h"
#include "platform/mfc/CToolBar.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/commctrl_common.h"
#include "platform/win/commctrl/hotkey.h"
#include "platform/win/commctrl/toolbar.h"
#include "platform/win/dialogs/dialogs.h"

IMPLEMENT_DYNCREATE(COXCustomizeShortkeysPage, COXCustomizePage)

BEGIN_MESSAGE_MAP(COXCustomizeShortkeysPage, COXCustomizePage)
    ON_BN_CLICKED(COXCustomizeShortkeysPage::IDC_ASSIGN, OnAssign)
    ON_BN_CLICKED(COXCustomizeShortkeysPage::IDC_REMOVE, OnRemove)
    ON_BN_CLICKED(COXCustomizeShortkeysPage::IDC_REMOVE_ALL, OnRemoveAll)
    ON_BN_CLICKED(COXCustomizeShortkeysPage::IDC_RESET_ALL, OnResetAll)
    ON_CBN_SELCHANGE(COXCustomizeShortkeysPage::IDC_TABLE, OnSelchangeTable)
    ON_LBN_SELCHANGE(COXCustomizeShortkeysPage::IDC_KEYS, OnSelchangeKeys)
END_MESSAGE_MAP()

namespace {

// Loaded once to collect command ids and once to build the tree. Both have to read the same menu,
// or tree items would find no picture under their id.
constexpr UINT kDefaultMenu = 128;

// The templates whose tables the combo box lists, in table order.
CDocTemplate* OwnerOfTable(const COXShortkeysOrganizer& organizer, int index)
{
    // An index out of range gives null, but so does the table that has no document template. A
    // caller that must tell the two apart checks the range first, as GetSelectedOwner does.
    const auto& tables = organizer.GetTables();
    return index >= 0 && index < static_cast<int>(tables.size()) ? tables[static_cast<size_t>(index)].m_docTemplate
                                                                  : nullptr;
}

} // namespace

LPCDLGTEMPLATE COXCustomizeShortkeysPage::GetTemplate()
{
    using P = COXCustomizeShortkeysPage;
    constexpr DWORD kVis = WS_VISIBLE;
    constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;
    // The static local makes the registration run on the first call only; later calls return the
    // same table.
    static const LPCDLGTEMPLATE dialog = RegisterPageTemplate(IDD, {
        {u"Static", u"Commands", P::IDC_SEP_COMMANDS, 4, 2, 128, 8, kVis | SS_LEFT},
        {WC_TREEVIEW, u"", P::IDC_COMMANDS, 4, 12, 128, 148,
         kTab | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS},
        {u"Static", u"Description", P::IDC_SEP_DESCRIPTION, 4, 164, 257, 8, kVis | SS_LEFT},
        {u"Static", u"", P::IDC_DESCRIPTION, 4, 174, 257, 30, kVis | SS_LEFT},
        {u"Static", u"Shortkeys", P::IDC_SEP_SHORTKEYS, 138, 2, 123, 8, kVis | SS_LEFT},
        {u"Static", u"for", P::IDC_FOR, 138, 15, 14, 8, kVis | SS_LEFT},
        {u"ComboBox", u"", P::IDC_TABLE, 154, 13, 107, 80, kTab | CBS_DROPDOWNLIST | WS_VSCROLL},
        {u"Static", u"Current keys", P::IDC_CURRENT_KEYS, 138, 30, 70, 8, kVis | SS_LEFT},
        {u"ListBox", u"", P::IDC_KEYS, 138, 40, 70, 62,
         kTab | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS |
             LBS_NOINTEGRALHEIGHT},
        {u"Button", u"Assign", P::IDC_ASSIGN, 212, 40, 49, 14, kTab},
        {u"Button", u"Remove", P::IDC_REMOVE, 212, 56, 49, 14, kTab},
        {u"Button", u"Remove All", P::IDC_REMOVE_ALL, 212, 72, 49, 14, kTab},
        {u"Button", u"Reset All", P::IDC_RESET_ALL, 212, 88, 49, 14, kTab},
        {u"Static", u"Press new shortcut key", P::IDC_PRESS_NEW, 138, 108, 123, 8, kVis | SS_LEFT},
        {HOTKEY_CLASS, u"", P::IDC_HOTKEY, 138, 118, 123, 12, kTab | WS_BORDER},
        {u"Static", u"Conflict", P::IDC_SEP_CONFLICT, 138, 136, 123, 8, kVis | SS_LEFT},
        {u"Static", u"", P::IDC_CONFLICT, 138, 146, 123, 16, kVis | SS_LEFT},
    });
    return dialog;
}

COXCustomizeShortkeysPage::COXCustomizeShortkeysPage()
{
    // The table has to be registered before a window can be made from the id in m_nDialogID. The
    // hot key and tree view classes it names must be registered too, since a control of an unknown
    // class cannot be created.
    GetTemplate();
    m_nDialogID = IDD;
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_HOTKEY_CLASS | ICC_TREEVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
}

COXCustomizeShortkeysPage::~COXCustomizeShortkeysPage()
{
    // The window goes while this class's control members still exist. Left to a base destructor,
    // it would be destroyed after they are gone.
    if (::IsWindow(m_hWnd)) DestroyWindow();
}

void COXCustomizeShortkeysPage::DoDataExchange(CDataExchange* pDX)
{
    COXCustomizePage::DoDataExchange(pDX);
    // The controls are bound before the values below are exchanged. Until the first exchange the
    // members have no window, which is why SetupControls starts with one.
    DDX_Control(pDX, IDC_DESCRIPTION, m_description);
    DDX_Control(pDX, IDC_HOTKEY, m_hotKey);
    DDX_Control(pDX, IDC_TABLE, m_comboTable);
    DDX_Control(pDX, IDC_COMMANDS, m_treeCommands);
    DDX_Control(pDX, IDC_SEP_SHORTKEYS, m_sepShortkeys);
    DDX_Control(pDX, IDC_SEP_DESCRIPTION, m_sepDescription);
    DDX_Control(pDX, IDC_SEP_CONFLICT, m_sepConflict);
    DDX_Control(pDX, IDC_SEP_COMMANDS, m_sepCommands);
    DDX_Control(pDX, IDC_KEYS, m_listKeys);
    // Both texts also travel from control to member. A new text that has not been written out with
    // UpdateData(FALSE) is therefore lost at the next UpdateData(TRUE).
    DDX_Text(pDX, IDC_CONFLICT, m_sConflict);
    DDX_Text(pDX, IDC_DESCRIPTION, m_sDescription);
    // Both indexes become -1 when nothing is selected, so users of them check for a negative
    // value.
    DDX_CBIndex(pDX, IDC_TABLE, m_nTableIndex);
    DDX_LBIndex(pDX, IDC_KEYS, m_nKeyIndex);
}

bool COXCustomizeShortkeysPage::IsSkippedCommand(UINT id) const { return customize::IsSkippedCommand(id); }

// Walks the menu and its submenus and enters each command id with -1, meaning no picture yet. An
// id already in the map keeps its value, so a picture found earlier survives another pass.
void COXCustomizeShortkeysPage::AddMenuCommands(HMENU hMenu)
{
    if (!hMenu) return;
    const int count = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < count; ++i) {
        // Submenus are dealt with first because GetMenuItemID has no command id to give for them.
        if (HMENU sub = ::GetSubMenu(hMenu, i)) {
            AddMenuCommands(sub);
            continue;
        }
        const UINT id = ::GetMenuItemID(hMenu, i);
        if (!IsSkippedCommand(id) && !m_mapCommands.count(id)) m_mapCommands[id] = -1;
    }
}

// Works in a fixed order: command ids from the menus and the frame's toolbars, then pictures, then
// the organizer, then the stored tables. A toolbar of the main window without an image list ends
// it with FALSE before the organizer is attached.
BOOL COXCustomizeShortkeysPage::InitializeShortkeys(CFrameWnd* pFrameWnd, LPCTSTR lpszProfileName)
{
    if (customize::MainIsMdiFrame())
        for (CMultiDocTemplate* t : customize::MultiDocTemplates())
            if (t->m_hMenuShared) AddMenuCommands(t->m_hMenuShared);
    // This menu is loaded here and so destroyed here. The shared menus above belong to their
    // document templates and are only read.
    if (HMENU menu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(kDefaultMenu))) {
        AddMenuCommands(menu);
        ::DestroyMenu(menu);
    }
    if (pFrameWnd)
        for (CToolBar* bar : customize::ToolbarsOf(pFrameWnd))
            for (int i = 0; i < bar->GetCount(); ++i) {
                UINT id = 0, style = 0;
                int image = -1;
                bar->GetButtonInfo(i, id, style, image);
                if (!(style & TBBS_SEPARATOR) && !m_mapCommands.count(id)) m_mapCommands[id] = -1;
            }
    // Created only once, so that calling this again does not try to create a second list in the
    // same object.
    if (!m_ilImages.GetSafeHandle()) m_ilImages.Create(16, 16, ILC_MASK | ILC_COLOR24, 0, 4);
    // A command takes its picture from the first toolbar that shows it.
    if (auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        for (CToolBar* bar : customize::ToolbarsOf(main)) {
            auto images = reinterpret_cast<HIMAGELIST>(bar->SendMessage(TB_GETIMAGELIST));
            if (!images) return FALSE;
            // Taken before the toolbar's images are appended, it is the place where they begin.
            // With 12 images already in the list, a button showing image 3 of its own toolbar gets
            // 12 + 3 = 15.
            const int base = m_ilImages.GetImageCount();
            customize::AppendImages(m_ilImages, images);
            for (int i = 0; i < bar->GetCount(); ++i) {
                UINT id = 0, style = 0;
                int image = -1;
                bar->GetButtonInfo(i, id, style, image);
                if ((style & TBBS_SEPARATOR) || image < 0) continue;
                auto it = m_mapCommands.find(id);
                // An index of 0 or more is kept, which makes the first toolbar win. A command that
                // is not in the map yet is added with its picture.
                if (it == m_mapCommands.end() || it->second < 0) m_mapCommands[id] = base + image;
            }
        }
    // The group and the plain command pictures close the list.
    // (A picture that cannot be loaded leaves its items without one; they
    // never borrow a toolbar's last image.)
    for (auto [id, index] : {std::pair{341u, &m_nGroupImage}, std::pair{343u, &m_nCommandImage}}) {
        HICON icon = static_cast<HICON>(::LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(id), IMAGE_ICON, 16, 16, 0));
        *index = icon ? m_ilImages.Add(icon) : I_IMAGENONE;
        // Add reports failure with -1, which a tree view takes as I_IMAGECALLBACK, a request to
        // ask the parent for the picture. I_IMAGENONE avoids that.
        if (*index < 0) *index = I_IMAGENONE;
        // The image list keeps its own copy of the picture, so the icon can go at once.
        if (icon) ::DestroyIcon(icon);
    }
    // Attached before LoadState, so that the stored tables are loaded into an organizer that
    // already knows its frame.
    m_shortkeysOrganizer.Attach(pFrameWnd, TRUE);
    // Without a profile name m_sProfileName stays as it was. While it is empty, Reset All is
    // disabled and a cancelled dialog restores nothing.
    if (lpszProfileName && *lpszProfileName) {
        m_sProfileName = lpszProfileName;
        m_shortkeysOrganizer.LoadState(m_sProfileName);
    }
    return TRUE;
}

// Puts the organizer's edited tables into effect without storing them; storing is left to
// OnCloseManager. A failed data exchange returns FALSE and leaves the tables in effect untouched.
BOOL COXCustomizeShortkeysPage::ApplyChanges()
{
    if (!UpdateData(TRUE)) return FALSE;
    m_shortkeysOrganizer.ApplyTables();
    return TRUE;
}

BOOL COXCustomizeShortkeysPage::OnCloseManager(BOOL bIsOk)
{
    // The tables are applied before they are saved, and a failed apply returns FALSE with nothing
    // saved. On cancel, the edits are replaced by the stored tables.
    if (bIsOk) {
        if (!ApplyChanges()) return FALSE;
        m_shortkeysOrganizer.SaveState(m_sProfileName);
    } else if (!m_sProfileName.IsEmpty()) {
        RestoreSavedTables();
    }
    return TRUE;
}

void COXCustomizeShortkeysPage::RestoreSavedTables()
{
    // The edits go first: loading an empty or missing value keeps the tables
    // it finds and applies them, which must not put unsaved edits into effect.
    m_shortkeysOrganizer.BuildTables();
    m_shortkeysOrganizer.LoadState(m_sProfileName);
}

// Fills the page from the organizer and can be run again: the tree, the combo box and the layout
// constraints are each emptied before they are filled.
void COXCustomizeShortkeysPage::SetupControls()
{
    // This first exchange binds the control members to their windows. The separators, the tree and
    // the combo box used below need that.
    UpdateData(FALSE);
    if (m_LayoutManager.GetContainer()) m_LayoutManager.Detach();
    m_LayoutManager.RemoveAllChildren();
    m_LayoutManager.Attach(this);

    for (COXSeparator* sep : {&m_sepShortkeys, &m_sepDescription, &m_sepConflict, &m_sepCommands})
        sep->SetTextColor(::GetSysColor(COLOR_WINDOW));

    PopulateCommandTree();

    m_comboTable.ResetContent();
    m_bDisabled = FALSE;
    // With no table to edit, each child window is disabled. m_bDisabled then makes UpdateControls
    // return early, so that it does not enable some of them again.
    if (m_shortkeysOrganizer.GetTables().empty()) {
        for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            ::EnableWindow(child, FALSE);
        m_bDisabled = TRUE;
    } else {
        // Names are added in table order and the combo box has no sort style, so its index is also
        // the index into GetTables. Sorting the box would make edits go to the wrong table.
        for (const OXACCELTABLE& table : m_shortkeysOrganizer.GetTables()) {
            CString name(u"Main");
            if (table.m_docTemplate) table.m_docTemplate->GetDocString(name, CDocTemplate::docName);
            m_comboTable.AddString(name);
        }
    }
    m_nTableIndex = 0;

    using L = COXLayoutManager;
    m_LayoutManager.SetConstraint(IDC_COMMANDS, L::OX_LMS_ANY);
    m_LayoutManager.SetConstraint(IDC_SEP_COMMANDS, L::OX_LMS_LEFT | L::OX_LMS_RIGHT);
    m_LayoutManager.SetConstraint(IDC_SEP_DESCRIPTION, L::OX_LMS_BOTTOM | L::OX_LMS_LEFT | L::OX_LMS_RIGHT);
    m_LayoutManager.SetConstraint(IDC_DESCRIPTION, L::OX_LMS_BOTTOM | L::OX_LMS_LEFT | L::OX_LMS_RIGHT);
    for (UINT id : {UINT(IDC_SEP_SHORTKEYS), UINT(IDC_FOR), UINT(IDC_TABLE), UINT(IDC_CURRENT_KEYS),
                    UINT(IDC_ASSIGN), UINT(IDC_REMOVE), UINT(IDC_REMOVE_ALL), UINT(IDC_RESET_ALL)})
        m_LayoutManager.SetConstraint(id, L::OX_LMS_RIGHT);
    // In the right column this is the one control tied to both top and bottom, so it takes up a
    // change in height. The controls above it keep their place and those below follow the bottom
    // edge.
    m_LayoutManager.SetConstraint(IDC_KEYS, L::OX_LMS_TOP | L::OX_LMS_BOTTOM | L::OX_LMS_RIGHT);
    for (UINT id : {UINT(IDC_PRESS_NEW), UINT(IDC_HOTKEY), UINT(IDC_SEP_CONFLICT), UINT(IDC_CONFLICT)})
        m_LayoutManager.SetConstraint(id, L::OX_LMS_BOTTOM | L::OX_LMS_RIGHT);

    // Selects the first table in the filled combo box. It has to come before PopulateKeysList,
    // which reads the controls back and would otherwise overwrite m_nTableIndex with -1.
    UpdateData(FALSE);
    PopulateKeysList();
    UpdateControls();
    m_bInitialized = TRUE;
}

// The default menu comes first and the menus of the document types are merged into it, so groups
// they have in common stand where the default menu puts them.
void COXCustomizeShortkeysPage::PopulateCommandTree()
{
    m_treeCommands.DeleteAllItems();
    m_treeCommands.SetImageList(&m_ilImages, TVSIL_NORMAL);
    if (HMENU menu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(kDefaultMenu))) {
        AddMenuToTree(menu, TVI_ROOT);
        ::DestroyMenu(menu);
    }
    if (customize::MainIsMdiFrame())
        for (CMultiDocTemplate* t : customize::MultiDocTemplates())
            if (t->m_hMenuShared) AddMenuToTree(t->m_hMenuShared, TVI_ROOT);
}

// Looks through the direct children only and ignores case. AddMenuToTree relies on it to merge
// menus.
HTREEITEM COXCustomizeShortkeysPage::FindChildItem(HTREEITEM hParent, LPCTSTR lpszText) const
{
    for (HTREEITEM item = m_treeCommands.GetChildItem(hParent); item; item = m_treeCommands.GetNextSiblingItem(item))
        if (m_treeCommands.GetItemText(item).CompareNoCase(lpszText) == 0) return item;
    return nullptr;
}

void COXCustomizeShortkeysPage::AddMenuToTree(HMENU hMenu, HTREEITEM hParent)
{
    if (!hMenu) return;
    const int count = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < count; ++i) {
        HMENU sub = ::GetSubMenu(hMenu, i);
        // Groups carry no command id, so the skip test below applies to plain items only.
        const UINT id = sub ? UINT(-1) : ::GetMenuItemID(hMenu, i);
        if (!sub && IsSkippedCommand(id)) continue;
        TCHAR buffer[256] = {};
        ::GetMenuString(hMenu, static_cast<UINT>(i), buffer, 255, MF_BYPOSITION);
        const CString text = customize::MenuTreeText(buffer);

        // An item with the same text under the same parent is reused. "File" from two menus
        // becomes one group holding the items of both, and a command text met twice keeps the id
        // of the first.
        HTREEITEM item = FindChildItem(hParent, text);
        if (!item) {
            int image = m_nCommandImage;
            if (sub) {
                image = m_nGroupImage;
            } else if (auto it = m_mapCommands.find(id); it != m_mapCommands.end() && it->second >= 0) {
                image = it->second;
            }
            item = m_treeCommands.InsertItem(text, image, image, hParent, TVI_LAST);
            if (!item) continue;
            // The item data tells groups from commands: -1 marks a group, another value is the
            // command id. GetSelectedCommand and OnSelchangedCommandTree depend on this.
            m_treeCommands.SetItemData(item, sub ? DWORD_PTR(-1) : DWORD_PTR(id));
        }
        if (sub) {
            m_treeCommands.SetItemState(item, TVIS_BOLD, TVIS_BOLD);
            AddMenuToTree(sub, item);
        }
    }
}

// TRUE with a null owner is a valid answer, meaning the table shown as "Main". Callers have to
// test the return value and not the pointer.
BOOL COXCustomizeShortkeysPage::GetSelectedOwner(CDocTemplate*& pOwner) const
{
    const auto& tables = m_shortkeysOrganizer.GetTables();
    if (m_nTableIndex < 0 || m_nTableIndex >= static_cast<int>(tables.size())) return FALSE;
    pOwner = OwnerOfTable(m_shortkeysOrganizer, m_nTableIndex);
    return TRUE;
}

WORD COXCustomizeShortkeysPage::GetSelectedCommand() const
{
    // The tree may not have a window yet; that counts as no selection.
    HTREEITEM item = m_treeCommands.GetSafeHwnd() ? m_treeCommands.GetSelectedItem() : nullptr;
    if (!item) return 0;
    const DWORD_PTR data = m_treeCommands.GetItemData(item);
    // The id is cut to 16 bits, the size of the command field in an ACCEL.
    return data == DWORD_PTR(-1) ? WORD(0) : static_cast<WORD>(data);
}

// Turns the hot key control's content into an accelerator. The modifier bits are mapped one by one
// because the two sets differ: HOTKEYF_SHIFT is 1, the value of FVIRTKEY. Ctrl+S arrives as key
// 0x53 with modifier 2 and becomes fVirt 1 | 8 = 9 with key 0x53. An empty control gives key 0,
// which OnAssign rejects.
ACCEL COXCustomizeShortkeysPage::HotKeyAccel() const
{
    WORD vk = 0;
    WORD modifiers = 0;
    m_hotKey.GetHotKey(vk, modifiers);
    ACCEL accel{FVIRTKEY, vk, 0};
    if (modifiers & HOTKEYF_SHIFT) accel.fVirt |= FSHIFT;
    if (modifiers & HOTKEYF_CONTROL) accel.fVirt |= FCONTROL;
    if (modifiers & HOTKEYF_ALT) accel.fVirt |= FALT;
    return accel;
}

// Rebuilds the list for the selected command and table. With no table, no command or a group
// selected, the list and m_arrShownKeys both stay empty.
void COXCustomizeShortkeysPage::PopulateKeysList()
{
    // Brings m_nTableIndex up to date with the combo box, so a handler for a new table need not do
    // it.
    UpdateData(TRUE);
    m_listKeys.ResetContent();
    m_arrShownKeys.clear();
    CDocTemplate* owner = nullptr;
    if (!GetSelectedOwner(owner)) return;
    const WORD command = GetSelectedCommand();
    if (!command) return;

    auto add = [this](const ACCEL& accel, COLORREF text) {
        const int index = m_listKeys.AddString(
            m_shortkeysOrganizer.GetAccelKeyText(accel),
            COXListBoxEx::OXLBI_TEXTCOLOR | COXListBoxEx::OXLBI_BKCOLOR | COXListBoxEx::OXLBI_SELTEXTCOLOR |
                COXListBoxEx::OXLBI_SELBKCOLOR,
            nullptr, text, ::GetSysColor(COLOR_WINDOW), nullptr, -1, 0, ::GetSysColor(COLOR_HIGHLIGHTTEXT),
            ::GetSysColor(COLOR_HIGHLIGHT));
        if (index < 0) return;
        if (static_cast<size_t>(index) >= m_arrShownKeys.size()) m_arrShownKeys.resize(static_cast<size_t>(index) + 1);
        // Stored at the row's own index, so row i of the list and entry i of the array are the
        // same key. This holds because the list is unsorted and new rows do not move older ones.
        m_arrShownKeys[static_cast<size_t>(index)] = accel;
        return;
    };
    // For a document type the frame's keys for the command come first, in grey and marked -1,
    // which keeps them from being removed here. With one frame key and one key of its own, row 0
    // is grey with data -1 and row 1 is normal with data 0.
    if (owner) {
        CAccelArray frameKeys;
        m_shortkeysOrganizer.GetCommandAccelerators(frameKeys, nullptr, command);
        for (INT_PTR i = 0; i < frameKeys.GetSize(); ++i) {
            add(frameKeys[i], RGB(128, 128, 128));
            m_listKeys.SetItemData(m_listKeys.GetCount() - 1, DWORD_PTR(-1));
        }
    }
    CAccelArray keys;
    m_shortkeysOrganizer.GetCommandAccelerators(keys, owner, command);
    for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
        add(keys[i], ::GetSysColor(COLOR_WINDOWTEXT));
        m_listKeys.SetItemData(m_listKeys.GetCount() - 1, 0);
    }
}

// Derives the enabled state from the current selection, so it has to run after the keys list was
// rebuilt: Remove and Remove All depend on its rows.
void COXCustomizeShortkeysPage::UpdateControls()
{
    if (m_bDisabled || !UpdateData(TRUE)) return;
    const WORD command = GetSelectedCommand();
    auto enable = [this](int id, BOOL on) {
        if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on);
    };
    enable(IDC_HOTKEY, command != 0);
    enable(IDC_REMOVE_ALL, command != 0 && m_listKeys.GetCount() > 0);
    enable(IDC_RESET_ALL, !m_sProfileName.IsEmpty());
    // The low byte is the virtual key and the high byte the modifiers. Ctrl+S is 0x0253 and gives
    // 0x53, while Ctrl alone is 0x0200 and gives 0, leaving Assign disabled.
    enable(IDC_ASSIGN, LOBYTE(LOWORD(m_hotKey.GetHotKey())) != 0);
    // The index is tested first, since -1 is no row to ask for data. Data 0 marks a key of the
    // selected table itself.
    enable(IDC_REMOVE, m_nKeyIndex >= 0 && m_listKeys.GetItemData(m_nKeyIndex) == 0);
}

void COXCustomizeShortkeysPage::OnAssign()
{
    if (!UpdateData(TRUE)) return;
    CDocTemplate* owner = nullptr;
    const WORD command = GetSelectedCommand();
    const ACCEL accel = HotKeyAccel();
    // Nothing is assigned unless a table, a command and a real key are all present. A null owner
    // is passed on for the "Main" table.
    if (GetSelectedOwner(owner) && command && accel.key)
        m_shortkeysOrganizer.AssignAccelerator(owner, accel.fVirt, accel.key, command, TRUE);
    m_hotKey.SetHotKey(0, 0);
    m_sConflict.Empty();
    // Writes out the emptied conflict text before PopulateKeysList reads the controls; otherwise
    // the old text would come back into m_sConflict.
    UpdateData(FALSE);
    PopulateKeysList();
    UpdateControls();
}

void COXCustomizeShortkeysPage::OnRemove()
{
    if (!UpdateData(TRUE)) return;
    CDocTemplate* owner = nullptr;
    const WORD command = GetSelectedCommand();
    // The row's own key, not its shown text read back.
    if (GetSelectedOwner(owner) && command && m_nKeyIndex >= 0 &&
        m_nKeyIndex < static_cast<int>(m_arrShownKeys.size()) && m_listKeys.GetItemData(m_nKeyIndex) == 0) {
        // The reference points into m_arrShownKeys, which PopulateKeysList clears. It must not be
        // used after that call.
        const ACCEL& accel = m_arrShownKeys[static_cast<size_t>(m_nKeyIndex)];
        m_shortkeysOrganizer.RemoveAccelerator(accel.fVirt, accel.key, command, owner);
    }
    PopulateKeysList();
    UpdateControls();
}

// Uses the table index left by the last exchange; a new table selection refreshes it through
// PopulateKeysList.
void COXCustomizeShortkeysPage::OnRemoveAll()
{
    CDocTemplate* owner = nullptr;
    const WORD command = GetSelectedCommand();
    if (GetSelectedOwner(owner) && command) m_shortkeysOrganizer.RemoveCommandAccelerators(command, owner);
    PopulateKeysList();
    UpdateControls();
}

// Goes back to the stored state for all tables, not just the selected command, and that state
// takes effect at once without waiting for ApplyChanges.
void COXCustomizeShortkeysPage::OnResetAll()
{
    if (!m_sProfileName.IsEmpty()) RestoreSavedTables();
    PopulateKeysList();
    UpdateControls();
}

void COXCustomizeShortkeysPage::OnSelchangeTable()
{
    PopulateKeysList();
    UpdateControls();
}

void COXCustomizeShortkeysPage::OnSelchangeKeys() { UpdateControls(); }

// A new selection makes the typed key and its conflict text out of date, so both are cleared
// before the keys list and buttons are rebuilt.
void COXCustomizeShortkeysPage::OnSelchangedCommandTree()
{
    HTREEITEM item = m_treeCommands.GetSelectedItem();
    m_sDescription.Empty();
    if (item) {
        const DWORD_PTR data = m_treeCommands.GetItemData(item);
        if (data == DWORD_PTR(-1)) {
            m_sDescription.Format(u"%s group", static_cast<LPCTSTR>(m_treeCommands.GetItemText(item)));
        } else if (AfxGetResourceHandle()) {
            CString prompt;
            prompt.LoadString(static_cast<UINT>(data));
            // The string of a command holds two parts split by a line feed. From "Opens a
            // file\nOpen" the description takes "Opens a file"; the conflict text in
            // OnHotKeyKeyDown takes "Open".
            const int lf = prompt.Find(u'\n');
            m_sDescription = lf >= 0 ? prompt.Left(lf) : prompt;
        }
    }
    m_hotKey.SetHotKey(0, 0);
    m_sConflict.Empty();
    UpdateData(FALSE);
    PopulateKeysList();
    UpdateControls();
}

void COXCustomizeShortkeysPage::OnHotKeyKeyDown()
{
    // Besides the buttons this refreshes m_nTableIndex from the combo box, which GetSelectedOwner
    // uses next. The conflict text is set after it, so the exchange cannot overwrite it.
    UpdateControls();
    CDocTemplate* owner = nullptr;
    const ACCEL accel = HotKeyAccel();
    const WORD bound = GetSelectedOwner(owner) ? m_shortkeysOrganizer.FindCommand(owner, accel.fVirt, accel.key) : 0;
    // A result of 0 means that the typed key is free or that no table is selected.
    if (!bound) {
        m_sConflict.Empty();
    } else if (AfxGetResourceHandle()) {
        CString text;
        text.LoadString(bound);
        const int lf = text.Find(u'\n');
        if (lf >= 0) text = text.Mid(lf + 1);
        m_sConflict.Format(u"Currently assigned to the command:\n<%s>", static_cast<LPCTSTR>(text));
    } else {
        m_sConflict.Format(u"Currently assigned to the command:\nwith ID=%d", int(bound));
    }
    UpdateData(FALSE);
}

// Handles the tree's selection change and the hot key control's key press here, as the message map
// has no entries for them. Other notifications go on to the base class.
BOOL COXCustomizeShortkeysPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->idFrom == IDC_COMMANDS && header->code == TVN_SELCHANGED) {
        OnSelchangedCommandTree();
        *pResult = 0;
        return TRUE;
    }
    if (header && header->idFrom == IDC_HOTKEY && header->code == NM_KEYDOWN) {
        OnHotKeyKeyDown();
        *pResult = 0;
        return TRUE;
    }
    return COXCustomizePage::OnNotify(wParam, lParam, pResult);
}

BOOL COXCustomizeShortkeysPage::PreTranslateMessage(MSG* pMsg)
{
    if (m_shortkeysOrganizer.IsAttached() && pMsg->message >= WM_KEYDOWN && pMsg->message <= WM_SYSDEADCHAR) {
        // Built in the same form as HotKeyAccel builds it, so that the organizer can compare the
        // two. A negative GetKeyState means the key is down.
        BYTE flags = FVIRTKEY;
        if (::GetKeyState(VK_SHIFT) < 0) flags |= FSHIFT;
        if (::GetKeyState(VK_CONTROL) < 0) flags |= FCONTROL;
        if (::GetKeyState(VK_MENU) < 0) flags |= FALT;
        CAccelArray found;
        const WORD key = static_cast<WORD>(pMsg->wParam);
        m_shortkeysOrganizer.FindKeyInAllTables(flags, key, found);
        // Keys found only in the removed tables count as well, so taking a key away on this page
        // does not change how it is passed on.
        if (found.GetSize() == 0) m_shortkeysOrganizer.FindKeyInRemovedTables(flags, key, found);
        // A bound key reaches the focused control as typed, untranslated.
        if (found.GetSize() > 0) return FALSE;
    }
    return COXCustomizePage::PreTranslateMessage(pMsg);
}
