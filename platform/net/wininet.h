// The internet calls of the layer: HTTP sessions, connections and requests
// on libcurl, with the handles, flags, query levels and error codes that
// program code written for the system's internet library expects.
//
// As there, InternetConnect makes no connection of its own: the request
// connects when it is sent. HttpSendRequest (or HttpSendRequestEx, the
// writes and HttpEndRequest) returns once the answer's status line and
// headers have arrived, and fails with ERROR_INTERNET_CANNOT_CONNECT,
// ERROR_INTERNET_NAME_NOT_RESOLVED, ERROR_INTERNET_TIMEOUT or
// ERROR_INTERNET_CONNECTION_ABORTED when no answer came. Any status code
// counts as an answer (a 404 sends successfully). The body arrives on a
// transfer thread of the request meanwhile: InternetReadFile and
// InternetQueryDataAvailable block until some of it is there or the answer
// has ended, so a reader sees the body piece by piece as the server sends
// it and must read until InternetReadFile gives 0 bytes. Closing a request
// stops its transfer at once.
//
// A transfer that receives nothing for the receive time-out (30 seconds
// unless InternetSetOption says otherwise) ends with
// ERROR_INTERNET_TIMEOUT, as does a connection that is not made within the
// connect time-out (60 seconds). A handle takes its parent's time-outs when
// it is made.
//
// Preconfigured access takes the proxy from the environment (http_proxy,
// no_proxy) and never sends a loopback address through it.
#pragma once

#include "platform/base/findfile.h"
#include "platform/base/windef.h"

using HINTERNET = void*;
using INTERNET_PORT = WORD;

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;

constexpr INTERNET_PORT INTERNET_INVALID_PORT_NUMBER = 0;
constexpr INTERNET_PORT INTERNET_DEFAULT_FTP_PORT = 21;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;

constexpr DWORD INTERNET_SERVICE_FTP = 1;
constexpr DWORD INTERNET_SERVICE_GOPHER = 2;
constexpr DWORD INTERNET_SERVICE_HTTP = 3;

constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD INTERNET_FLAG_EXISTING_CONNECT = 0x20000000;
constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
constexpr DWORD INTERNET_FLAG_DONT_CACHE = INTERNET_FLAG_NO_CACHE_WRITE;
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
constexpr DWORD INTERNET_FLAG_KEEP_CONNECTION = 0x00400000;
constexpr DWORD INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;
constexpr DWORD INTERNET_FLAG_PRAGMA_NOCACHE = 0x00000100;
constexpr DWORD INTERNET_FLAG_PASSIVE = 0x08000000;

constexpr DWORD FTP_TRANSFER_TYPE_UNKNOWN = 0;
constexpr DWORD FTP_TRANSFER_TYPE_ASCII = 1;
constexpr DWORD FTP_TRANSFER_TYPE_BINARY = 2;

constexpr DWORD INTERNET_STATUS_REQUEST_SENT = 31;
constexpr DWORD INTERNET_STATUS_RESPONSE_RECEIVED = 41;

constexpr DWORD HTTP_ADDREQ_FLAG_ADD_IF_NEW = 0x10000000;
constexpr DWORD HTTP_ADDREQ_FLAG_ADD = 0x20000000;
constexpr DWORD HTTP_ADDREQ_FLAG_REPLACE = 0x80000000;

constexpr DWORD HTTP_QUERY_CONTENT_TYPE = 1;
constexpr DWORD HTTP_QUERY_CONTENT_LENGTH = 5;
constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD HTTP_QUERY_STATUS_TEXT = 20;
constexpr DWORD HTTP_QUERY_RAW_HEADERS_CRLF = 22;
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;

constexpr DWORD HSR_INITIATE = 0x00000008;

constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 2;
constexpr DWORD INTERNET_OPTION_SEND_TIMEOUT = 5;
constexpr DWORD INTERNET_OPTION_RECEIVE_TIMEOUT = 6;

constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_EXTENDED_ERROR = 12003;
constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_INTERNET_INCORRECT_USER_NAME = 12013;
constexpr DWORD ERROR_INTERNET_INCORRECT_PASSWORD = 12014;
constexpr DWORD ERROR_INTERNET_OPERATION_CANCELLED = 12017;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;
constexpr DWORD ERROR_FTP_DROPPED = 12111;
constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;

struct INTERNET_BUFFERSW {
    DWORD dwStructSize = sizeof(INTERNET_BUFFERSW);
    INTERNET_BUFFERSW* Next = nullptr;
    LPCWSTR lpcszHeader = nullptr;
    DWORD dwHeadersLength = 0;
    DWORD dwHeadersTotal = 0;
    LPVOID lpvBuffer = nullptr;
    DWORD dwBufferLength = 0;
    DWORD dwBufferTotal = 0;
    DWORD dwOffsetLow = 0;
    DWORD dwOffsetHigh = 0;
};
using INTERNET_BUFFERS = INTERNET_BUFFERSW;
using LPINTERNET_BUFFERS = INTERNET_BUFFERSW*;

HINTERNET InternetOpen(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass, DWORD flags);
HINTERNET InternetConnect(HINTERNET session, LPCWSTR serverName, INTERNET_PORT serverPort, LPCWSTR userName,
                          LPCWSTR password, DWORD service, DWORD flags, DWORD_PTR context);
// A request for an object (a path with its query) on the connection's
// server; a NULL verb is "GET".
HINTERNET HttpOpenRequest(HINTERNET connect, LPCWSTR verb, LPCWSTR objectName, LPCWSTR version, LPCWSTR referrer,
                          LPCWSTR* acceptTypes, DWORD flags, DWORD_PTR context);
// Header lines separated by CR LF; a length of (DWORD)-1 reads up to the NUL.
BOOL HttpAddRequestHeaders(HINTERNET request, LPCWSTR headers, DWORD headersLength, DWORD modifiers);
BOOL HttpSendRequest(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength);
// The body in pieces: HttpSendRequestEx, InternetWriteFile as often as
// needed, then HttpEndRequest, which sends it and waits for the answer.
BOOL HttpSendRequestEx(HINTERNET request, LPINTERNET_BUFFERS buffersIn, LPINTERNET_BUFFERS buffersOut, DWORD flags,
                       DWORD_PTR context);
BOOL InternetWriteFile(HINTERNET file, LPCVOID buffer, DWORD numberOfBytesToWrite, LPDWORD numberOfBytesWritten);
BOOL HttpEndRequest(HINTERNET request, LPINTERNET_BUFFERS buffersOut, DWORD flags, DWORD_PTR context);
BOOL HttpQueryInfo(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index);
BOOL InternetQueryDataAvailable(HINTERNET file, LPDWORD numberOfBytesAvailable, DWORD flags, DWORD_PTR context);
BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD numberOfBytesToRead, LPDWORD numberOfBytesRead);
BOOL InternetCloseHandle(HINTERNET handle);
// The time-outs (a DWORD of milliseconds) of a session, connection or request.
BOOL InternetSetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength);
BOOL InternetQueryOption(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD bufferLength);

// FTP. InternetConnect with INTERNET_SERVICE_FTP connects and logs on at
// once (port 0 is 21; INTERNET_FLAG_PASSIVE for passive data connections,
// otherwise active), failing with ERROR_INTERNET_INCORRECT_USER_NAME or
// _PASSWORD when the server refuses the log-on and
// ERROR_INTERNET_CANNOT_CONNECT when nothing answers. A call the server
// refuses fails with ERROR_INTERNET_EXTENDED_ERROR: the reason is its reply,
// which InternetGetLastResponseInfo gives (the reply code as the error
// number). A dropped connection is ERROR_FTP_DROPPED. Names and commands
// travel as UTF-8; one holding CR, LF or NUL is refused
// (ERROR_INVALID_PARAMETER) and never sent. InternetCloseHandle of the
// connection or its session from another thread ends a running call at once
// with ERROR_INTERNET_OPERATION_CANCELLED.
BOOL FtpSetCurrentDirectory(HINTERNET connect, LPCWSTR directory);
// The folder as the server reported it; the length is in characters.
BOOL FtpGetCurrentDirectory(HINTERNET connect, LPWSTR directory, LPDWORD length);
BOOL FtpCreateDirectory(HINTERNET connect, LPCWSTR directory);
BOOL FtpRemoveDirectory(HINTERNET connect, LPCWSTR directory);
BOOL FtpRenameFile(HINTERNET connect, LPCWSTR existing, LPCWSTR newName);
BOOL FtpDeleteFile(HINTERNET connect, LPCWSTR fileName);
// Lists the pattern's folder (the listing is always fresh) and reports the
// entries whose names match the pattern's last part ('*' and '?', with
// case; NULL or "" is "*"). A symbolic link has the attribute word 0. Fails
// with ERROR_NO_MORE_FILES when nothing matches.
HINTERNET FtpFindFirstFile(HINTERNET connect, LPCWSTR searchFile, LPWIN32_FIND_DATA findData, DWORD flags,
                           DWORD_PTR context);
BOOL InternetFindNextFile(HINTERNET find, LPVOID findData);
// The layer's own addition: an entry whose Unix permission bits the server
// gave has FTP_FIND_MODE_KNOWN and the bits in dwReserved0.
constexpr DWORD FTP_FIND_MODE_KNOWN = 0x80000000;
// The file goes into a temporary file beside the target, renamed over it
// only when complete, so a failed download never leaves a truncated file.
BOOL FtpGetFile(HINTERNET connect, LPCWSTR remoteFile, LPCWSTR newFile, BOOL failIfExists, DWORD attributes,
                DWORD flags, DWORD_PTR context);
BOOL FtpPutFile(HINTERNET connect, LPCWSTR localFile, LPCWSTR newRemoteFile, DWORD flags, DWORD_PTR context);
// A command with no data answer; the answer is the last response.
BOOL FtpCommand(HINTERNET connect, BOOL expectResponse, DWORD flags, LPCWSTR command, DWORD_PTR context,
                HINTERNET* ftpCommand);
// The calling thread's last server reply. The length is in characters: too
// small a buffer fails with ERROR_INSUFFICIENT_BUFFER and the length needed.
BOOL InternetGetLastResponseInfo(LPDWORD error, LPWSTR buffer, LPDWORD bufferLength);

// Called with INTERNET_STATUS_REQUEST_SENT for each piece of file data sent
// and INTERNET_STATUS_RESPONSE_RECEIVED for each piece received; the
// information is a DWORD byte count. A connection takes its session's
// callback when it is made.
using INTERNET_STATUS_CALLBACK = void (*)(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID information,
                                          DWORD informationLength);
inline const INTERNET_STATUS_CALLBACK INTERNET_INVALID_STATUS_CALLBACK =
    reinterpret_cast<INTERNET_STATUS_CALLBACK>(static_cast<intptr_t>(-1));
INTERNET_STATUS_CALLBACK InternetSetStatusCallback(HINTERNET handle, INTERNET_STATUS_CALLBACK callback);
