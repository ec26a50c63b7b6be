/*
 * Drives a progress dialog that may belong to another thread, by way of its window handle.
 * MakeDialog comes first: it fills m_hDialog and m_pRun, on which the other methods rest. The
 * members that take an argument hand it to ToDialog, which looks the window up afresh on each call
 * and answers 0 when it is gone. OnFinalRelease undoes MakeDialog in order: it unbinds the run,
 * asks the dialog to close, then gives the reference back.
 */
#include "scriptobjects/ui/CXProgressBar.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/ScriptParams.h"
#include "controls/CProgressDialog.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/win/winuser.h"
#include "scripting/CXScript.h"
#include "scripting/objects/HostMemberTable.h"

IMPLEMENT_DYNAMIC(CXProgressBar, CCmdTarget)

BEGIN_DISPATCH_MAP(CXProgressBar, CCmdTarget)
    DISP_PROPERTY_EX(CXProgressBar, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXProgressBar, "show", Show, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CXProgressBar, "close", Close, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CXProgressBar, "setRange", SetRange, VT_EMPTY, VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXProgressBar, "setPosition", SetPosition, VT_I4, VTS_VARIANT)
    DISP_FUNCTION(CXProgressBar, "setStepSize", SetStepSize, VT_I4, VTS_VARIANT)
    DISP_FUNCTION(CXProgressBar, "step", Step, VT_I4, VTS_NONE)
    DISP_FUNCTION(CXProgressBar, "setMessage", SetMessage, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CXProgressBar, "offset", Offset, VT_I4, VTS_VARIANT)
END_DISPATCH_MAP()

namespace {

// Initialised for its side effect: the comma expression registers the name during static
// initialisation and then yields true.
const bool kRegistered = (RegisterHostTarget(u"ProgressBar"), true);

// How long a going object waits for the dialog to let go of its run.
constexpr UINT kUnbindTimeoutMs = 5000;

} // namespace

const CLSID& CXProgressBar::ClassId()
{
    static const CLSID id = {0xA9563421, 0x2B63, 0x11D0, {0xA7, 0x74, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
    return id;
}

CXProgressBar::CXProgressBar() { EnableAutomation(); }

bool CXProgressBar::MakeDialog(CXScript* run, LPCTSTR title, LPCTSTR message, long low, long high, long step)
{
    // The answer is a CWnd pointer carried in the LRESULT. A null pointer and a CWnd without a
    // window both end in false, before a member is changed.
    auto* dialog = reinterpret_cast<CWnd*>(
        SendToMainFrame(UM_CREATE_PROGRESS_DIALOG, 0, reinterpret_cast<LPARAM>(message ? message : u"")));
    const HWND window = dialog ? dialog->GetSafeHwnd() : nullptr;
    if (!window) return false;
    m_hDialog = window;
    // The reference is taken before the dialog is told of the run, so the pointer it receives is
    // already kept alive.
    if (run) {
        run->ExternalAddRef();
        m_pRun = run;
    }
    ::SendMessage(window, UM_PROGRESS_SET_STOP_COMMAND, 0, reinterpret_cast<LPARAM>(run));
    ::SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title ? title : u""));
    ::SendMessage(window, UM_PROGRESS_SET_MESSAGE, 0, reinterpret_cast<LPARAM>(message ? message : u""));
    // Equal or reversed bounds are not sent: low 0 with high 0 leaves the dialog's range as it was
    // made.
    if (low < high) ::SendMessage(window, UM_PROGRESS_SET_RANGE, static_cast<WPARAM>(low), high);
    if (step > 0) ::SendMessage(window, UM_PROGRESS_SET_STEP, 0, step);
    return true;
}

// The handle is tested on each use because the window can be destroyed while a script still holds
// this object.
HWND CXProgressBar::DialogWindow() const { return m_hDialog && ::IsWindow(m_hDialog) ? m_hDialog : nullptr; }

void CXProgressBar::OnFinalRelease()
{
    if (const HWND window = DialogWindow()) {
        // The dialog lets go of the run before the run may go, so that a
        // Cancel clicked meanwhile never reaches a run that has ended.
        DWORD_PTR answer = 0;
        const bool unbound = !m_pRun || ::SendMessageTimeout(window, UM_PROGRESS_SET_STOP_COMMAND, 0, 0, 0,
                                                             kUnbindTimeoutMs, &answer) != 0;
        ::PostMessage(window, UM_PROGRESS_CLOSE, 0, 0);
        // A dialog that did not answer may still use the run: it stays.
        if (!unbound) m_pRun = nullptr;
    }
    // A run is still set here only if the dialog has let go of it or its window is gone; after a
    // timeout m_pRun is already null and the reference is not given back.
    if (m_pRun) m_pRun->ExternalRelease();
    m_pRun = nullptr;
    CCmdTarget::OnFinalRelease();
}

// SendMessage returns only after the dialog has handled the message, so text passed by pointer
// need not outlive the call.
LRESULT CXProgressBar::ToDialog(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND window = DialogWindow();
    if (!window) return 0;
    const LRESULT answer = ::SendMessage(window, message, wParam, lParam);
    PumpMessagesOnUiThread();
    return answer;
}

BSTR CXProgressBar::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"ProgressBar");
}

void CXProgressBar::Show()
{
    const HWND window = DialogWindow();
    if (!window) return;
    RunOnMainThread([window] { ::ShowWindow(window, SW_SHOW); });
    PumpMessagesOnUiThread();
}

void CXProgressBar::Close()
{
    // The close is only posted, so the window may still exist on return. m_hDialog keeps its
    // value; DialogWindow answers null once the window is destroyed.
    const HWND window = DialogWindow();
    if (!window) return;
    ::PostMessage(window, WM_CLOSE, 0, 0);
    PumpMessagesOnUiThread();
}

void CXProgressBar::SetRange(const VARIANT& lowValue, const VARIANT& highValue)
{
    const LONG low = GetIntParam(lowValue, u"1", u"ProgressBar.setRange()");
    const LONG high = GetIntParam(highValue, u"2", u"ProgressBar.setRange()");
    if (low < high) ToDialog(UM_PROGRESS_SET_RANGE, static_cast<WPARAM>(low), high);
}

long CXProgressBar::SetPosition(const VARIANT& positionValue)
{
    const LONG position = GetIntParam(positionValue, u"1", u"ProgressBar.setPosition()");
    // Without a dialog the script gets its own position back rather than ToDialog's 0.
    if (!DialogWindow()) return position;
    return static_cast<long>(ToDialog(UM_PROGRESS_SET_POS, 0, position));
}

long CXProgressBar::SetStepSize(const VARIANT& stepValue)
{
    const LONG step = GetIntParam(stepValue, u"1", u"ProgressBar.setStepSize()");
    // A step of 0 or less never reaches the dialog: -5 answers 0 and the step in use stays.
    if (step <= 0) return 0;
    return static_cast<long>(ToDialog(UM_PROGRESS_SET_STEP, 0, step));
}

long CXProgressBar::Step() { return static_cast<long>(ToDialog(UM_PROGRESS_STEP, 0, 0)); }

void CXProgressBar::SetMessage(LPCTSTR text)
{
    ToDialog(UM_PROGRESS_SET_MESSAGE, 0, reinterpret_cast<LPARAM>(text ? text : u""));
}

long CXProgressBar::Offset(const VARIANT& deltaValue)
{
    const LONG delta = GetIntParam(deltaValue, u"1", u"ProgressBar.offset()");
    return static_cast<long>(ToDialog(UM_PROGRESS_OFFSET, 0, delta));
}
