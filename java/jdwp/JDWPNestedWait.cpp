#include "java/jdwp/JDWPNestedWait.h"

#include "app/shared/PumpOneMessage.h"

#include "java/jdwp/CJDWChannel.h"
#include "java/jdwp/CJPDASession.h"

#include "platform/base/synch.h"
#include "platform/win/winuser.h"

#include <memory>

namespace {

// Used on the socket thread only, like everything the connection holds.
std::vector<std::unique_ptr<CJDWChannel>> g_spareChannels;
std::vector<CJDWChannel*> g_channelsInUse;

} // namespace

void JDWPNestedWait::SetMainChannel(CJDWChannel* channel)
{
    g_channelsInUse.clear();
    if (channel) g_channelsInUse.push_back(channel);
}

void JDWPNestedWait::ReleaseSpareChannels()
{
    g_spareChannels.clear();
    g_channelsInUse.clear();
}

JDWPNestedWait::JDWPNestedWait() : m_session(CJPDASession::Active())
{
    if (!m_session) return;
    if (!g_spareChannels.empty()) {
        m_channel = g_spareChannels.back().release();
        g_spareChannels.pop_back();
    } else {
        m_channel = new CJDWChannel(m_session);
    }
    m_channel->Reset(m_session, m_session->m_socket);
    // A packet the outer framing object has begun to receive (it is not
    // handling one) goes on here; bytes sent halfway are finished first, so
    // that two packets never mix on the wire.
    if (!g_channelsInUse.empty()) {
        CJDWChannel* outer = g_channelsInUse.back();
        outer->FlushSend();
        if (!outer->Dispatching()) m_channel->TakePartialPacket(*outer);
    }
    g_channelsInUse.push_back(m_channel);
}

JDWPNestedWait::~JDWPNestedWait()
{
    if (!m_channel) return;
    if (!g_channelsInUse.empty() && g_channelsInUse.back() == m_channel) g_channelsInUse.pop_back();
    if (m_channel->Ended()) m_session->m_connectionEnded = true;
    g_spareChannels.emplace_back(m_channel);
}

bool JDWPNestedWait::Until(const std::function<bool()>& done)
{
    if (!m_channel) return false;
    for (;;) {
        // A packet begun is always read to its end before the wait returns.
        if (m_channel->ReceiveIdle() && done()) return true;
        if (!PumpConnectionOnce()) return false;
    }
}

bool JDWPNestedWait::PumpConnectionOnce()
{
    CJPDASession& s = *m_session;
    if (s.m_connectionEnded || m_channel->Ended()) {
        s.m_connectionEnded = true;
        return false;
    }
    HANDLE fifth = s.m_stopEvent ? s.m_stopEvent : s.m_process;
    HANDLE handles[5] = {s.m_quitEvent, s.m_queueEvent, s.m_networkEvent, fifth, s.m_duplicateEvent};
    DWORD count = 5;
    if (!fifth) {
        handles[3] = s.m_duplicateEvent;
        count = 4;
    }
    const DWORD r = MsgWaitForMultipleObjects(count, handles, FALSE, 10, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0 || (fifth && r == WAIT_OBJECT_0 + 3)) {
        // The quit event is taken here: the socket thread's loop must learn
        // of it through the ended flag.
        s.m_connectionEnded = true;
        return false;
    }
    if (r == WAIT_OBJECT_0 + 2) {
        WSANETWORKEVENTS what{};
        if (WSAEnumNetworkEvents(s.m_socket, s.m_networkEvent, &what) != 0) {
            s.m_connectionEnded = true;
            return false;
        }
        if (what.lNetworkEvents & FD_READ) m_channel->ReceiveAndDispatch();
        if (what.lNetworkEvents & FD_WRITE) m_channel->SendQueued();
        // Data still waiting is read before the close is taken.
        if ((what.lNetworkEvents & FD_CLOSE) && !(what.lNetworkEvents & FD_READ)) {
            s.m_connectionEnded = true;
            return false;
        }
    } else if (r == WAIT_OBJECT_0 + 1 || r == WAIT_TIMEOUT) {
        m_channel->SendQueued();
    } else if (r == WAIT_OBJECT_0 + count - 1) {
        ResetEvent(s.m_duplicateEvent);
    } else if (r == WAIT_OBJECT_0 + count) {
        while (PumpOneMessage()) {
        }
    } else {
        s.m_connectionEnded = true;
        return false;
    }
    if (m_channel->Ended()) s.m_connectionEnded = true;
    return !s.m_connectionEnded;
}
