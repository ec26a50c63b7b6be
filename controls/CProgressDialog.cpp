/*
 * Builds a hidden modeless dialog from an in-memory template and steers it by window messages:
 * WindowProc turns each one into a message for the bar, a new text, a newly bound run or the end
 * of the window. Bind stores the run and decides whether Cancel is enabled; OnCancel hides the
 * window and interrupts the stored run. m_bDeleteWithWindow tells the two ways of dying apart: the
 * close message sets it so that PostNcDestroy deletes the object, and the destructor clears it.
 */
#include "controls/CProgressDialog.h"

#include "app/shell/CStopCommand.h"
#include "controls/ControlServices.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/commctrl/progress.h"
#include "platform/win/controls/stdctrls.h"

#include <utility>

IMPLEMENT_DYNAMIC(CProgressDialog, CDialog)

namespace {

const DLGTEMPLATE& ProgressTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        // No system menu and not visible: the script shows it when ready.
        t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
        t.cx = 230;
        t.cy = 62;
        t.title = u"Progress";
        t.items = {
            {u"Static", u"", CProgressDialog::IDC_MESSAGE, 7, 7, 216, 10, WS_VISIBLE | SS_LEFT | SS_NOPREFIX},
            {PROGRESS_CLASS, u"", CProgressDialog::IDC_PROGRESS, 7, 21, 216, 12, WS_VISIBLE | WS_BORDER},
            {u"Button", u"Cancel", IDCANCEL, 90, 41, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        };
        return t;
    }();
    return dialog;
}

} // namespace

CProgressDialog::CProgressDialog()
{
    // The progress bar's window class must be registered before the template is used, or the
    // dialog cannot create that control.
    INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&classes);
    CDialog::CreateIndirect(&ProgressTemplate(), AfxGetMainWnd());
}

CProgressDialog::~CProgressDialog()
{
    // DestroyWindow leads to PostNcDestroy, so the flag is cleared first: otherwise the object
    // would be deleted a second time from inside its own destructor.
    m_pRun = nullptr;
    m_bDeleteWithWindow = false;
    if (m_hWnd) DestroyWindow();
}

BOOL CProgressDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    if (m_hWnd) return TRUE;
    return CDialog::Create(nIDTemplate, pParentWnd);
}

BOOL CProgressDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    if (m_hWnd) return TRUE;
    return CDialog::CreateIndirect(lpDialogTemplate, pParentWnd);
}

void CProgressDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MESSAGE, m_strMessage);
}

void CProgressDialog::Bind(CXScript* run)
{
    m_pRun = run;
    // Cancel stops only the run the Stop menu would stop first: the newest.
    bool newest = false;
    if (run) {
        // The entry is compared with the head of the shared stop list, never read through. Without
        // a run, a hook or an entry, newest stays false and Cancel is disabled. The choice is made
        // once per binding and does not follow later changes of the list.
        const auto entryOf = TheControlServices().scriptStopEntry;
        CStopCommand* entry = entryOf ? entryOf(run) : nullptr;
        ::EnterCriticalSection(&g_stopListLock);
        newest = entry && entry == g_stopCommands;
        ::LeaveCriticalSection(&g_stopListLock);
    }
    if (CWnd* cancel = GetDlgItem(IDCANCEL)) cancel->EnableWindow(newest);
}

void CProgressDialog::OnCancel()
{
    // Escape reaches here too, even with Cancel disabled; the window stays
    // until its owner closes it.
    ShowWindow(SW_HIDE);
    // The run is taken out before it is interrupted, so a second Escape finds null and interrupts
    // nothing.
    if (CXScript* run = std::exchange(m_pRun, nullptr))
        if (const auto interrupt = TheControlServices().interruptScript) interrupt(run);
}

void CProgressDialog::PostNcDestroy()
{
    CDialog::PostNcDestroy();
    if (m_bDeleteWithWindow) delete this;
}

LRESULT CProgressDialog::ToBar(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND bar = ::GetDlgItem(m_hWnd, IDC_PROGRESS);
    return bar ? ::SendMessage(bar, message, wParam, lParam) : 0;
}

LRESULT CProgressDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case UM_PROGRESS_SET_RANGE:
        // The bar takes both limits packed into one value, low word first: 0 and 100 give
        // 0x00640000. A limit of 65536 would be cut to 0.
        ToBar(PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(wParam), static_cast<WORD>(lParam)));
        return 0;
    case UM_PROGRESS_SET_STEP: return ToBar(PBM_SETSTEP, static_cast<WPARAM>(lParam), 0);
    case UM_PROGRESS_SET_POS: return ToBar(PBM_SETPOS, static_cast<WPARAM>(lParam), 0);
    case UM_PROGRESS_STEP: return ToBar(PBM_STEPIT, 0, 0);
    case UM_PROGRESS_OFFSET: return ToBar(PBM_DELTAPOS, static_cast<WPARAM>(lParam), 0);
    case UM_PROGRESS_SET_MESSAGE:
        m_strMessage = lParam ? reinterpret_cast<LPCTSTR>(lParam) : u"";
        SetDlgItemText(IDC_MESSAGE, m_strMessage);
        return 0;
    case UM_PROGRESS_SET_STOP_COMMAND: Bind(reinterpret_cast<CXScript*>(lParam)); return 0;
    case UM_PROGRESS_CLOSE:
        // Both fields are set before DestroyWindow, because the object is deleted during that
        // call. Nothing after it may touch a member.
        m_pRun = nullptr;
        m_bDeleteWithWindow = true;
        DestroyWindow();
        return 0;
    case WM_CLOSE: ShowWindow(SW_HIDE); return 0;
    case WM_SHOWWINDOW:
        if (wParam) CenterWindow();
        break;
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
