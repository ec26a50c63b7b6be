// Windows sockets on BSD sockets.
//
// A SOCKET is the descriptor itself, so INVALID_SOCKET is -1 widened. The
// calls that take a SOCKET are overloads beside the system's (a SOCKET is
// wider than the system's int, so a call with a SOCKET picks these); socket()
// and gethostbyname() take the same arguments as the system's and are
// function-like macros here. Every call sets the last error to the Windows
// code (WSAGetLastError, FormatMessage has texts for them) and counts as a
// failure before WSAStartup.
//
// WSAEventSelect makes the socket non-blocking and ties it to a Win32 event:
// waits on the event (WaitForMultipleObjects, MsgWaitForMultipleObjects
// beside the thread's queue) also watch the socket, record what happened
// and set the event. As on Windows, each kind is recorded once and armed
// again by the call that consumes it: FD_READ by recv, FD_ACCEPT by accept,
// FD_WRITE by a send that would block; FD_CONNECT and FD_CLOSE come once.
// One socket per event: selecting a second socket on an event takes it from
// the first, which is then selected on nothing (its events are no longer
// recorded, and closing it leaves the event to the second). A socket accepted from a selected one is non-blocking but tied
// to no event.
//
// A blocking wrapper (a CSocket that pumps messages while it waits) fits on
// these calls: select FD_READ|FD_WRITE|FD_CONNECT|FD_CLOSE on an event, try
// the call, and on WSAEWOULDBLOCK wait on the event with the queue.
#pragma once

#include "platform/base/windef.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

using SOCKET = UINT_PTR;
constexpr SOCKET INVALID_SOCKET = ~SOCKET(0);
constexpr int SOCKET_ERROR = -1;
using WSAEVENT = HANDLE;
#define WSA_INVALID_EVENT nullptr
using SOCKADDR = sockaddr;
using SOCKADDR_IN = sockaddr_in;
using HOSTENT = hostent;
using LPHOSTENT = hostent*;

constexpr int SD_RECEIVE = 0;
constexpr int SD_SEND = 1;
constexpr int SD_BOTH = 2;

constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_OOB = 0x04;
constexpr long FD_ACCEPT = 0x08;
constexpr long FD_CONNECT = 0x10;
constexpr long FD_CLOSE = 0x20;
constexpr int FD_READ_BIT = 0;
constexpr int FD_WRITE_BIT = 1;
constexpr int FD_OOB_BIT = 2;
constexpr int FD_ACCEPT_BIT = 3;
constexpr int FD_CONNECT_BIT = 4;
constexpr int FD_CLOSE_BIT = 5;
constexpr int FD_MAX_EVENTS = 10;

struct WSANETWORKEVENTS {
    long lNetworkEvents;
    int iErrorCode[FD_MAX_EVENTS];
};
using LPWSANETWORKEVENTS = WSANETWORKEVENTS*;

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};
using LPWSADATA = WSADATA*;

// Error codes (WSAGetLastError; also the network events' error codes).
constexpr int WSABASEERR = 10000;
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEPFNOSUPPORT = 10046;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAENAMETOOLONG = 10063;
constexpr int WSAEHOSTDOWN = 10064;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;

constexpr DWORD WSA_WAIT_EVENT_0 = 0;
constexpr DWORD WSA_WAIT_TIMEOUT = 258;
constexpr DWORD WSA_WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD WSA_INFINITE = 0xFFFFFFFF;

int WSAStartup(WORD versionRequested, LPWSADATA data);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

namespace vesk {
SOCKET WsaSocket(int af, int type, int protocol);
hostent* WsaGetHostByName(const char* name);
// The Windows code for an errno value of a socket call.
int WsaErrorFromErrno(int error);
} // namespace vesk

#define socket(af, type, protocol) ::vesk::WsaSocket(af, type, protocol)
#define gethostbyname(name) ::vesk::WsaGetHostByName(name)

int bind(SOCKET s, const sockaddr* address, int length);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, sockaddr* address, int* length);
int connect(SOCKET s, const sockaddr* address, int length);
int send(SOCKET s, const char* buffer, int length, int flags);
int recv(SOCKET s, char* buffer, int length, int flags);
int shutdown(SOCKET s, int how);
int closesocket(SOCKET s);
int getsockname(SOCKET s, sockaddr* address, int* length);
int setsockopt(SOCKET s, int level, int name, const char* value, int length);
// FIONBIO (non-zero: non-blocking; refused while the socket is selected on an
// event) and FIONREAD (bytes waiting).
int ioctlsocket(SOCKET s, long command, u_long* argument);

WSAEVENT WSACreateEvent();
BOOL WSACloseEvent(WSAEVENT event);
BOOL WSASetEvent(WSAEVENT event);
BOOL WSAResetEvent(WSAEVENT event);
int WSAEventSelect(SOCKET s, WSAEVENT event, long networkEvents);
int WSAEnumNetworkEvents(SOCKET s, WSAEVENT event, LPWSANETWORKEVENTS events);
DWORD WSAWaitForMultipleEvents(DWORD count, const WSAEVENT* events, BOOL waitAll, DWORD timeout, BOOL alertable);
