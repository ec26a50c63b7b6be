#include "editor/document/CLoadProgress.h"

#include "framework/FrameworkMessageIds.h"
#include "platform/base/path.h"
#include "platform/base/wintime.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/keyboard.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {

DWORD g_showAfterMs = 500;
DWORD g_lookEveryMs = 40;
CLoadProgress::CancelProbe g_cancelProbe = nullptr;
thread_local bool t_lastLoadCancelled = false;

// Paints what waits to be painted (the display's own events run with it).
// Bounded, so that a window that never validates cannot hold the load.
void PaintWindows()
{
    MSG msg;
    for (int i = 0; i < 64 && ::PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i) ::DispatchMessage(&msg);
}

HWND MainWindow()
{
    CWnd* main = AfxGetMainWnd();
    return main && ::IsWindow(main->m_hWnd) ? main->m_hWnd : nullptr;
}

// Only a load on the thread of the main window shows itself: another
// thread's load has no windows to paint and must not wait for that thread.
bool OnWindowThread()
{
    HWND main = MainWindow();
    return main && ::GetWindowThreadProcessId(main, nullptr) == ::GetCurrentThreadId();
}

void SetStatusText(LPCTSTR text)
{
    if (HWND main = MainWindow()) {
        ::SendMessage(main, UM_SET_STATUS_TEXT, 0, reinterpret_cast<LPARAM>(text));
        ::UpdateWindow(main);
    }
}

} // namespace

CLoadProgress::CLoadProgress(LPCTSTR path)
{
    const CString full = path ? path : u"";
    const int slash = std::max(full.ReverseFind(u'/'), full.ReverseFind(u'\\'));
    m_strName = full.Mid(slash + 1);
    m_bOnWindowThread = OnWindowThread();
    m_nStart = ::GetTickCount64();
    m_nNextLook = m_nStart + g_lookEveryMs;
    t_lastLoadCancelled = false;
}

CLoadProgress::~CLoadProgress()
{
    if (m_bCancelled) {
        t_lastLoadCancelled = true;
        SetStatusText(CString(u"Opening ") + m_strName + u" cancelled");
    } else if (m_bShown) {
        SetStatusText(u"");
    }
}

bool CLoadProgress::Step(int percent)
{
    if (m_bCancelled) return false;
    if (!m_bOnWindowThread || !m_bCancellable) return true;
    const unsigned long long now = ::GetTickCount64();
    if (now < m_nNextLook) return true;
    m_nNextLook = now + g_lookEveryMs;
    if (!m_bShown && now - m_nStart >= g_showAfterMs) m_bShown = true;
    LookAtWindows(percent < 0 ? 0 : percent > 100 ? 100 : percent);
    return !m_bCancelled;
}

void CLoadProgress::EndCancelling()
{
    if (!m_bCancellable) return;
    m_bCancellable = false;
    if (m_bShown) {
        CString text;
        text.Format(u"Opening %s: %d%%", static_cast<LPCTSTR>(m_strName), m_nShownPercent);
        SetStatusText(text);
    }
}

void CLoadProgress::LookAtWindows(int percent)
{
    if (m_bShown && percent != m_nShownPercent) {
        m_nShownPercent = percent;
        CString text;
        text.Format(u"Opening %s: %d%%  (Esc to cancel)", static_cast<LPCTSTR>(m_strName), percent);
        SetStatusText(text);
    }
    // The keyboard belongs to the load while its progress shows: Escape
    // stops it, other keys would reach a document that is not there yet.
    // Before that, keys wait in the queue for the document.
    if (m_bShown) {
        if (g_cancelProbe) {
            m_bCancelled = g_cancelProbe(percent);
        } else {
            MSG msg;
            while (::PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
                if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) m_bCancelled = true;
        }
    }
    // Only painting runs meanwhile: the rest of the queue waits until the
    // load is over.
    PaintWindows();
}

bool CLoadProgress::LastLoadCancelled() { return t_lastLoadCancelled; }

void CLoadProgress::SetTimings(DWORD showAfterMs, DWORD lookEveryMs)
{
    g_showAfterMs = showAfterMs;
    g_lookEveryMs = lookEveryMs;
}

void CLoadProgress::SetCancelProbe(CancelProbe probe) { g_cancelProbe = probe; }
