/*
 * A locked first-in, first-out queue: Push appends and posts a notice, Take removes the oldest
 * event or returns nothing.
 */
#include "java/msvm/MsvmInbox.h"

#include "java/LaunchMsjDebuggee.h"

#include "app/shared/MainWndMessaging.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/win/winuser.h"

void MsvmInbox::Push(const MsvmEvent& event)
{
    {
        std::lock_guard held(m_lock);
        m_events.push_back(event);
    }
    // Without a main window no notice goes out, but the event stays queued.
    if (HWND main = GetMainFrameWindow()) ::PostMessage(main, UM_MSJDEBUG_NOTIFY, kMsjDebugEventsWaiting, 0);
}

std::optional<MsvmEvent> MsvmInbox::Take()
{
    std::lock_guard held(m_lock);
    if (m_events.empty()) return std::nullopt;
    MsvmEvent event = m_events.front();
    m_events.pop_front();
    return event;
}
