/*
 * Lists the main frame's toolbars in a checkbox tree and lets the user show or hide them, create,
 * rename and delete custom ones, and change the shared look: flat style, tooltips, gripper and
 * border width. InitializeToolbars collects the frame's bars, reads the profile and recreates
 * saved custom bars; SetupControls then fills the tree from that list, with each item carrying its
 * toolbar's pointer. From there the handlers read the controls through UpdateData and change the
 * live toolbars at once. OnCloseManager does no applying, it writes the options and custom bars
 * back under the keys InitializeToolbars reads. One array lists the toolbars the page works on, a
 * second one owns the objects the page created itself.
 */
#include "framework/customize/COXCustomizeToolbarsPage.h"

#include "framework/menus/COXMenuBar.h"
#include "framework/toolbar/COXCoolToolBar.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CDockBar.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CMiniDockFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/commctrl_common.h"
#include "platform/win/commctrl/toolbar.h"
#include "platform/win/commctrl/updown.h"
#include "platform/win/dialogs/dialogs.h"

#include <algorithm>

// The map has no entries for the tree's label editing and selection notifications, because
// OnNotify takes those before the map is searched.
IMPLEMENT_DYNCREATE(COXCustomizeToolbarsPage, COXCustomizePage)

BEGIN_MESSAGE_MAP(COXCustomizeToolbarsPage, COXCustomizePage)
    ON_BN_CLICKED(COXCustomizeToolbarsPage::IDC_NEW_TOOLBAR, OnNewToolbar)
    ON_BN_CLICKED(COXCustomizeToolbarsPage::IDC_DELETE, OnDeleteToolbar)
    ON_BN_CLICKED(COXCustomizeToolbarsPage::IDC_RENAME, OnRenameToolbar)
    ON_BN_CLICKED(COXCustomizeToolbarsPage::IDC_COOL_LOOK, OnCoolLook)
    ON_BN_CLICKED(COXCustomizeToolbarsPage::IDC_SHOW_TOOLTIPS, OnShowTooltips)
    ON_BN_CLICKED(COXCustomizeToolbarsPage::IDC_SHOW_GRIPPER, OnShowGripper)
    ON_EN_CHANGE(COXCustomizeToolbarsPage::IDC_BORDER_SIZE, OnChangeBorderSize)
    ON_NOTIFY(OTN_OPTIONCHANGED, COXCustomizeToolbarsPage::IDC_TOOLBARS, OnOptionChanged)
END_MESSAGE_MAP()

namespace {

// WS_VISIBLE makes a new bar appear without a separate show call, and CBRS_SIZE_DYNAMIC lets the
// user reshape it while it floats.
constexpr DWORD kCustomToolbarStyle =
    WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;

// InitializeToolbars lists every CToolBar of the frame, so a menu bar can be among them; the look
// and tooltip steps use this test to leave it alone. Null counts as no menu bar.
bool IsMenuBar(const CToolBar* bar) { return bar && bar->IsKindOf(RUNTIME_CLASS(COXMenuBar)); }

// The runtime class is checked before the cast, so a plain CToolBar or null gives null and callers
// can use the result as their test.
COXCoolToolBar* AsCool(CToolBar* bar)
{
    return bar && bar->IsKindOf(RUNTIME_CLASS(COXCoolToolBar)) ? static_cast<COXCoolToolBar*>(bar) : nullptr;
}

void SetFlat(CToolBar* bar, BOOL flat)
{
    const DWORD style = static_cast<DWORD>(bar->SendMessage(TB_GETSTYLE));
    // Changes the flat bit alone: with TBSTYLE_FLAT being 0x0800, a style of 0x0900 becomes 0x0100
    // when switched off, and 0x0100 becomes 0x0900 when switched on. An unchanged style is not
    // sent again.
    const DWORD wanted = flat ? (style | TBSTYLE_FLAT) : (style & ~DWORD(TBSTYLE_FLAT));
    if (wanted != style) bar->SendMessage(TB_SETSTYLE, 0, static_cast<LPARAM>(wanted));
}

void SetTooltipStyle(CToolBar* bar, BOOL on)
{
    // Tooltips are a control bar style (CBRS_), not a style of the toolbar control, so this goes
    // through GetBarStyle and SetBarStyle instead of TB_SETSTYLE.
    const DWORD style = bar->GetBarStyle();
    bar->SetBarStyle(on ? (style | CBRS_TOOLTIPS) : (style & ~DWORD(CBRS_TOOLTIPS)));
}

// Sizes a new toolbar for 16x16 pictures on 24x22 buttons, then lets the
// control settle the button size it really needs.
void SizeNewToolbar(COXCoolToolBar* bar)
{
    bar->SetSizes(CSize(24, 22), CSize(16, 16));
    bar->SendMessage(TB_AUTOSIZE);
    // The reply packs the width into the low word and the height into the high word: 0x00160018
    // means 24 wide and 22 high.
    const DWORD size = static_cast<DWORD>(bar->SendMessage(TB_GETBUTTONSIZE));
    bar->SetSizes(CSize(LOWORD(size), HIWORD(size)), CSize(16, 16));
    bar->SendMessage(TB_AUTOSIZE);
}

// Profile integers as a switch: anything but 0 is on.
BOOL ReadSwitch(CWinApp* app, const CString& section, LPCTSTR entry, BOOL value)
{
    // The current value is passed as the default, so a missing entry leaves the switch as it was.
    return app->GetProfileInt(section, entry, value ? 1 : 0) != 0;
}

} // namespace

LPCDLGTEMPLATE COXCustomizeToolbarsPage::GetTemplate()
{
    using P = COXCustomizeToolbarsPage;
    constexpr DWORD kVis = WS_VISIBLE;
    constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;
    // Being a static local, the template is registered on the first call and later calls return
    // the same pointer. Each row gives class, text, id, x, y, width, height and style. The up-down
    // control must stay directly after the border size edit: UDS_AUTOBUDDY picks the previous
    // window in z-order as its buddy.
    static const LPCDLGTEMPLATE dialog = RegisterPageTemplate(IDD, {
        {u"Static", u"Toolbars", P::IDC_SEP_TOOLBARS, 0, 5, 140, 9, kVis | SS_LEFT},
        {WC_TREEVIEW, u"", P::IDC_TOOLBARS, 0, 17, 140, 188,
         kTab | WS_BORDER | TVS_SHOWSELALWAYS | TVS_EDITLABELS},
        {u"Static", u"Operations", P::IDC_SEP_OPERATIONS, 155, 5, 80, 9, kVis | SS_LEFT},
        {u"Button", u"New Toolbar", P::IDC_NEW_TOOLBAR, 155, 18, 68, 14, kTab | BS_PUSHBUTTON},
        {u"Button", u"Delete", P::IDC_DELETE, 155, 36, 68, 14, kTab | BS_PUSHBUTTON},
        {u"Button", u"Rename", P::IDC_RENAME, 155, 54, 68, 14, kTab | BS_PUSHBUTTON},
        {u"Button", u"Reset", P::IDC_RESET, 155, 72, 68, 14, kTab | BS_PUSHBUTTON},
        {u"Button", u"Reset All", P::IDC_RESET_ALL, 155, 90, 68, 14, kTab | BS_PUSHBUTTON},
        {u"Static", u"Options", P::IDC_SEP_OPTIONS, 155, 124, 80, 9, kVis | SS_LEFT},
        {u"Button", u"Show Tooltips", P::IDC_SHOW_TOOLTIPS, 155, 137, 61, 10, kTab | BS_AUTOCHECKBOX},
        {u"Button", u"Cool look", P::IDC_COOL_LOOK, 155, 150, 45, 10, kTab | BS_AUTOCHECKBOX},
        {u"Button", u"Show Gripper", P::IDC_SHOW_GRIPPER, 155, 163, 59, 10, kTab | BS_AUTOCHECKBOX},
        {u"Static", u"Border size", P::IDC_BORDER_LABEL, 155, 178, 36, 8, kVis | SS_LEFT},
        {u"Edit", u"", P::IDC_BORDER_SIZE, 194, 176, 29, 12, kTab | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER},
        {UPDOWN_CLASS, u"", P::IDC_BORDER_SPIN, 223, 176, 9, 12,
         kVis | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS},
    }, 236, 207);
    return dialog;
}

COXCustomizeToolbarsPage::COXCustomizeToolbarsPage()
{
    // Registers the template for IDD before the page's window can be created from that id.
    GetTemplate();
    m_nDialogID = IDD;
    // The dialog contains a tree view and an up-down control; creating it fails if their window
    // classes are not registered yet.
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_TREEVIEW_CLASSES | ICC_UPDOWN_CLASS};
    ::InitCommonControlsEx(&icc);
}

COXCustomizeToolbarsPage::~COXCustomizeToolbarsPage()
{
    // The page's window goes first, while the member controls attached to its children still
    // exist.
    if (::IsWindow(m_hWnd)) DestroyWindow();
    // Frees the toolbars created by this page, including those the user deleted, whose window is
    // gone but whose object was kept. Bars that belong to the program are in m_arrToolbars alone
    // and are not deleted here.
    for (COXCoolToolBar* bar : m_arrCreatedToolbars) {
        if (::IsWindow(bar->m_hWnd)) bar->DestroyWindow();
        delete bar;
    }
}

// Gives null when there is no main window or it is no CFrameWnd, so callers have to test the
// result.
CFrameWnd* COXCustomizeToolbarsPage::Frame() const { return dynamic_cast<CFrameWnd*>(AfxGetMainWnd()); }

// Index 0 gives "0~!@#$CustomMadeToolbar", to which the callers add "_ID" or "_Title". Loading and
// saving share this format, so changing it makes the page lose sight of toolbars already stored.
CString COXCustomizeToolbarsPage::GetCustomToolbarKey(int nIndex) const
{
    CString key;
    key.Format(u"%d~!@#$CustomMadeToolbar", nIndex);
    return key;
}

void COXCustomizeToolbarsPage::DoDataExchange(CDataExchange* pDX)
{
    COXCustomizePage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TOOLBARS, m_tree);
    DDX_Control(pDX, IDC_BORDER_SPIN, m_spin);
    DDX_Control(pDX, IDC_SEP_TOOLBARS, m_sepToolbars);
    DDX_Control(pDX, IDC_SEP_OPTIONS, m_sepOptions);
    DDX_Control(pDX, IDC_SEP_OPERATIONS, m_sepOperations);
    DDX_Check(pDX, IDC_COOL_LOOK, m_bCoolLook);
    DDX_Check(pDX, IDC_SHOW_TOOLTIPS, m_bShowTooltips);
    DDX_Check(pDX, IDC_SHOW_GRIPPER, m_bShowGripper);
    DDX_Text(pDX, IDC_BORDER_SIZE, m_nBorderSize);
    // The range check has to follow the DDX_Text of the same field, since a failed check puts the
    // focus on the control exchanged last. A value out of range makes UpdateData return FALSE, and
    // the handlers then stop before touching a toolbar.
    DDV_MinMaxInt(pDX, m_nBorderSize, 0, kMaxBorderSize);
}

// Compares addresses without following the pointer, so it can be asked about null or a pointer
// that may no longer be listed; both give -1.
int COXCustomizeToolbarsPage::IndexOf(const CToolBar* pToolbar) const
{
    for (size_t i = 0; i < m_arrToolbars.size(); ++i)
        if (m_arrToolbars[i].m_pToolbar == pToolbar) return static_cast<int>(i);
    return -1;
}

// A null or unlisted toolbar is not custom, which lets UpdateButtons pass on an empty selection
// directly.
BOOL COXCustomizeToolbarsPage::IsCustom(const CToolBar* pToolbar) const
{
    const int index = IndexOf(pToolbar);
    return index >= 0 && m_arrToolbars[static_cast<size_t>(index)].m_bCustom;
}

HTREEITEM COXCustomizeToolbarsPage::FindToolbarItem(const CToolBar* pToolbar) const
{
    if (!pToolbar || !::IsWindow(m_tree.m_hWnd)) return nullptr;
    // Walking the root's siblings is enough, as toolbar items are inserted directly under
    // TVI_ROOT. The match is made on the stored pointer, not on the title or id.
    for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item))
        if (reinterpret_cast<const CToolBar*>(m_tree.GetItemData(item)) == pToolbar) return item;
    return nullptr;
}

void COXCustomizeToolbarsPage::SetBorderWidths(CToolBar* pToolbar)
{
    pToolbar->SetBorders(m_nBorderSize, m_nBorderSize, m_nBorderSize, m_nBorderSize);
}

// Puts the page's current options on one toolbar, whose window must exist. Cool bars also take the
// flat style and the gripper and redraw themselves; bFrameChange matters to them alone. Callers
// keep menu bars out.
void COXCustomizeToolbarsPage::ApplyOptions(CToolBar* pToolbar, BOOL bFrameChange)
{
    SetTooltipStyle(pToolbar, m_bShowTooltips);
    SetBorderWidths(pToolbar);
    if (COXCoolToolBar* cool = AsCool(pToolbar)) {
        SetFlat(cool, m_bCoolLook);
        cool->SetGripper(m_bShowGripper);
        cool->RedrawToolBar(TRUE, bFrameChange);
        return;
    }
    // Nothing moves here: SWP_FRAMECHANGED makes Windows recalculate the non-client area, without
    // which the new borders would not take effect. The parent frame then lays out its bars again
    // because the toolbar's size may have changed.
    pToolbar->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    pToolbar->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    if (CFrameWnd* parent = pToolbar->GetParentFrame()) parent->RecalcLayout();
}

// The order matters: the arguments come first, stored profile values override them, saved custom
// bars are created, and the options are applied last so that they reach the new bars too.
BOOL COXCustomizeToolbarsPage::InitializeToolbars(BOOL bCoolLook, BOOL bShowGripper, BOOL bShowTooltips,
                                                  int nBorderSize, LPCTSTR lpszProfileName)
{
    CFrameWnd* frame = Frame();
    m_bCoolLook = bCoolLook;
    m_bShowGripper = bShowGripper;
    m_bShowTooltips = bShowTooltips;
    // The argument is forced into the range DoDataExchange accepts: -3 becomes 0.
    m_nBorderSize = std::clamp(nBorderSize, 0, int(kMaxBorderSize));
    if (frame)
        for (POSITION pos = frame->m_listControlBars.GetHeadPosition(); pos;) {
            auto* bar = static_cast<CControlBar*>(frame->m_listControlBars.GetNext(pos));
            // The IndexOf test keeps a toolbar from being listed twice when this method runs
            // again.
            if (bar && bar->IsKindOf(RUNTIME_CLASS(CToolBar)) && IndexOf(static_cast<CToolBar*>(bar)) < 0)
                m_arrToolbars.push_back({static_cast<CToolBar*>(bar), FALSE});
        }
    // Null keeps the profile name set before. With an empty name nothing is loaded here and
    // nothing is saved on closing.
    if (lpszProfileName) m_sProfileName = lpszProfileName;

    CWinApp* app = AfxGetApp();
    if (app && !m_sProfileName.IsEmpty()) {
        m_bCoolLook = ReadSwitch(app, m_sProfileName, u"CoolLook", m_bCoolLook);
        m_bShowTooltips = ReadSwitch(app, m_sProfileName, u"ShowTooltips", m_bShowTooltips);
        m_bShowGripper = ReadSwitch(app, m_sProfileName, u"ShowGripper", m_bShowGripper);
        // A stored size the page itself would refuse keeps the given one.
        const int border = static_cast<int>(app->GetProfileInt(m_sProfileName, u"BorderSize", m_nBorderSize));
        if (border >= 0 && border <= kMaxBorderSize) m_nBorderSize = border;

        // Entries are numbered from 0 and the first one without an id ends the loop, so they must
        // be stored without gaps. A rejected entry is merely passed over. Without a frame the loop
        // does not start, as the bars would have no parent.
        for (int n = 0; frame; ++n) {
            const CString key = GetCustomToolbarKey(n);
            const UINT id = app->GetProfileInt(m_sProfileName, key + u"_ID", 0);
            if (id == 0) break;
            // Only ids New Toolbar could have handed out, and none the frame
            // uses already: a damaged entry must not make a second bar
            // answering to another bar's id.
            if (id < kLastCustomId || id > kFirstCustomId || frame->GetControlBar(id)) continue;
            const CString title = app->GetProfileString(m_sProfileName, key + u"_Title", u"");
            auto* bar = new COXCoolToolBar;
            // Recorded before Create, so the destructor frees the object even if Create fails.
            // Such a bar has no window and is not in m_arrToolbars, which is what OnNewToolbar
            // looks for when it wants an object to use again.
            m_arrCreatedToolbars.push_back(bar);
            if (!bar->Create(frame, kCustomToolbarStyle, id)) continue;
            SizeNewToolbar(bar);
            bar->SetWindowText(title);
            bar->EnableDocking(CBRS_ALIGN_ANY);
            frame->DockControlBar(bar);
            m_arrToolbars.push_back({bar, TRUE});
        }
    }

    for (const auto& info : m_arrToolbars)
        if (!IsMenuBar(info.m_pToolbar) && ::IsWindow(info.m_pToolbar->m_hWnd)) ApplyOptions(info.m_pToolbar, FALSE);
    return TRUE;
}

void COXCustomizeToolbarsPage::SetupControls()
{
    COXCustomizePage::SetupControls();
    for (COXSeparator* sep : {&m_sepToolbars, &m_sepOptions, &m_sepOperations})
        sep->SetTextColor(::GetSysColor(COLOR_WINDOW));
    m_spin.SetRange(0, 1000);

    // The tree is rebuilt from scratch, so a repeated setup does not leave items of earlier
    // toolbars behind.
    m_tree.DeleteAllOptions();
    for (const auto& info : m_arrToolbars) {
        CToolBar* bar = info.m_pToolbar;
        if (!::IsWindow(bar->m_hWnd)) continue;
        // The control id doubles as the option id in the tree, so a bar whose id is 0 is left out.
        const UINT id = static_cast<UINT>(bar->GetDlgCtrlID());
        if (id == 0) continue;
        CString title;
        bar->GetWindowText(title);
        // A second toolbar under an id already listed gets no item.
        HTREEITEM item = m_tree.InsertCheckBoxItem(id, title, TVI_ROOT, (bar->GetStyle() & WS_VISIBLE) ? 1 : 0);
        // This pointer is the link from tree to toolbar: SelectedToolbar, FindToolbarItem,
        // OnOptionChanged and OnNotify all read it back.
        if (item) m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(bar));
    }

    using L = COXLayoutManager;
    m_LayoutManager.SetConstraint(IDC_TOOLBARS, L::OX_LMS_ANY);
    m_LayoutManager.SetConstraint(IDC_SEP_TOOLBARS, L::OX_LMS_LEFT | L::OX_LMS_RIGHT);
    // These controls form the right-hand column; one added there needs its id in this list as
    // well.
    for (UINT id : {UINT(IDC_SEP_OPERATIONS), UINT(IDC_SEP_OPTIONS), UINT(IDC_NEW_TOOLBAR), UINT(IDC_DELETE),
                    UINT(IDC_RENAME), UINT(IDC_RESET), UINT(IDC_RESET_ALL), UINT(IDC_SHOW_TOOLTIPS),
                    UINT(IDC_COOL_LOOK), UINT(IDC_SHOW_GRIPPER), UINT(IDC_BORDER_LABEL), UINT(IDC_BORDER_SIZE),
                    UINT(IDC_BORDER_SPIN)})
        m_LayoutManager.SetConstraint(id, L::OX_LMS_RIGHT);

    // Set only after the controls are filled, so that change messages sent during setup return
    // early instead of altering toolbars. It has to come before UpdateButtons, which does nothing
    // while the flag is off.
    m_bInitialized = TRUE;
    UpdateButtons();
}

// Null when the tree has no window yet or nothing is selected.
CToolBar* COXCustomizeToolbarsPage::SelectedToolbar() const
{
    HTREEITEM item = ::IsWindow(m_tree.m_hWnd) ? m_tree.GetSelectedItem() : nullptr;
    return item ? reinterpret_cast<CToolBar*>(m_tree.GetItemData(item)) : nullptr;
}

void COXCustomizeToolbarsPage::UpdateButtons()
{
    // Reading the controls first brings m_bCoolLook up to date for the gripper box below. If the
    // border size is refused, the buttons keep their state.
    if (!m_bInitialized || !UpdateData(TRUE)) return;
    // The look of a toolbar comes from the program; there is nothing to
    // reset it to.
    GetDlgItem(IDC_RESET)->EnableWindow(FALSE);
    GetDlgItem(IDC_RESET_ALL)->EnableWindow(FALSE);
    const BOOL custom = IsCustom(SelectedToolbar());
    GetDlgItem(IDC_DELETE)->EnableWindow(custom);
    GetDlgItem(IDC_RENAME)->EnableWindow(custom);
    GetDlgItem(IDC_SHOW_GRIPPER)->EnableWindow(m_bCoolLook);
}

// Reaches cool toolbars other than menu bars; a plain CToolBar keeps its look.
void COXCustomizeToolbarsPage::OnCoolLook()
{
    if (!m_bInitialized || !UpdateData(TRUE)) return;
    for (const auto& info : m_arrToolbars)
        if (COXCoolToolBar* cool = AsCool(info.m_pToolbar); cool && !IsMenuBar(cool) && ::IsWindow(cool->m_hWnd)) {
            SetFlat(cool, m_bCoolLook);
            cool->RedrawToolBar(TRUE, TRUE);
        }
    // The gripper checkbox is enabled only while the cool look is on, so it has to follow this
    // change.
    UpdateButtons();
}

// Unlike the cool look, this also covers plain toolbars. There is no redraw because the style does
// not affect how a bar is drawn.
void COXCustomizeToolbarsPage::OnShowTooltips()
{
    if (!m_bInitialized || !UpdateData(TRUE)) return;
    for (const auto& info : m_arrToolbars)
        if (!IsMenuBar(info.m_pToolbar) && ::IsWindow(info.m_pToolbar->m_hWnd))
            SetTooltipStyle(info.m_pToolbar, m_bShowTooltips);
}

void COXCustomizeToolbarsPage::OnShowGripper()
{
    if (!m_bInitialized || !UpdateData(TRUE)) return;
    for (const auto& info : m_arrToolbars)
        if (COXCoolToolBar* cool = AsCool(info.m_pToolbar); cool && !IsMenuBar(cool) && ::IsWindow(cool->m_hWnd)) {
            cool->SetGripper(m_bShowGripper);
            cool->RedrawToolBar(TRUE, TRUE);
        }
}

// Runs on every change of the edit's text, whether typed or made by the spin control, so toolbars
// follow the number while it is being entered.
void COXCustomizeToolbarsPage::OnChangeBorderSize()
{
    if (!m_bInitialized || !UpdateData(TRUE)) return;
    for (const auto& info : m_arrToolbars) {
        CToolBar* bar = info.m_pToolbar;
        if (!::IsWindow(bar->m_hWnd)) continue;
        SetBorderWidths(bar);
        bar->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        bar->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        if (CFrameWnd* parent = bar->GetParentFrame()) parent->RecalcLayout();
    }
}

void COXCustomizeToolbarsPage::OnNewToolbar()
{
    if (!m_bInitialized || !UpdateData(TRUE)) return;
    CFrameWnd* frame = Frame();
    if (!frame) return;
    // Ids are handed out downwards from kFirstCustomId, with kLastCustomId as the lowest one
    // allowed. If the first two are taken, the new bar gets kFirstCustomId - 2; if all are taken,
    // no toolbar is made.
    UINT id = kFirstCustomId;
    while (id >= kLastCustomId && frame->GetControlBar(id)) --id;
    if (id < kLastCustomId) return;

    // A toolbar deleted earlier is used again.
    COXCoolToolBar* bar = nullptr;
    // Both conditions are needed: the object must be off the list and without a window. Using it
    // again keeps the array of owned toolbars from growing with each delete and create.
    for (COXCoolToolBar* made : m_arrCreatedToolbars)
        if (IndexOf(made) < 0 && !::IsWindow(made->m_hWnd)) {
            bar = made;
            break;
        }
    if (!bar) {
        bar = new COXCoolToolBar;
        m_arrCreatedToolbars.push_back(bar);
    }
    // On failure the object stays in m_arrCreatedToolbars, where the next attempt finds it.
    if (!bar->Create(frame, kCustomToolbarStyle, id)) return;
    CString title;
    title.Format(u"Custom Toolbar %d", static_cast<int>(m_arrCreatedToolbars.size()));
    bar->SetWindowText(title);
    SizeNewToolbar(bar);
    bar->EnableDocking(CBRS_ALIGN_ANY);
    frame->FloatControlBar(bar, CPoint(100, 100), CBRS_ALIGN_TOP);
    ApplyOptions(bar, FALSE);

    // The list entry and the item data below must be in place before EditLabel: it raises
    // TVN_BEGINLABELEDIT, and OnNotify refuses the edit unless IsCustom finds the toolbar.
    m_arrToolbars.push_back({bar, TRUE});
    HTREEITEM item = m_tree.GetItemFromID(id);
    if (!item) item = m_tree.InsertCheckBoxItem(id, title, TVI_ROOT, 1);
    if (!item) return;
    m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(bar));
    m_tree.SelectItem(item);
    // A tree view must have the focus before it can start editing a label.
    m_tree.SetFocus();
    m_tree.EditLabel(item);
}

void COXCustomizeToolbarsPage::OnDeleteToolbar()
{
    if (!m_bInitialized || !UpdateData(TRUE)) return;
    CToolBar* bar = SelectedToolbar();
    const int index = IndexOf(bar);
    // Checked here as well as through the disabled button, so a toolbar of the program cannot be
    // destroyed this way.
    if (index < 0 || !m_arrToolbars[static_cast<size_t>(index)].m_bCustom) return;
    CFrameWnd* frame = Frame();
    // Floating state, mini frame and tree item are gathered now, because the toolbar's window and
    // parent are gone after DestroyWindow.
    const BOOL floating = bar->IsFloating();
    // A floating toolbar leaves its small frame behind; an empty one goes too.
    // The small frame may destroy (and delete) itself when its last bar goes,
    // so it is found again by its window afterwards, never through the old pointer.
    HWND miniWindow = nullptr;
    if (floating)
        if (CFrameWnd* parent = bar->GetParentFrame(); parent && parent->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)))
            miniWindow = parent->m_hWnd;
    HTREEITEM item = FindToolbarItem(bar);
    bar->DestroyWindow();
    if (frame) frame->RemoveControlBar(bar);
    if (miniWindow && ::IsWindow(miniWindow))
        if (auto* mini = dynamic_cast<CMiniDockFrameWnd*>(CWnd::FromHandlePermanent(miniWindow));
            mini && mini->m_wndDockBar.GetDockedCount() == 0)
            mini->DestroyWindow();
    // Takes the toolbar off the working list only. The object remains in m_arrCreatedToolbars, for
    // OnNewToolbar to use again or the destructor to delete.
    m_arrToolbars.erase(m_arrToolbars.begin() + index);
    // The tree forgets the item's id with the item.
    if (item) m_tree.DeleteItem(item);
    // A docked toolbar leaves a gap in the frame that the layout has to close; a floating one took
    // no room there.
    if (!floating && frame) frame->RecalcLayout();
    UpdateButtons();
}

// Only opens the label for editing. The new name is taken over when the tree reports
// TVN_ENDLABELEDIT to OnNotify.
void COXCustomizeToolbarsPage::OnRenameToolbar()
{
    if (!m_bInitialized || !UpdateData(TRUE)) return;
    if (HTREEITEM item = m_tree.GetSelectedItem()) {
        m_tree.SetFocus();
        m_tree.EditLabel(item);
    }
}

void COXCustomizeToolbarsPage::OnOptionChanged(NMHDR* pNotifyStruct, LRESULT* pResult)
{
    const auto* nm = reinterpret_cast<const NMOPTIONTREE*>(pNotifyStruct);
    if (pResult) *pResult = 0;
    if (!nm || !nm->hItem) return;
    auto* bar = reinterpret_cast<CToolBar*>(m_tree.GetItemData(nm->hItem));
    CFrameWnd* frame = Frame();
    // IndexOf comes before bar->m_hWnd is read, so the item's pointer is followed only if the
    // toolbar is still listed. A check state other than 1 hides the bar, and the final FALSE does
    // it without delay.
    if (bar && frame && IndexOf(bar) >= 0 && ::IsWindow(bar->m_hWnd))
        frame->ShowControlBar(bar, nm->nNewCheck == 1, FALSE);
}

// Handles the tree's label editing and selection changes itself. Everything else, including
// OTN_OPTIONCHANGED, goes to the base class and from there to the message map.
BOOL COXCustomizeToolbarsPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (!hdr || hdr->idFrom != IDC_TOOLBARS) return COXCustomizePage::OnNotify(wParam, lParam, pResult);
    switch (hdr->code) {
    // The result is inverted from what one might expect: TRUE cancels the edit, so custom toolbars
    // answer FALSE.
    case TVN_BEGINLABELEDIT: {
        const auto* info = reinterpret_cast<const NMTVDISPINFO*>(lParam);
        *pResult = IsCustom(reinterpret_cast<CToolBar*>(m_tree.GetItemData(info->item.hItem))) ? FALSE : TRUE;
        return TRUE;
    }
    // Here TRUE accepts the new text and FALSE restores the old label. The text is null when the
    // user cancelled; that, an empty name and a toolbar that is not custom leave the title alone.
    case TVN_ENDLABELEDIT: {
        const auto* info = reinterpret_cast<const NMTVDISPINFO*>(lParam);
        auto* bar = reinterpret_cast<CToolBar*>(m_tree.GetItemData(info->item.hItem));
        *pResult = FALSE;
        if (!info->item.pszText || !*info->item.pszText || !IsCustom(bar)) return TRUE;
        bar->SetWindowText(info->item.pszText);
        // While the toolbar floats, its caption belongs to the mini frame around it, so that
        // window needs the new name too.
        if (bar->IsFloating())
            if (CFrameWnd* parent = bar->GetParentFrame();
                parent && parent->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)))
                parent->SetWindowText(info->item.pszText);
        *pResult = TRUE;
        return TRUE;
    }
    // Whether Delete and Rename are available depends on the selected toolbar.
    case TVN_SELCHANGED:
        UpdateButtons();
        *pResult = 0;
        return TRUE;
    }
    return COXCustomizePage::OnNotify(wParam, lParam, pResult);
}

BOOL COXCustomizeToolbarsPage::OnCloseManager(BOOL bIsOk)
{
    // Cancel is never held up by a value the user is leaving anyway.
    if (!bIsOk) return TRUE;
    // A border size out of range returns FALSE before anything is written to the profile.
    if (!UpdateData(TRUE)) return FALSE;
    CWinApp* app = AfxGetApp();
    if (!app || m_sProfileName.IsEmpty()) return TRUE;
    app->WriteProfileInt(m_sProfileName, u"CoolLook", m_bCoolLook);
    app->WriteProfileInt(m_sProfileName, u"ShowTooltips", m_bShowTooltips);
    app->WriteProfileInt(m_sProfileName, u"ShowGripper", m_bShowGripper);
    app->WriteProfileInt(m_sProfileName, u"BorderSize", m_nBorderSize);
    // Old entries are removed before the current ones are written. With three stored and one left,
    // entries 1 and 2 would otherwise bring deleted toolbars back at the next start. Writing a
    // null string deletes an entry.
    for (int n = 0;; ++n) {
        const CString key = GetCustomToolbarKey(n);
        if (app->GetProfileInt(m_sProfileName, key + u"_ID", 0) == 0) break;
        app->WriteProfileString(m_sProfileName, key + u"_ID", nullptr);
        app->WriteProfileString(m_sProfileName, key + u"_Title", nullptr);
    }
    // Counts saved toolbars, not list positions, which keeps the numbering free of gaps: custom
    // bars at positions 2 and 4 are stored as 0 and 1. InitializeToolbars relies on this, since it
    // stops at the first missing number.
    int n = 0;
    for (const auto& info : m_arrToolbars) {
        if (!info.m_bCustom || !::IsWindow(info.m_pToolbar->m_hWnd)) continue;
        const CString key = GetCustomToolbarKey(n++);
        CString title;
        info.m_pToolbar->GetWindowText(title);
        app->WriteProfileInt(m_sProfileName, key + u"_ID", info.m_pToolbar->GetDlgCtrlID());
        app->WriteProfileString(m_sProfileName, key + u"_Title", title);
    }
    return TRUE;
}
