/*
 * Runs one wire-protocol connection for the VM debugger: Listen starts a socket thread that owns
 * the session, and requests are queued on that session from the calling thread. Replies come back
 * through MsvmReply objects that Wait watches, events through the inbox that DeliverEvents empties
 * into the sink. The Link is the only way to the session, and its lock must be held while the
 * session pointer is used. When the thread lets go of the session it clears that pointer, signals
 * `ended` and pushes kEnded, in this order.
 */
#include "java/msvm/MsvmConnection.h"

#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/JDWPConstants.h"
#include "java/jdwp/JDWPPacketIdCounter.h"
#include "java/jdwp/JDWPSocketThread.h"
#include "java/msvm/MsvmEventRequestCommand.h"
#include "java/msvm/MsvmInbox.h"
#include "java/msvm/MsvmReply.h"
#include "java/msvm/MsvmRequestCommand.h"

#include "app/shared/OutputLines.h"
#include "app/shared/PumpOneMessage.h"
#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/base/wintime.h"
#include "platform/base/thread.h"

#include <mutex>

// Shared by the connection and the session's end callback, so it stays valid whichever goes first.
// `lock` guards `session`; `ended` is a manual-reset event and stays signalled for every later
// wait.
struct MsvmConnection::Link {
    Link() : ended(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}
    ~Link() { CloseHandle(ended); }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    std::mutex lock;
    CJPDASession* session = nullptr;
    // Signalled once the socket thread has let go of the session.
    HANDLE ended;
};

namespace {

// Holds the running connection alive until its kEnded event is taken in DeliverEvents.
std::shared_ptr<MsvmConnection> g_current;

DWORD WINAPI SocketThreadMain(LPVOID session) { return JDWPSocketThread(static_cast<CJPDASession*>(session)); }

// Waits up to the reply limit for `awaited` while serving this thread's
// messages (the socket thread may send to it); WAIT_OBJECT_0 when it came,
// WAIT_OBJECT_0 + 1 when `ended` came first, WAIT_TIMEOUT after the limit.
DWORD ServedWait(HANDLE awaited, HANDLE ended)
{
    // When both are signalled the lower index is reported, so an answer that arrived counts before
    // the end of the connection.
    const HANDLE waits[2] = {awaited, ended};
    const DWORD start = GetTickCount();
    for (;;) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms. Counting from the start keeps a stream of messages from extending the
        // limit.
        const DWORD spent = GetTickCount() - start;
        if (spent >= MsvmConnection::kReplyLimit) return WAIT_TIMEOUT;
        const DWORD r = MsgWaitForMultipleObjects(2, waits, FALSE, MsvmConnection::kReplyLimit - spent, QS_ALLINPUT);
        // WAIT_OBJECT_0 + 2 means that messages are waiting; they are pumped and the wait goes on
        // with the time left. A failed wait is reported as a timeout.
        if (r != WAIT_OBJECT_0 + 2) return r == WAIT_OBJECT_0 || r == WAIT_OBJECT_0 + 1 ? r : WAIT_TIMEOUT;
        while (PumpOneMessage()) {
        }
    }
}

} // namespace

MsvmConnection::~MsvmConnection()
{
    // Only asks the socket thread to stop and does not wait for it; the thread keeps what it needs
    // through the shared Link and inbox.
    End();
}

std::shared_ptr<MsvmConnection> MsvmConnection::Current() { return g_current; }

std::shared_ptr<MsvmConnection> MsvmConnection::Listen(EventSink sink)
{
    // The wire-protocol state is one for the program: a second connection
    // would reset the running one's under it.
    if (CJPDASession::Active() || g_current) {
        WriteOutput(u"Error: Another Java debugging connection is running\r\n", -1, nullptr, 1, 1);
        return nullptr;
    }
    std::shared_ptr<MsvmConnection> connection(new MsvmConnection);
    connection->m_sink = std::move(sink);
    connection->m_inbox = std::make_shared<MsvmInbox>();
    connection->m_link = std::make_shared<Link>();

    JDWPPacketIdCounter::Reset();
    auto* session = new CJPDASession;
    session->m_listen = true;
    // Port 0 lets the system pick a free port; the real number arrives through m_onListening.
    session->m_port = 0;
    session->m_output = [](const CString& text) { WriteOutput(text, -1, nullptr, 1, 1); };
    HANDLE listening = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    auto port = std::make_shared<int>(0);
    session->m_onListening = [listening, port](int bound) {
        *port = bound;
        SetEvent(listening);
    };
    const std::shared_ptr<Link> link = connection->m_link;
    const std::shared_ptr<MsvmInbox> inbox = connection->m_inbox;
    // The callback holds the link and the inbox but not the connection, so a running thread does
    // not keep the connection alive.
    session->m_ended = [link, inbox] {
        {
            // Taking the lock makes the thread wait for a request that is just being queued; after
            // this nobody reaches the session through the link.
            std::lock_guard held(link->lock);
            link->session = nullptr;
        }
        SetEvent(link->ended);
        MsvmEvent event;
        event.kind = MsvmEvent::kEnded;
        inbox->Push(event);
    };
    link->session = session;

    // The VM answers nothing before it has started: the reply to this first
    // request tells that it is there.
    auto started = std::make_shared<MsvmReply>();
    started->m_onComplete = [inbox] {
        MsvmEvent event;
        event.kind = MsvmEvent::kStarted;
        inbox->Push(event);
    };
    // Queued before the thread exists, so it is the first request in the session's queue.
    auto* version = new MsvmRequestCommand(jdwp::SET_VIRTUAL_MACHINE, jdwp::CMD_VERSION, {}, started);
    version->AddRef();
    session->QueueCommand(version, false);
    version->Release();

    // Set before the thread starts, so that code on it finds the session active from its first
    // step.
    CJPDASession::SetActive(session);
    HANDLE thread = CreateThread(nullptr, 0, SocketThreadMain, session, 0, nullptr);
    if (!thread) {
        CJPDASession::SetActive(nullptr);
        link->session = nullptr;
        // Without a thread the session is still owned here. The callback is removed first so that
        // deleting the session cannot report an end.
        session->m_ended = nullptr;
        delete session;
        CloseHandle(listening);
        return nullptr;
    }
    // Closing the handle does not stop the thread; its end is learned from `ended` instead.
    CloseHandle(thread);
    const DWORD r = ServedWait(listening, link->ended);
    CloseHandle(listening);
    if (r != WAIT_OBJECT_0) {
        // The thread owns the session by now, so it is asked to quit rather than deleted here.
        connection->End();
        WriteOutput(u"Error: The Java debugger could not listen for the VM\r\n", -1, nullptr, 1, 1);
        return nullptr;
    }
    connection->m_port = *port;
    // Published only after the port is known, so Current() does not return a connection that is
    // still being set up.
    g_current = connection;
    return connection;
}

void MsvmConnection::DeliverEvents()
{
    // A call made while an event is handled serves messages: the events that
    // come meanwhile wait for the handler to return.
    static bool delivering = false;
    if (delivering) return;
    delivering = true;
    for (;;) {
        // The local pointer keeps the connection and its sink alive while the sink runs, even
        // after g_current has been reset.
        const std::shared_ptr<MsvmConnection> connection = g_current;
        if (!connection) break;
        std::optional<MsvmEvent> event = connection->m_inbox->Take();
        if (!event) break;
        // Reset before the sink is called, so the handler of kEnded already finds Current() null.
        if (event->kind == MsvmEvent::kEnded && g_current == connection) g_current.reset();
        if (connection->m_sink) connection->m_sink(*event);
    }
    delivering = false;
}

bool MsvmConnection::Ended() const { return WaitForSingleObject(m_link->ended, 0) == WAIT_OBJECT_0; }

void MsvmConnection::End()
{
    // Under the lock the session cannot be let go between the test and the SetEvent. After the end
    // this does nothing, so repeated calls are harmless.
    std::lock_guard held(m_link->lock);
    if (m_link->session) SetEvent(m_link->session->m_quitEvent);
}

std::optional<std::vector<std::uint8_t>> MsvmConnection::Call(std::uint8_t commandSet, std::uint8_t command,
                                                              const MsvmBytes& data)
{
    auto reply = std::make_shared<MsvmReply>();
    {
        // The lock covers only the queueing and is released before the wait. The socket thread
        // needs the same lock to end the session, so holding it longer would block that thread.
        std::lock_guard held(m_link->lock);
        if (!m_link->session) return std::nullopt;
        auto* request = new MsvmRequestCommand(commandSet, command, data.Data(), reply);
        request->AddRef();
        m_link->session->QueueCommand(request, false);
        request->Release();
    }
    return Wait(reply);
}

void MsvmConnection::Send(std::uint8_t commandSet, std::uint8_t command, const MsvmBytes& data)
{
    std::lock_guard held(m_link->lock);
    if (!m_link->session) return;
    // The reply object is there because the command needs one; its result is dropped.
    auto* request = new MsvmRequestCommand(commandSet, command, data.Data(), std::make_shared<MsvmReply>());
    request->AddRef();
    m_link->session->QueueCommand(request, false);
    request->Release();
}

int MsvmConnection::SetEventRequest(std::uint8_t kind, std::uint8_t suspendPolicy, int count,
                                    const MsvmBytes& modifiers, bool once)
{
    auto reply = std::make_shared<MsvmReply>();
    {
        std::lock_guard held(m_link->lock);
        if (!m_link->session) return -1;
        auto* request =
            new MsvmEventRequestCommand(kind, suspendPolicy, count, modifiers.Data(), once, reply, m_inbox);
        request->AddRef();
        m_link->session->QueueCommand(request, false);
        request->Release();
    }
    const auto body = Wait(reply);
    // The reply to a set request is just the four bytes of the request id, highest first: 00 00 01
    // 02 gives 258.
    if (!body || body->size() != 4) return -1;
    return int(std::uint32_t((*body)[0]) << 24 | std::uint32_t((*body)[1]) << 16 | std::uint32_t((*body)[2]) << 8 |
               (*body)[3]);
}

void MsvmConnection::ClearEventRequest(std::uint8_t kind, int requestId)
{
    // Accepts the -1 of a failed SetEventRequest, so callers can clear without checking first.
    if (requestId < 0) return;
    Send(jdwp::SET_EVENT_REQUEST, jdwp::CMD_CLEAR, MsvmBytes().U8(kind).I32(requestId));
}

std::optional<std::vector<std::uint8_t>> MsvmConnection::Wait(const std::shared_ptr<MsvmReply>& reply) const
{
    // Done is asked again after a failed wait, because the reply may have come in just as the
    // limit passed or the connection ended.
    if (!reply->Done() && ServedWait(reply->Event(), m_link->ended) != WAIT_OBJECT_0 && !reply->Done())
        return std::nullopt;
    if (reply->Error() != 0) return std::nullopt;
    return reply->Body();
}
