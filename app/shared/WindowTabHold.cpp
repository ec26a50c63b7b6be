#include "app/shared/WindowTabHold.h"
#include "app/shared/MainWndMessaging.h"

#include "platform/mfc/CMDIFrameWnd.h"

namespace {
int g_windowTabHolds = 0;
bool g_windowTabsStale = false;
} // namespace

void HoldWindowTabs() { ++g_windowTabHolds; }

void ReleaseWindowTabs()
{
    if (g_windowTabHolds <= 0 || --g_windowTabHolds > 0) return;
    g_windowTabsStale = false;
    auto* frame = dynamic_cast<CMDIFrameWnd*>(g_pMainFrame);
    if (!frame || !::IsWindow(frame->m_hWnd)) return;
    frame->OnUpdateFrameTitle(TRUE);
    // The activations during the hold did not bring their tabs forward: the
    // active frame is activated again (nothing changes in the MDI client),
    // and its tab follows as it follows every activation.
    if (CMDIChildWnd* active = frame->MDIGetActive(); active && ::IsWindow(frame->m_hWndMDIClient))
        ::SendMessage(frame->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(active->m_hWnd), 0);
}

bool WindowTabsHeld() { return g_windowTabHolds > 0; }

void MarkWindowTabsStale()
{
    if (g_windowTabHolds > 0) g_windowTabsStale = true;
}

bool TakeStaleWindowTabs()
{
    const bool stale = g_windowTabsStale;
    g_windowTabsStale = false;
    return stale;
}
