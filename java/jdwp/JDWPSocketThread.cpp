/*
 * Runs one debug connection on the calling thread, from starting Winsock to deleting the session.
 * It clears what the last connection left, queues two first commands, opens a listening or
 * connecting socket, and then waits on events until one of them ends the loop. Arriving bytes go
 * to the handshake check until all 14 are there, and to the channel after that. The helpers share
 * a Connection and change its socket in place, so the loop copies the current socket to the
 * channel and the session. Once Winsock has started, every way out passes through EndThread.
 */
#include "java/jdwp/JDWPSocketThread.h"

#include "java/jdwp/CJDWChannel.h"
#include "java/jdwp/CJPDAIDSizesCommand.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/CJPDAVersionVMCommand.h"
#include "java/jdwp/CStopThreadCommand.h"
#include "java/jdwp/JDWPClassRegistry.h"
#include "java/jdwp/JDWPCommandTables.h"
#include "java/jdwp/JDWPNestedWait.h"
#include "java/jdwp/JDWPIDSizes.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/PumpOneMessage.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/base/sysinfo.h"
#include "platform/base/utf.h"
#include "platform/net/winsock.h"
#include "platform/win/winuser.h"

#include <cstring>
#include <string>

namespace {

constexpr long kAllEvents = FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE;
constexpr char kHandshake[] = "JDWP-Handshake";
// Leaves out the string's closing zero byte, which is not part of the handshake.
constexpr int kHandshakeLength = 14;
// With the 500 ms pause before each try, this gives a VM about five seconds to begin listening.
constexpr int kConnectRetries = 10;

// The event lives through all connection tries while the socket is replaced. handshakeReceived
// runs from 0 to 14, since the peer's answer may arrive in pieces.
struct Connection {
    CJPDASession* session;
    SOCKET socket = INVALID_SOCKET;
    WSAEVENT event = WSA_INVALID_EVENT;
    bool handshakeSent = false;
    int handshakeReceived = 0;
    int retries = 0;
    // Tools/Stop's entry while the debugger started no program.
    CStopThreadCommand* stopEntry = nullptr;

    // May run twice: a failed setup closes here and EndThread does so again, so each handle is
    // marked invalid once it is closed.
    void Close()
    {
        if (socket != INVALID_SOCKET) {
            shutdown(socket, SD_BOTH);
            closesocket(socket);
            socket = INVALID_SOCKET;
        }
        if (event != WSA_INVALID_EVENT) {
            WSACloseEvent(event);
            event = WSA_INVALID_EVENT;
        }
    }
};

void ReportConnectionError(CJPDASession& session, int code)
{
    char16_t text[501] = {};
    FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(code), 0,
                  reinterpret_cast<LPWSTR>(text), 500, nullptr);
    CString line(text);
    // The system's text brings its own line break; it is cut so that exactly one is written.
    line.TrimRight(u"\r\n");
    session.Write(line + u"\r\n");
    session.Write(session.m_stopEvent ? u"Check to make sure you started a java process on the target machine.\r\n"
                                      : u"Check to make sure you do not have an orphaned java process on the target "
                                        u"machine.\r\n");
}

// Returns 0 when listening and -1 on failure, with the connection already closed. Host "*" listens
// on all interfaces, an empty host on loopback only, and any other name on the address it resolves
// to.
int JDWPListen(Connection& c)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    const std::string host = vesk::Utf16ToUtf8(static_cast<LPCTSTR>(c.session->m_host));
    if (host == "*") {
        address.sin_addr.s_addr = htonl(INADDR_ANY);
    } else if (host.empty()) {
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    } else {
        hostent* entry = gethostbyname(host.c_str());
        if (!entry || !entry->h_addr_list[0]) {
            c.Close();
            return -1;
        }
        std::memcpy(&address.sin_addr, entry->h_addr_list[0], sizeof address.sin_addr);
    }
    address.sin_port = htons(static_cast<unsigned short>(c.session->m_port));
    int on = 1;
    setsockopt(c.socket, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), int(sizeof on));
    if (bind(c.socket, reinterpret_cast<sockaddr*>(&address), int(sizeof address)) == SOCKET_ERROR ||
        (listen(c.socket, 1) == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK)) {
        c.Close();
        return -1;
    }
    if (c.session->m_onListening) {
        int size = sizeof address;
        // With port 0 the system picks a free port at bind, so the real one is read back from the
        // socket before it is announced.
        getsockname(c.socket, reinterpret_cast<sockaddr*>(&address), &size);
        c.session->m_onListening(ntohs(address.sin_port));
    }
    return 0;
}

// Takes the VM's connection in place of the listening socket.
bool AcceptVM(Connection& c)
{
    SOCKET accepted = accept(c.socket, nullptr, nullptr);
    if (accepted == INVALID_SOCKET) return WSAGetLastError() == WSAEWOULDBLOCK;
    // One VM is served per connection, so the listening socket goes as soon as the VM's own is
    // there.
    closesocket(c.socket);
    c.socket = accepted;
    return WSAEventSelect(c.socket, c.event, kAllEvents) == 0;
}

// Has three results: 0 when the connection is made or under way, a positive error code when
// another try makes sense, and -1 when the failure has been reported and the connection closed.
// Callers must tell the last two apart.
int JDWPConnect(Connection& c)
{
    std::string host = vesk::Utf16ToUtf8(static_cast<LPCTSTR>(c.session->m_host));
    if (host.empty()) host = "localhost";
    hostent* entry = gethostbyname(host.c_str());
    if (!entry || !entry->h_addr_list[0]) {
        ReportConnectionError(*c.session, WSAGetLastError());
        c.Close();
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    std::memcpy(&address.sin_addr, entry->h_addr_list[0], sizeof address.sin_addr);
    address.sin_port = htons(static_cast<unsigned short>(c.session->m_port));
    // WSAEventSelect has made the socket non-blocking, so "would block" is the normal answer here
    // and the outcome comes later as FD_CONNECT.
    if (connect(c.socket, reinterpret_cast<sockaddr*>(&address), int(sizeof address)) == 0 ||
        WSAGetLastError() == WSAEWOULDBLOCK)
        return 0;
    const int error = WSAGetLastError();
    // Refused at once (loopback answers so): retried as a failed connect event.
    if (error == WSAECONNREFUSED || error == WSAENETUNREACH || error == WSAETIMEDOUT) return error;
    ReportConnectionError(*c.session, error);
    c.Close();
    return -1;
}

bool NewSocket(Connection& c);

// After a failed connect: true to go on (another try is under way).
bool RetryConnect(Connection& c, int error)
{
    // Goes round again only when a try fails at once; a later failure comes back through the event
    // loop. Both paths count in c.retries, so the limit covers them together: ten failures lead to
    // another try, the eleventh is reported.
    for (;;) {
        if ((error != WSAECONNREFUSED && error != WSAENETUNREACH && error != WSAETIMEDOUT) ||
            c.retries >= kConnectRetries) {
            ReportConnectionError(*c.session, error);
            return false;
        }
        ++c.retries;
        // A VM started with server=y needs a moment to listen.
        if (WaitForSingleObject(c.session->m_quitEvent, 500) == WAIT_OBJECT_0) return false;
        if (!NewSocket(c)) return false;
        error = JDWPConnect(c);
        if (error == 0) return true;
        // JDWPConnect has already reported this error.
        if (error < 0) return false;
    }
}

// A new socket for another try at connecting.
bool NewSocket(Connection& c)
{
    // The event selection belongs to the socket, so it is made anew for each one. The event itself
    // stays the same, which keeps the handle in the session's m_networkEvent valid.
    if (c.socket != INVALID_SOCKET) closesocket(c.socket);
    c.socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    return c.socket != INVALID_SOCKET && WSAEventSelect(c.socket, c.event, kAllEvents) == 0;
}

void SendHandshake(Connection& c, CJDWChannel& channel)
{
    // From now on queue wake-ups and timeouts may send, and the thread's result counts as a
    // connection.
    c.handshakeSent = true;
    std::uint8_t* buffer = channel.StartSend(kHandshakeLength);
    std::memcpy(buffer, kHandshake, kHandshakeLength);
    channel.SendQueued();
}

void EndThread(Connection& c, CJPDASession* session)
{
    // Comes first, so that nobody finds the session through Active while it is being taken apart.
    CJPDASession::SetActive(nullptr);
    c.Close();
    if (c.stopEntry) {
        // Still listed: this thread deletes it; else Tools/Stop has it.
        if (CStopCommand::Withdraw(c.stopEntry)) delete c.stopEntry;
        c.stopEntry = nullptr;
        // A program the debugger started has its own end script; a VM
        // started elsewhere ends here.
        if (!session->m_cleanupPath.IsEmpty() && GetMainFrameWindow())
            SendToMainFrame(UM_RUN_EVENT_SCRIPT_TEXT, reinterpret_cast<WPARAM>(session->m_cleanupPath.GetString()),
                            reinterpret_cast<LPARAM>(u""));
    }
    if (session->m_stopEvent) {
        CloseHandle(session->m_stopEvent);
        session->m_stopEvent = nullptr;
    }
    // The spare channels were made for this session and go while it still exists. This also
    // forgets the main channel, a local of the thread function, before that function returns.
    JDWPNestedWait::ReleaseSpareChannels();
    JDWPCommandTables::Instance().Clear();
    delete session;
    JDWPClassRegistry::Clear();
    // Pairs with the WSAStartup of the thread function and comes after the sockets are closed.
    WSACleanup();
}

} // namespace

// Takes ownership of the session and deletes it on every return path, so the caller must not use
// the pointer once the thread may have ended.
DWORD JDWPSocketThread(CJPDASession* session)
{
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 0), &data) != 0) {
        // EndThread is no use here, as its WSACleanup would have no successful WSAStartup to
        // match. Another session may be the active one, so only this one is taken out.
        if (CJPDASession::Active() == session) CJPDASession::SetActive(nullptr);
        delete session;
        return DWORD(-1);
    }
    Connection c{session};
    CJPDASession::SetActive(session);
    // The stop event goes with the stop entry: the advice on a refused
    // connection tells the two cases apart by it.
    if (!session->m_process && GetMainFrameWindow()) {
        // A manual-reset event stays signalled after a wait has seen it, so a stop noticed in a
        // nested wait is still visible to this loop.
        if (!session->m_stopEvent) session->m_stopEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        c.stopEntry = new CStopThreadCommand(session->m_stopEvent);
    }
    // Widths, command tables and classes are shared by the program, so what an earlier connection
    // left must go before this one's first commands are queued.
    JDWPIDSizes::Reset();
    JDWPCommandTables::Instance().Clear();
    JDWPClassRegistry::Clear();
    session->QueueUrgentCommand(new CJPDAIDSizesCommand);
    session->QueueUrgentCommand(new CJPDAVersionVMCommand);

    c.event = WSACreateEvent();
    c.socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (c.event == WSA_INVALID_EVENT || c.socket == INVALID_SOCKET ||
        WSAEventSelect(c.socket, c.event, kAllEvents) != 0) {
        EndThread(c, session);
        return DWORD(-1);
    }
    int setup = session->m_listen ? JDWPListen(c) : JDWPConnect(c);
    // Only JDWPConnect gives a positive code, for a refusal that came at once; after this line
    // setup is 0 or -1.
    if (setup > 0) setup = RetryConnect(c, setup) ? 0 : -1;
    if (setup < 0) {
        EndThread(c, session);
        return DWORD(-1);
    }

    CJDWChannel channel(session, c.socket);
    JDWPNestedWait::SetMainChannel(&channel);
    // Nested waits serve the same socket through this event.
    session->m_networkEvent = c.event;
    for (;;) {
        // A retry may have replaced the socket since the last pass.
        channel.m_socket = c.socket;
        session->m_socket = c.socket;
        HANDLE fifth = session->m_stopEvent ? session->m_stopEvent : session->m_process;
        HANDLE handles[5] = {session->m_quitEvent, session->m_queueEvent, c.event, fifth, session->m_duplicateEvent};
        DWORD count = 5;
        // Without a stop event or process the duplicate event moves from index 3 to index 3's
        // place in a list of four, so count - 1 names it in both layouts: 4 of five handles, 3 of
        // four.
        if (!fifth) {
            handles[3] = session->m_duplicateEvent;
            count = 4;
        }
        const DWORD r = MsgWaitForMultipleObjects(count, handles, FALSE, 100, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0) break;
        if (r == WAIT_OBJECT_0 + 1 || r == WAIT_TIMEOUT) {
            // Commands are queued before the connection stands, and must not go out ahead of the
            // handshake.
            if (c.handshakeSent) channel.SendQueued();
        } else if (r == WAIT_OBJECT_0 + 2) {
            WSANETWORKEVENTS what{};
            // This call also resets the event and clears the recorded network events, so what it
            // returns has to be handled in this pass.
            if (WSAEnumNetworkEvents(c.socket, c.event, &what) != 0) break;
            const long ev = what.lNetworkEvents;
            if (ev & FD_ACCEPT) {
                if (what.iErrorCode[FD_ACCEPT_BIT]) {
                    ReportConnectionError(*session, what.iErrorCode[FD_ACCEPT_BIT]);
                    break;
                }
                if (!AcceptVM(c)) break;
                // SendHandshake sends through the channel, which still holds the listening socket
                // at this point.
                channel.m_socket = c.socket;
                session->m_socket = c.socket;
                if (c.socket != INVALID_SOCKET) SendHandshake(c, channel);
            } else if (ev & FD_CONNECT) {
                const int error = what.iErrorCode[FD_CONNECT_BIT];
                if (!error) {
                    SendHandshake(c, channel);
                } else if (!RetryConnect(c, error)) {
                    break;
                }
            } else if (ev & FD_CLOSE) {
                break;
            } else if (ev & FD_READ) {
                if (c.handshakeReceived < kHandshakeLength) {
                    // Asks only for the bytes still due: after 6 of 14 it reads at most 8. A
                    // packet that follows directly stays in the socket for ReceiveAndDispatch.
                    int n = channel.Receive(channel.m_receive.data() + c.handshakeReceived,
                                            kHandshakeLength - c.handshakeReceived);
                    c.handshakeReceived += n;
                    if (c.handshakeReceived == kHandshakeLength) {
                        if (std::memcmp(channel.m_receive.data(), kHandshake, kHandshakeLength) != 0) {
                            session->Write(u"The peer did not answer the Java debug handshake; ending the "
                                           u"connection\r\n");
                            break;
                        }
                        // Commands that were waiting for the handshake can go now, without waiting
                        // for the next timeout.
                        channel.SendQueued();
                    }
                } else {
                    channel.ReceiveAndDispatch();
                }
            } else if (ev & FD_WRITE) {
                channel.SendQueued();
            }
        } else if (r == WAIT_OBJECT_0 + 3 && fifth) {
            break;
        } else if (r == WAIT_OBJECT_0 + count - 1) {
            ResetEvent(session->m_duplicateEvent);
        } else if (r == WAIT_OBJECT_0 + count) {
            // Empties the message queue, because the wait wakes only for input that is new since
            // the queue was last looked at.
            while (PumpOneMessage()) {
            }
        } else {
            break;
        }
        // A nested wait may have used up the quit event and left only the session's flag, so the
        // flag is checked after every pass.
        if (channel.Ended() || session->m_connectionEnded) break;
    }
    const bool connected = c.handshakeSent;
    EndThread(c, session);
    return connected ? 0 : DWORD(-1);
}
