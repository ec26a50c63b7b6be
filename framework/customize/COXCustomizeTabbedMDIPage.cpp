/*
 * Lets the user turn tabs for MDI windows on or off and choose their style and distance from the
 * frame. Option tables tie each tree item to a tab-control style bit: PopulateOptionTree reads the
 * bits of the live tab control into the tree, and StyleFromTree turns the tree back into bits.
 * Both directions use the same tables, so they have to stay in step. ApplyChanges compares the
 * result with what is shown and, if something differs, detaches the tab client and attaches it
 * anew. InitializeTabbedMDI can attach it and load a stored state before the page is shown.
 */
#include "framework/customize/COXCustomizeTabbedMDIPage.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/commctrl/commctrl_common.h"
#include "platform/win/commctrl/updown.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/dialogs/dialogs.h"

IMPLEMENT_DYNCREATE(COXCustomizeTabbedMDIPage, COXCustomizePage)

BEGIN_MESSAGE_MAP(COXCustomizeTabbedMDIPage, COXCustomizePage)
    ON_BN_CLICKED(COXCustomizeTabbedMDIPage::IDC_SUPPORT, OnSupportTabbedMDI)
END_MESSAGE_MAP()

namespace {

using P = COXCustomizeTabbedMDIPage;

// The tab-control style bits the options stand for.
constexpr DWORD kScrollOpposite = 0x0001;
// One bit with two meanings: the bottom edge on its own, the right edge together with kVertical.
constexpr DWORD kBottomOrRight = 0x0002;
constexpr DWORD kFlatButtons = 0x0008;
constexpr DWORD kForceIconLeft = 0x0010;
constexpr DWORD kForceLabelLeft = 0x0020;
constexpr DWORD kHotTrack = 0x0040;
constexpr DWORD kVertical = 0x0080;
constexpr DWORD kButtons = 0x0100;
constexpr DWORD kMultiLine = 0x0200;
constexpr DWORD kFixedWidth = 0x0400;
constexpr DWORD kRaggedRight = 0x0800;
// Masks off the general window style bits, which lie above the low 12, before a live window's
// style is compared.
constexpr DWORD kStyleBits = 0x0FFF;

// Limits both the spin control and the check in DoDataExchange, so the arrows cannot reach a value
// that the check rejects.
constexpr int kMaxOffset = 1000;

// One choice of a group in which a single item is selected. Its style may be 0 or several bits,
// since it stands for the whole choice.
struct RadioOption {
    UINT id;
    const char16_t* text;
    DWORD style;
};
// The ids at both ends are used as a range when the selection is read, so an added option must lie
// between them. Right combines 0x0080 and 0x0002 into 0x0082.
const RadioOption kOrientation[] = {{P::ID_LEFT, u"Left", kVertical},
                                    {P::ID_TOP, u"Top", 0},
                                    {P::ID_RIGHT, u"Right", kVertical | kBottomOrRight},
                                    {P::ID_BOTTOM, u"Bottom", kBottomOrRight}};
const RadioOption kAppearance[] = {{P::ID_TAB_BUTTONS, u"Tab buttons", 0},
                                   {P::ID_PUSH_BUTTONS, u"Push buttons", kButtons},
                                   {P::ID_FLAT_BUTTONS, u"Flat buttons", kButtons | kFlatButtons}};
const RadioOption kPositioning[] = {{P::ID_ONE_ROW, u"Display only one row of tabs", 0},
                                    {P::ID_MULTIPLE_ROWS, u"Displays multiple rows of tabs, if necessary", kMultiLine}};

struct CheckOption {
    UINT id;
    const char16_t* text;
    DWORD style;
    bool whenTicked; // the bit is set when the box is ticked (else when it is clear)
};
// Stretch is the inverted one: ticking it leaves kRaggedRight out, and clearing it sets the bit.
const CheckOption kChecks[] = {
    {P::ID_HOT_TRACK, u"Items under the pointer are automatically highlighted", kHotTrack, true},
    {P::ID_FIXED_WIDTH, u"Same width for all buttons", kFixedWidth, true},
    {P::ID_STRETCH, u"Stretch tabs to fill the entire width of the control", kRaggedRight, false},
    {P::ID_OPPOSITE, u"Unused tabs move to the opposite side of the control", kScrollOpposite, true},
    {P::ID_ICON_LEFT, u"Aligns an icon with the left edge of a fixed-width tab", kForceIconLeft, true},
    {P::ID_LABEL_LEFT, u"Aligns a label with the left edge of a fixed-width tab", kForceLabelLeft, true},
};

// The type is checked before the cast. A program whose main window is not an MDI frame gets null,
// and the callers then return FALSE.
CMDIFrameWnd* MainMdiFrame()
{
    CWnd* main = AfxGetMainWnd();
    return main && main->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) ? static_cast<CMDIFrameWnd*>(main) : nullptr;
}

// Finds the style of the selected radio item. With none selected the result is 0, the same as Top,
// Tab buttons or one row.
template <size_t N>
DWORD StyleOfSelected(const COXOptionTreeCtrl& tree, const RadioOption (&run)[N], UINT first, UINT last)
{
    const UINT selected = tree.GetSelectedRadioButton(first, last);
    for (const RadioOption& o : run)
        if (o.id == selected) return o.style;
    return 0;
}

} // namespace

LPCDLGTEMPLATE COXCustomizeTabbedMDIPage::GetTemplate()
{
    constexpr DWORD kVis = WS_VISIBLE;
    constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;
    // UDS_AUTOBUDDY makes the spin control take the window before it as its partner, so the edit
    // box has to stay directly ahead of it in this list.
    static const LPCDLGTEMPLATE dialog = RegisterPageTemplate(IDD, {
        {u"Button", u"Support Tabbed MDI", P::IDC_SUPPORT, 4, 4, 200, 10, kTab | BS_AUTOCHECKBOX},
        {WC_TREEVIEW, u"", P::IDC_OPTIONS, 4, 18, 257, 160,
         kTab | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS},
        {u"Static", u"The distance between the tab control and parent frame borders", P::IDC_OFFSET_TEXT, 4, 186,
         200, 16, kVis | SS_LEFT},
        {u"Edit", u"", P::IDC_OFFSET, 208, 187, 36, 12, kTab | WS_BORDER | ES_NUMBER},
        {UPDOWN_CLASS, u"", P::IDC_OFFSET_SPIN, 244, 187, 10, 12,
         kVis | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS},
    });
    return dialog;
}

COXCustomizeTabbedMDIPage::COXCustomizeTabbedMDIPage()
{
    // Registers the dialog table before its id is used, and the window classes of the tree and
    // spin controls before they are created.
    GetTemplate();
    m_nDialogID = IDD;
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_UPDOWN_CLASS | ICC_TREEVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
}

COXCustomizeTabbedMDIPage::~COXCustomizeTabbedMDIPage()
{
    // The page's window goes first, while its control members exist; then the tab client lets go
    // of the frame it was attached to.
    if (::IsWindow(m_hWnd)) DestroyWindow();
    if (m_tabClient.IsAttached()) m_tabClient.Detach();
}

void COXCustomizeTabbedMDIPage::DoDataExchange(CDataExchange* pDX)
{
    COXCustomizePage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OPTIONS, m_tree);
    DDX_Control(pDX, IDC_OFFSET_SPIN, m_spin);
    // The check box is exchanged through an int of 0 or 1 and turned back into a truth value
    // afterwards.
    int support = m_bSupport ? 1 : 0;
    DDX_Check(pDX, IDC_SUPPORT, support);
    m_bSupport = support != 0;
    DDX_Text(pDX, IDC_OFFSET, m_nOffset);
    // Follows the exchange of the same field, because a failed check puts the focus on the control
    // exchanged last. A value such as 1500 makes UpdateData(TRUE) fail, and ApplyChanges then
    // changes nothing.
    DDV_MinMaxInt(pDX, m_nOffset, 0, kMaxOffset);
}

// Attaches the tab client if asked and then loads the stored state, so that stored settings come
// after the given style and offset. Returns FALSE without an MDI main frame or when attaching
// fails.
BOOL COXCustomizeTabbedMDIPage::InitializeTabbedMDI(DWORD dwTabCtrlStyle, int nOffset, LPCTSTR lpszProfileName,
                                                    BOOL bAttach)
{
    CMDIFrameWnd* frame = MainMdiFrame();
    if (!frame) return FALSE;
    if (bAttach) {
        if (!m_tabClient.Attach(frame, dwTabCtrlStyle)) return FALSE;
        m_tabClient.m_workspace.SetBorder(nOffset, TRUE);
    }
    if (lpszProfileName && *lpszProfileName) {
        m_sProfileName = lpszProfileName;
        m_tabClient.LoadState(m_sProfileName);
    }
    // Asked of the tab client rather than taken from bAttach, so it is right whatever loading the
    // state has done.
    m_bSupport = m_tabClient.IsAttached();
    return TRUE;
}

BOOL COXCustomizeTabbedMDIPage::OnCloseManager(BOOL bIsOk)
{
    if (!bIsOk) return TRUE; // what was applied stays
    // A failed apply returns FALSE and nothing is saved, so a rejected offset never reaches the
    // stored state.
    if (!ApplyChanges()) return FALSE;
    if (!m_sProfileName.IsEmpty()) m_tabClient.SaveState(m_sProfileName);
    return TRUE;
}

void COXCustomizeTabbedMDIPage::SetupControls()
{
    COXCustomizePage::SetupControls(); // data into the controls, the layout manager attached anew
    m_spin.SetRange32(0, kMaxOffset);
    // Sets m_bSupport and m_nOffset from the tab client as well as filling the tree. The
    // UpdateData(FALSE) below must therefore follow it, and OnSupportTabbedMDI comes last because
    // it reads the check box back.
    PopulateOptionTree();

    using L = COXLayoutManager;
    m_LayoutManager.SetConstraint(IDC_OPTIONS, L::OX_LMS_ANY);
    for (UINT id : {UINT(IDC_OFFSET_TEXT), UINT(IDC_OFFSET), UINT(IDC_OFFSET_SPIN)})
        m_LayoutManager.SetConstraint(id, L::OX_LMS_BOTTOM);

    m_bInitialized = TRUE;
    UpdateData(FALSE);
    OnSupportTabbedMDI();
}

void COXCustomizeTabbedMDIPage::PopulateOptionTree()
{
    const bool attached = m_tabClient.IsAttached() != FALSE;
    m_bSupport = attached;
    // While attached, the live window supplies the offset and style; otherwise the page shows the
    // defaults for a detached client.
    m_nOffset = attached ? m_tabClient.m_workspace.m_nBorder : kDetachedOffset;
    m_dwStyle = attached && ::IsWindow(m_tabClient.m_workspace.m_hWnd)
                    ? static_cast<DWORD>(::GetWindowLong(m_tabClient.m_workspace.m_hWnd, GWL_STYLE))
                    : kDetachedStyle;

    m_tree.DeleteAllOptions();
    auto group = [this](HTREEITEM parent, UINT bitmap, const char16_t* text) {
        // A heading whose picture is missing shows none rather than an option's.
        int image = m_tree.AddImage(MAKEINTRESOURCE(bitmap));
        if (image < 0) image = COXOptionTreeCtrl::kNoImage;
        return m_tree.InsertGroupItem(parent, text, image, image);
    };
    HTREEITEM settings = group(TVI_ROOT, 337, u"Tab control settings");
    HTREEITEM orientation = group(settings, 336, u"Orientation");
    for (const RadioOption& o : kOrientation) m_tree.InsertRadioButtonItem(o.id, o.text, orientation);
    HTREEITEM appearance = group(settings, 338, u"Appearance");
    for (const RadioOption& o : kAppearance) m_tree.InsertRadioButtonItem(o.id, o.text, appearance);
    HTREEITEM display = group(settings, 339, u"Display");
    HTREEITEM positioning = group(display, 340, u"Positioning");
    for (const RadioOption& o : kPositioning) m_tree.InsertRadioButtonItem(o.id, o.text, positioning);
    for (const CheckOption& c : kChecks) {
        // An id that is already in the tree gets no second item, since the options are looked up
        // by id.
        if (m_tree.GetItemFromID(c.id)) continue;
        TVINSERTSTRUCT tvis{};
        tvis.hParent = display;
        tvis.hInsertAfter = TVI_LAST;
        tvis.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        tvis.item.pszText = const_cast<LPTSTR>(c.text);
        tvis.item.iImage = tvis.item.iSelectedImage = COXOptionTreeCtrl::kCheckClear;
        m_tree.InsertOptionItem(&tvis, c.id);
    }

    const DWORD s = m_dwStyle;
    const bool vertical = (s & kVertical) != 0, bottomOrRight = (s & kBottomOrRight) != 0;
    // Both bits mean Right, kVertical alone Left, kBottomOrRight alone Bottom and neither Top. A
    // style of 0x0082 selects Right, 0x0002 Bottom.
    m_tree.SelectOption(vertical && bottomOrRight ? ID_RIGHT : vertical ? ID_LEFT : bottomOrRight ? ID_BOTTOM : ID_TOP);
    // The flat bit counts only together with kButtons; alone it is shown as Tab buttons.
    m_tree.SelectOption((s & kButtons) && (s & kFlatButtons) ? ID_FLAT_BUTTONS
                        : (s & kButtons)                     ? ID_PUSH_BUTTONS
                                                             : ID_TAB_BUTTONS);
    m_tree.SelectOption((s & kMultiLine) ? ID_MULTIPLE_ROWS : ID_ONE_ROW);
    // The box is ticked when the bit's state equals whenTicked. For Stretch a clear kRaggedRight
    // gives false == false, so it is ticked.
    for (const CheckOption& c : kChecks)
        m_tree.SetCheck(((s & c.style) != 0) == c.whenTicked ? 1 : 0, m_tree.GetItemFromID(c.id));
}

// The reverse of the selection in PopulateOptionTree. Bottom, Tab buttons and multiple rows, with
// highlighting and Stretch the only boxes ticked, give 0x0002 | 0x0200 | 0x0040 = 0x0242; the
// ticked Stretch adds nothing.
DWORD COXCustomizeTabbedMDIPage::StyleFromTree() const
{
    DWORD style = StyleOfSelected(m_tree, kOrientation, ID_LEFT, ID_BOTTOM) |
                  StyleOfSelected(m_tree, kAppearance, ID_TAB_BUTTONS, ID_FLAT_BUTTONS) |
                  StyleOfSelected(m_tree, kPositioning, ID_ONE_ROW, ID_MULTIPLE_ROWS);
    for (const CheckOption& c : kChecks)
        if ((m_tree.GetCheckByID(c.id) == 1) == c.whenTicked) style |= c.style;
    return style;
}

// Brings the tab client in line with the page. It returns early when nothing differs, so that the
// tabs are not torn down and rebuilt for no change.
BOOL COXCustomizeTabbedMDIPage::ApplyChanges()
{
    if (!UpdateData(TRUE)) return FALSE;
    CMDIFrameWnd* frame = MainMdiFrame();
    if (!frame) return FALSE;
    m_dwStyle = StyleFromTree();

    const bool attached = m_tabClient.IsAttached() != FALSE;
    if ((m_bSupport != FALSE) == attached) {
        if (!attached) return TRUE;
        const DWORD shown = static_cast<DWORD>(::GetWindowLong(m_tabClient.m_workspace.m_hWnd, GWL_STYLE));
        // Only the low 12 bits of the live style are compared. A window style of 0x56000242 is cut
        // to 0x0242, which equals an unchanged choice in the tree.
        if (m_nOffset == m_tabClient.m_workspace.m_nBorder && (shown & kStyleBits) == m_dwStyle) return TRUE;
    }
    // A new style or offset also takes this way: the client is detached and attached again with
    // the new values. With support switched off, it stays detached.
    if (attached) m_tabClient.Detach();
    if (!m_bSupport) return TRUE;
    // The tab client takes the MDI client over: an object bound to it for
    // good lets go first.
    if (CWnd* bound = CWnd::FromHandlePermanent(frame->m_hWndMDIClient)) bound->Detach();
    // The border belongs to the attached workspace, so it is set only after Attach has succeeded.
    if (m_tabClient.Attach(frame, m_dwStyle)) m_tabClient.m_workspace.SetBorder(m_nOffset, TRUE);
    return TRUE;
}

// Runs on a click and at the end of SetupControls. If the exchange fails, for instance on an
// offset out of range, the controls keep their present state.
void COXCustomizeTabbedMDIPage::OnSupportTabbedMDI()
{
    if (!UpdateData(TRUE)) return;
    for (UINT id : {UINT(IDC_OPTIONS), UINT(IDC_OFFSET), UINT(IDC_OFFSET_SPIN)})
        if (CWnd* control = GetDlgItem(id)) control->EnableWindow(m_bSupport);
}
