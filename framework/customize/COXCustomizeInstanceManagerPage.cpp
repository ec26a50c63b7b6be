/*
 * Shows the running instances of the application in a list and limits how many may run at once.
 * InitializeInstanceManager takes the limit, or a stored one from the profile, before the page is
 * shown; SetupControls then fills the controls and starts a one-second timer that keeps the list
 * current. The process id kept as each row's item data leads the operation buttons to that
 * instance's main window. UpdateControls reads the controls back and enables what suits the
 * selection, but stays idle until m_bInitialized is set. ApplyChanges passes the limit to the
 * instance manager, and OnCloseManager either stores it or returns to the stored one.
 */
#include "framework/customize/COXCustomizeInstanceManagerPage.h"

#include "platform/base/thread.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/commctrl/commctrl_common.h"
#include "platform/win/commctrl/updown.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/dialogs/dialogs.h"

IMPLEMENT_DYNCREATE(COXCustomizeInstanceManagerPage, COXCustomizePage)

BEGIN_MESSAGE_MAP(COXCustomizeInstanceManagerPage, COXCustomizePage)
    ON_BN_CLICKED(COXCustomizeInstanceManagerPage::IDC_CLOSE, OnClose)
    ON_BN_CLICKED(COXCustomizeInstanceManagerPage::IDC_SWITCH_TO, OnSwitchTo)
    ON_BN_CLICKED(COXCustomizeInstanceManagerPage::IDC_BRING_TO_FRONT, OnBringToFront)
    ON_BN_CLICKED(COXCustomizeInstanceManagerPage::IDC_MAXIMIZE, OnMaximize)
    ON_BN_CLICKED(COXCustomizeInstanceManagerPage::IDC_MINIMIZE, OnMinimize)
    ON_BN_CLICKED(COXCustomizeInstanceManagerPage::IDC_RESTORE, OnRestore)
    ON_BN_CLICKED(COXCustomizeInstanceManagerPage::IDC_NO_LIMIT, OnLimitMode)
    ON_BN_CLICKED(COXCustomizeInstanceManagerPage::IDC_ONE_INSTANCE, OnLimitMode)
    ON_BN_CLICKED(COXCustomizeInstanceManagerPage::IDC_LIMIT_TO, OnLimitMode)
    ON_EN_CHANGE(COXCustomizeInstanceManagerPage::IDC_MAX_NUMBER, OnChangeMaxNumber)
    ON_NOTIFY(LVN_ITEMCHANGED, COXCustomizeInstanceManagerPage::IDC_INSTANCES, OnItemChangedInstances)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr int kMinNumber = 1;
// The upper bound doubles as the value for no limit: choosing that mode stores 1000, and 1000
// selects that mode again in InitializeInstanceManager.
constexpr int kMaxNumber = 1000;
const char16_t kProfileEntry[] = u"MaxAllowedInstanceNumber";

// A system command for an instance's main window: sent to a window of this
// process, posted to another's (which cannot take a sent one).
void SysCommand(HWND hwnd, WPARAM command)
{
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    // A sent command has been carried out on return, while a posted one may still be waiting, so
    // window styles read straight afterwards can be the old ones.
    if (pid == ::GetCurrentProcessId()) ::SendMessage(hwnd, WM_SYSCOMMAND, command, 0);
    else ::PostMessage(hwnd, WM_SYSCOMMAND, command, 0);
}

// Called after a minimised instance has been told to open, since that activates its window and
// would leave this program behind it.
void MainWindowToForeground()
{
    if (CWnd* main = AfxGetMainWnd()) ::SetForegroundWindow(main->m_hWnd);
}

} // namespace

LPCDLGTEMPLATE COXCustomizeInstanceManagerPage::GetTemplate()
{
    using P = COXCustomizeInstanceManagerPage;
    constexpr DWORD kVis = WS_VISIBLE;
    constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;
    // The table is built once, on the first call. Its order matters: UDS_AUTOBUDDY pairs the spin
    // control with the control just before it, so it must directly follow the edit field. WS_GROUP
    // on the first radio button and again on the edit field encloses exactly the three radio
    // buttons that DDX_Radio counts through.
    static const LPCDLGTEMPLATE dialog = RegisterPageTemplate(IDD, {
        {u"Static", u"Options", P::IDC_SEP_OPTIONS, 4, 2, 257, 8, kVis | SS_LEFT},
        {u"Button", u"No limit for the number of running instances", P::IDC_NO_LIMIT, 10, 13, 240, 10,
         kTab | WS_GROUP | BS_AUTORADIOBUTTON},
        {u"Button", u"Run only one instance", P::IDC_ONE_INSTANCE, 10, 25, 240, 10, kVis | BS_AUTORADIOBUTTON},
        {u"Button", u"Limit to", P::IDC_LIMIT_TO, 10, 38, 40, 10, kVis | BS_AUTORADIOBUTTON},
        {u"Edit", u"", P::IDC_MAX_NUMBER, 52, 37, 30, 12, kTab | WS_GROUP | WS_BORDER | ES_NUMBER},
        {UPDOWN_CLASS, u"", P::IDC_MAX_SPIN, 82, 37, 10, 12,
         kVis | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS},
        {u"Static", u"instances running simultaneously", 0xFFFF, 96, 39, 160, 8, kVis | SS_LEFT},
        {u"Static", u"Running instances", P::IDC_SEP_RUNNING, 4, 55, 257, 8, kVis | SS_LEFT},
        {u"Static", u"Currently running", 0xFFFF, 10, 68, 62, 8, kVis | SS_LEFT},
        {u"Static", u"", P::IDC_COUNT, 72, 65, 24, 12, kVis | SS_CENTER},
        {u"Static", u"instance(s) of the application", 0xFFFF, 98, 68, 150, 8, kVis | SS_LEFT},
        {WC_LISTVIEW, u"", P::IDC_INSTANCES, 10, 82, 190, 122,
         kTab | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
        {u"Static", u"Operations", P::IDC_SEP_OPERATIONS, 206, 82, 55, 8, kVis | SS_LEFT},
        {u"Button", u"Close", P::IDC_CLOSE, 206, 94, 55, 14, kTab},
        {u"Button", u"Switch To...", P::IDC_SWITCH_TO, 206, 110, 55, 14, kTab},
        {u"Button", u"Bring To Front", P::IDC_BRING_TO_FRONT, 206, 126, 55, 14, kTab},
        {u"Button", u"Maximize", P::IDC_MAXIMIZE, 206, 142, 55, 14, kTab},
        {u"Button", u"Minimize", P::IDC_MINIMIZE, 206, 158, 55, 14, kTab},
        {u"Button", u"Restore", P::IDC_RESTORE, 206, 174, 55, 14, kTab},
    });
    return dialog;
}

COXCustomizeInstanceManagerPage::COXCustomizeInstanceManagerPage()
    : m_instanceManager(COXInstanceManager::GetDefaultListName())
{
    GetTemplate();
    m_nDialogID = IDD;
    // The spin and list view window classes must exist before the dialog is created, or its
    // creation fails.
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_UPDOWN_CLASS | ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
}

COXCustomizeInstanceManagerPage::~COXCustomizeInstanceManagerPage()
{
    // The window goes while this class is still whole; in a base destructor its own OnDestroy
    // would no longer be reached.
    if (::IsWindow(m_hWnd)) DestroyWindow();
}

void COXCustomizeInstanceManagerPage::DoDataExchange(CDataExchange* pDX)
{
    COXCustomizePage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MAX_SPIN, m_spinMax);
    DDX_Control(pDX, IDC_INSTANCES, m_listInstances);
    DDX_Control(pDX, IDC_COUNT, m_count);
    DDX_Control(pDX, IDC_SEP_OPTIONS, m_sepOptions);
    DDX_Control(pDX, IDC_SEP_OPERATIONS, m_sepOperations);
    DDX_Control(pDX, IDC_SEP_RUNNING, m_sepRunning);
    DDX_Radio(pDX, IDC_NO_LIMIT, m_nLimitMode);
    DDX_Text(pDX, IDC_MAX_NUMBER, m_nMaxNumber);
    // The range check has to follow the DDX_Text of the same field, because a failed check returns
    // the focus to the control exchanged last. A failure makes UpdateData return FALSE.
    DDV_MinMaxInt(pDX, m_nMaxNumber, kMinNumber, kMaxNumber);
}

BOOL COXCustomizeInstanceManagerPage::InitializeInstanceManager(int nMaxAllowedInstances, LPCTSTR lpszProfileName)
{
    if (nMaxAllowedInstances < kMinNumber || nMaxAllowedInstances > kMaxNumber) return FALSE;
    m_nMaxNumber = nMaxAllowedInstances;
    if (lpszProfileName && *lpszProfileName) {
        m_sProfileName = lpszProfileName;
        // The number passed in is only the default here; an entry already in the profile replaces
        // it.
        if (CWinApp* app = AfxGetApp())
            m_nMaxNumber = static_cast<int>(app->GetProfileInt(m_sProfileName, kProfileEntry, m_nMaxNumber));
    }
    m_instanceManager.SetMaxAllowedInstances(static_cast<DWORD>(m_nMaxNumber));
    // The mode is derived from the number alone: 1000 gives no limit, 1 gives one instance, and 5,
    // for example, gives "Limit to" with 5 in the field.
    m_nLimitMode = m_nMaxNumber == kMaxNumber ? kNoLimit : m_nMaxNumber == 1 ? kOneInstance : kLimitTo;
    return TRUE;
}

BOOL COXCustomizeInstanceManagerPage::ApplyChanges()
{
    // The number is checked in every mode, so 0 in the field makes this fail even when no limit is
    // chosen.
    if (!UpdateData(TRUE)) return FALSE;
    // The two fixed modes override whatever number was typed, so that the number alone carries the
    // choice into the profile.
    if (m_nLimitMode == kNoLimit) m_nMaxNumber = kMaxNumber;
    else if (m_nLimitMode == kOneInstance) m_nMaxNumber = 1;
    m_instanceManager.SetMaxAllowedInstances(static_cast<DWORD>(m_nMaxNumber));
    return TRUE;
}

BOOL COXCustomizeInstanceManagerPage::OnCloseManager(BOOL bIsOk)
{
    CWinApp* app = AfxGetApp();
    if (bIsOk) {
        if (!ApplyChanges()) return FALSE;
        if (!m_sProfileName.IsEmpty() && app) app->WriteProfileInt(m_sProfileName, kProfileEntry, m_nMaxNumber);
    } else if (!m_sProfileName.IsEmpty() && app) {
        // Cancelling also undoes changes applied earlier, by giving the stored number back to the
        // instance manager. Without a profile name there is nothing to return to, and the applied
        // number stays.
        m_nMaxNumber = static_cast<int>(app->GetProfileInt(m_sProfileName, kProfileEntry, m_nMaxNumber));
        m_instanceManager.SetMaxAllowedInstances(static_cast<DWORD>(m_nMaxNumber));
    }
    return TRUE;
}

void COXCustomizeInstanceManagerPage::SetupControls()
{
    COXCustomizePage::SetupControls(); // data into the controls, the layout manager attached anew

    m_nTimerID = SetTimer(kRefreshTimer, 1000, nullptr);
    // Without a range of its own a spin control runs from 100 down to 0, with its arrows reversed.
    m_spinMax.SetRange32(kMinNumber, kMaxNumber);

    m_listInstances.InsertColumn(0, u"Instance", LVCFMT_LEFT, 100);
    m_listInstances.InsertColumn(1, u"PID", LVCFMT_CENTER, 40);
    m_listInstances.InsertColumn(2, u"Status", LVCFMT_CENTER, 50);
    PopulateInstanceList();

    m_count.SetTextColor(RGB(0, 0, 128));
    // The size is in tenths of a point, so 140 is 14 points. The font is a member because the
    // control only borrows it, and it is kept if the page's window is created again.
    if (!m_fontCount.GetSafeHandle()) m_fontCount.CreatePointFont(140, u"Times New Roman");
    m_count.SetTextFont(&m_fontCount);

    using L = COXLayoutManager;
    for (UINT id : {UINT(IDC_SEP_OPTIONS), UINT(IDC_SEP_RUNNING)})
        m_LayoutManager.SetConstraint(id, L::OX_LMS_LEFT | L::OX_LMS_RIGHT);
    m_LayoutManager.SetConstraint(IDC_INSTANCES, L::OX_LMS_ANY);
    for (UINT id : {UINT(IDC_SEP_OPERATIONS), UINT(IDC_CLOSE), UINT(IDC_SWITCH_TO), UINT(IDC_BRING_TO_FRONT),
                    UINT(IDC_MAXIMIZE), UINT(IDC_MINIMIZE), UINT(IDC_RESTORE)})
        m_LayoutManager.SetConstraint(id, L::OX_LMS_RIGHT);

    // Raised only now, so that notifications sent while the list was being filled were ignored.
    // The values go into the controls before UpdateControls, which reads them back.
    m_bInitialized = TRUE;
    UpdateData(FALSE);
    UpdateControls();
}

void COXCustomizeInstanceManagerPage::PopulateInstanceList()
{
    CString text;
    text.Format(u"%d", static_cast<int>(m_instanceManager.GetInstanceCount()));
    m_count.SetWindowText(text);
    // Clearing the rows also drops the selection, so the list is rebuilt only when needed.
    m_listInstances.DeleteAllItems();
    CDWordArray ids;
    m_instanceManager.GetInstanceList(ids);
    const DWORD self = ::GetCurrentProcessId();
    for (INT_PTR i = 0; i < ids.GetSize(); ++i) {
        const int row = static_cast<int>(i);
        text.Format(u"Instance %d", row + 1);
        m_listInstances.InsertItem(row, text);
        text.Format(u"%d", static_cast<int>(ids[i]));
        m_listInstances.SetItemText(row, 1, text);
        m_listInstances.SetItemText(row, 2, ids[i] == self ? u"Current" : u"");
        // GetSelectedInstance depends on this id. A second entry with id 4120 becomes row 1, shown
        // as "Instance 2", with 4120 as its item data.
        m_listInstances.SetItemData(row, ids[i]);
    }
}

DWORD COXCustomizeInstanceManagerPage::GetSelectedInstance() const
{
    const int row = m_listInstances.GetNextItem(-1, LVNI_SELECTED);
    // Zero can stand for no selection because no application process has that id.
    return row < 0 ? 0 : static_cast<DWORD>(m_listInstances.GetItemData(row));
}

void COXCustomizeInstanceManagerPage::UpdateControls()
{
    // An out-of-range number makes UpdateData fail, and the buttons then keep their present state.
    if (!m_bInitialized || !UpdateData(TRUE)) return;
    GetDlgItem(IDC_MAX_NUMBER)->EnableWindow(m_nLimitMode == kLimitTo);
    GetDlgItem(IDC_MAX_SPIN)->EnableWindow(m_nLimitMode == kLimitTo);

    const DWORD pid = GetSelectedInstance();
    const bool other = pid && pid != ::GetCurrentProcessId();
    HWND hwnd = pid ? COXInstanceManager::FindMainWindow(pid) : nullptr;
    const DWORD style = hwnd ? static_cast<DWORD>(::GetWindowLong(hwnd, GWL_STYLE)) : 0;
    const bool sysMenu = (style & WS_SYSMENU) != 0;
    const bool canMaximize = sysMenu && (style & WS_MAXIMIZEBOX) && !(style & WS_MAXIMIZE);
    const bool canMinimize = sysMenu && (style & WS_MINIMIZEBOX) && !(style & WS_MINIMIZE);
    // A minimised window cannot be minimised again, so the first half holds; a maximised one still
    // can be, so the second half is needed. An ordinary window with a minimise box meets neither
    // and leaves Restore disabled.
    const bool canRestore = sysMenu && (!canMinimize || ((style & WS_MAXIMIZEBOX) && (style & WS_MAXIMIZE)));
    // Close is offered for this very process too, while the next two need another instance.
    GetDlgItem(IDC_CLOSE)->EnableWindow(pid != 0);
    GetDlgItem(IDC_SWITCH_TO)->EnableWindow(other);
    GetDlgItem(IDC_BRING_TO_FRONT)->EnableWindow(other);
    GetDlgItem(IDC_MAXIMIZE)->EnableWindow(pid && canMaximize);
    GetDlgItem(IDC_MINIMIZE)->EnableWindow(pid && canMinimize);
    GetDlgItem(IDC_RESTORE)->EnableWindow(pid && canRestore);
}

void COXCustomizeInstanceManagerPage::OnClose()
{
    if (DWORD pid = GetSelectedInstance()) m_instanceManager.CloseInstance(pid);
    UpdateControls();
}

void COXCustomizeInstanceManagerPage::OnSwitchTo()
{
    if (HWND hwnd = COXInstanceManager::FindMainWindow(GetSelectedInstance())) {
        ::SetForegroundWindow(hwnd);
        // Bringing a window to the foreground does not open it when it is minimised.
        if (::IsIconic(hwnd)) SysCommand(hwnd, SC_RESTORE);
    }
    UpdateControls();
}

void COXCustomizeInstanceManagerPage::OnBringToFront()
{
    if (HWND hwnd = COXInstanceManager::FindMainWindow(GetSelectedInstance())) {
        if (::IsIconic(hwnd)) {
            SysCommand(hwnd, SC_RESTORE);
            MainWindowToForeground();
        } else {
            // The window is placed directly behind this program's main window without being
            // activated, so it rises above the others while the user stays here. The asynchronous
            // flag avoids waiting for the other process.
            CWnd* main = AfxGetMainWnd();
            ::SetWindowPos(hwnd, main ? main->m_hWnd : HWND_TOP, 0, 0, 0, 0,
                           SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_ASYNCWINDOWPOS);
        }
    }
    UpdateControls();
}

void COXCustomizeInstanceManagerPage::OnMaximize()
{
    if (HWND hwnd = COXInstanceManager::FindMainWindow(GetSelectedInstance())) {
        // Read before the command, which ends the minimised state.
        const bool wasIconic = ::IsIconic(hwnd);
        SysCommand(hwnd, SC_MAXIMIZE);
        if (wasIconic) MainWindowToForeground();
    }
    UpdateControls();
}

void COXCustomizeInstanceManagerPage::OnMinimize()
{
    if (HWND hwnd = COXInstanceManager::FindMainWindow(GetSelectedInstance())) SysCommand(hwnd, SC_MINIMIZE);
    UpdateControls();
}

void COXCustomizeInstanceManagerPage::OnRestore()
{
    if (HWND hwnd = COXInstanceManager::FindMainWindow(GetSelectedInstance())) {
        const bool wasIconic = ::IsIconic(hwnd);
        SysCommand(hwnd, SC_RESTORE);
        if (wasIconic) MainWindowToForeground();
    }
    UpdateControls();
}

// Serves all three radio buttons: the number field follows the mode at once, but the limit itself
// changes only in ApplyChanges.
void COXCustomizeInstanceManagerPage::OnLimitMode() { UpdateControls(); }

void COXCustomizeInstanceManagerPage::OnChangeMaxNumber()
{
    // An out-of-range number is reported as it is typed.
    if (m_bInitialized) UpdateData(TRUE);
}

void COXCustomizeInstanceManagerPage::OnItemChangedInstances(NMHDR*, LRESULT* pResult)
{
    UpdateControls();
    *pResult = 0;
}

void COXCustomizeInstanceManagerPage::OnTimer(UINT_PTR nIDEvent)
{
    // The id is zero when the timer could not be started or has been stopped; such ticks, and
    // those of other timers, go to the base class.
    if (nIDEvent != m_nTimerID || !m_nTimerID) {
        COXCustomizePage::OnTimer(nIDEvent);
        return;
    }
    // Comparing counts first spares the user's selection on ticks where nothing changed.
    if (static_cast<int>(m_instanceManager.GetInstanceCount()) != m_listInstances.GetItemCount())
        PopulateInstanceList();
}

void COXCustomizeInstanceManagerPage::OnDestroy()
{
    if (m_LayoutManager.GetContainer()) m_LayoutManager.Detach();
    // From here on late control notifications no longer reach for controls that are going away,
    // and a recreated page starts as uninitialised.
    m_bInitialized = FALSE;
    COXCustomizePage::OnDestroy();
    if (m_nTimerID) KillTimer(m_nTimerID);
    m_nTimerID = 0;
}
