/*
 * Provides the WinInet calls on top of libcurl for HTTP and FtpLink for FTP. A handle is a key
 * into one table of shared objects: a session leads to connections, and these to requests or
 * finds. An HTTP request is first filled in by the caller, then Start hands it to a worker thread
 * that runs the transfer; the query and read calls wait on the request's condition variable for
 * what the worker delivers. FTP calls go through OnLink, one at a time per connection. Failures
 * are reported through SetLastError.
 */
#include "platform/net/wininet.h"


#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/file.h"
#include "platform/base/utf.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/FtpLink.h"

namespace {

// Lookup compares this tag before it casts a handle's object to its real type.
enum class Kind { session, connect, request, find };

// Base of everything behind a handle. The time-outs are milliseconds, and atomic because
// InternetSetOption may change them while a transfer thread reads them.
struct InetObject {
    explicit InetObject(Kind k) : kind(k) {}
    virtual ~InetObject() = default;
    Kind kind;
    std::atomic<DWORD> connectTimeout{60000};
    std::atomic<DWORD> sendTimeout{30000};
    std::atomic<DWORD> receiveTimeout{30000};
    // Copies the values once, when the child is made: a later change on the parent does not reach
    // children that already exist.
    void TakeTimeouts(const InetObject& parent) {
        connectTimeout = parent.connectTimeout.load();
        sendTimeout = parent.sendTimeout.load();
        receiveTimeout = parent.receiveTimeout.load();
    }
};

// Settings that connections and requests read through their pointers. Those pointers keep the
// object alive after the session's own handle is closed.
struct Session : InetObject {
    Session() : InetObject(Kind::session) {}
    std::string agent;
    DWORD access = INTERNET_OPEN_TYPE_PRECONFIG;
    std::string proxy;
    std::string bypass;
    // InternetConnect copies this into each new connection, so a change here leaves open
    // connections as they are.
    std::atomic<INTERNET_STATUS_CALLBACK> callback{nullptr};
    // The FTP connections made in the session, which closing it aborts.
    std::mutex linksMutex;
    // Weak, so that the list does not keep the link of a closed connection alive.
    std::vector<std::weak_ptr<FtpLink>> links;
};

// One server and logon. For HTTP this is just a record of where requests go; for FTP it also owns
// the logged-on link.
struct Connect : InetObject {
    Connect() : InetObject(Kind::connect) {}
    std::shared_ptr<Session> session;
    std::string server;
    INTERNET_PORT port = 0;
    DWORD service = INTERNET_SERVICE_HTTP;
    DWORD flags = 0;
    std::string user, password;
    std::atomic<INTERNET_STATUS_CALLBACK> callback{nullptr};
    DWORD_PTR context = 0;
    // Null for anything but FTP, which is how OnLink tells the two apart.
    std::shared_ptr<FtpLink> ftp;
    std::mutex ftpMutex; // one FTP call at a time on the link
};

// A finished list of matches. It holds nothing of the connection, so stepping through it needs no
// network and no FTP lock.
struct Find : InetObject {
    Find() : InetObject(Kind::find) {}
    std::vector<FtpListEntry> entries;
    size_t next = 0;
};

// One HTTP exchange. The first group of fields belongs to the caller until Start; the group from
// the mutex on is shared with the worker and is read and written under that mutex once the worker
// runs.
struct Request : InetObject {
    Request() : InetObject(Kind::request) {}
    // The worker holds a plain pointer to this object, so it must be joined before any member goes
    // away.
    ~Request() override { Stop(); }

    std::shared_ptr<Connect> connect;
    std::string verb;
    std::string object;
    DWORD flags = 0;
    std::vector<std::string> headers; // "Name: value"
    std::string body;
    bool sendingEx = false;
    bool started = false;

    // The transfer, filled by the transfer thread.
    std::mutex mutex;
    // Signalled when the headers are complete, when body bytes arrive and when the transfer ends.
    std::condition_variable changed;
    // Also set when the transfer ends without any header, or Start would wait forever.
    bool headersDone = false;
    bool finished = false;
    CURLcode result = CURLE_OK;
    std::string statusLine;
    std::string rawHeaders; // the final answer's header lines, CR LF each
    std::string received;
    // Offset of the first unread byte in received; the two are reset together.
    size_t readPos = 0;
    bool abort = false;
    std::chrono::steady_clock::time_point lastActivity;
    curl_off_t sentSoFar = 0;
    // Made by Start and freed by InternetCloseHandle, not by the worker, because Stop may use it
    // from another thread.
    CURLM* multi = nullptr;
    std::thread worker;

    // Asks the worker to end and waits for it. The lock must be released before the join, since
    // the worker takes the same mutex to record its result. A second call, from the destructor
    // after a close, finds nothing left to join.
    void Stop() {
        {
            std::lock_guard lock(mutex);
            abort = true;
            // Ends the worker's poll at once, so it does not sit out the rest of its wait.
            if (multi) curl_multi_wakeup(multi);
        }
        if (worker.joinable()) worker.join();
    }
};

std::mutex g_handlesMutex;
// Holds one reference per open handle. A running call holds another, so closing a handle on one
// thread does not destroy the object under a call on another.
std::map<void*, std::shared_ptr<InetObject>> g_handles;

// The object's address serves as the handle and stays unique as long as the object lives. It has
// to be read before the pointer is moved into the table.
HINTERNET Register(std::shared_ptr<InetObject> object) {
    void* key = object.get();
    std::lock_guard lock(g_handlesMutex);
    g_handles.emplace(key, std::move(object));
    return key;
}

template <class T>
std::shared_ptr<T> Lookup(HINTERNET handle, Kind kind) {
    std::lock_guard lock(g_handlesMutex);
    auto it = g_handles.find(handle);
    if (it == g_handles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // An open handle of the wrong kind gets its own error, apart from a closed or unknown one.
    // Past this test the static cast below is sound.
    if (it->second->kind != kind) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    return std::static_pointer_cast<T>(it->second);
}

std::string Narrow(LPCWSTR text) { return text ? vesk::Utf16ToUtf8(text) : std::string(); }
// The length counts UTF-16 units, not bytes; -1 means the text ends at its zero.
std::string Narrow(LPCWSTR text, DWORD length) {
    if (!text) return {};
    if (length == DWORD(-1)) return vesk::Utf16ToUtf8(text);
    return vesk::Utf16ToUtf8(std::u16string_view(text, length));
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Gives the name in a form fit for comparing: "Content-Type : x" becomes "content-type". A line
// without a colon is taken whole.
std::string HeaderName(const std::string& line) {
    auto colon = line.find(':');
    std::string name = line.substr(0, colon);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    return Lower(name);
}

// Takes several header lines at once, split at LF with any CR removed; empty lines and lines
// without a colon are dropped.
void AddHeaders(Request& request, const std::string& text, DWORD modifiers) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (line.empty() || line.find(':') == std::string::npos) continue;
        std::string name = HeaderName(line);
        auto same = std::find_if(request.headers.begin(), request.headers.end(),
                                 [&](const std::string& h) { return HeaderName(h) == name; });
        // Replace changes the first header of that name and leaves further ones, or appends when
        // there is none; it wins if both flags are set. With neither flag the line is appended
        // even when the name is there already.
        if (modifiers & HTTP_ADDREQ_FLAG_REPLACE) {
            if (same != request.headers.end()) *same = line;
            else request.headers.push_back(line);
        } else if (modifiers & HTTP_ADDREQ_FLAG_ADD_IF_NEW) {
            if (same == request.headers.end()) request.headers.push_back(line);
        } else {
            request.headers.push_back(line);
        }
    }
}

// libcurl calls this on the worker thread for each header line. It must return the full byte
// count, as any other value makes libcurl fail the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<Request*>(user);
    std::string line(data, size * count);
    std::lock_guard lock(request->mutex);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new answer (after a 100 Continue or a redirect) replaces the last.
        request->statusLine = line;
        request->rawHeaders.clear();
    }
    request->lastActivity = std::chrono::steady_clock::now();
    std::string bare = line;
    while (!bare.empty() && (bare.back() == '\r' || bare.back() == '\n')) bare.pop_back();
    if (bare.empty()) {
        // The end of a header block; an interim 1xx answer is not the answer.
        int status = 0;
        // "HTTP/1.1 100 Continue" gives 100 and leaves the waiting caller asleep; "HTTP/1.1 200
        // OK" gives 200 and wakes it.
        auto space = request->statusLine.find(' ');
        if (space != std::string::npos) status = std::atoi(request->statusLine.c_str() + space + 1);
        if (status >= 200) {
            request->headersDone = true;
            request->changed.notify_all();
        }
    } else {
        // The status line is stored here too, as the first line; HttpQueryInfo relies on that when
        // it cuts it off.
        request->rawHeaders += bare + "\r\n";
    }
    return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<Request*>(user);
    std::lock_guard lock(request->mutex);
    // Fewer bytes than offered make libcurl stop with CURLE_WRITE_ERROR, which ErrorFor reports as
    // a cancelled operation.
    if (request->abort) return 0;
    request->received.append(data, size * count);
    request->lastActivity = std::chrono::steady_clock::now();
    request->headersDone = true;
    request->changed.notify_all();
    return size * count;
}

// Sending the body counts as activity too.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
    auto* request = static_cast<Request*>(user);
    std::lock_guard lock(request->mutex);
    // libcurl also calls this while nothing moves, so just a changed count may refresh the time;
    // otherwise a dead connection would never look idle.
    if (sent != request->sentSoFar) {
        request->sentSoFar = sent;
        request->lastActivity = std::chrono::steady_clock::now();
    }
    return 0;
}

std::string NoProxyList(const Session& session) {
    std::string list = session.bypass;
    if (session.access == INTERNET_OPEN_TYPE_PRECONFIG) {
        const char* env = std::getenv("no_proxy");
        if (!env) env = std::getenv("NO_PROXY");
        if (env && *env) list = env;
    }
    // Loopback never goes through a proxy.
    if (!list.empty()) list += ",";
    list += "localhost,127.0.0.1,::1";
    return list;
}

// Meant for failed transfers; CURLE_OK has no case and would come out as an aborted connection, so
// callers test for it first.
DWORD ErrorFor(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_URL_MALFORMAT: return ERROR_INTERNET_INVALID_URL;
    case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_WEIRD_SERVER_REPLY: return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return ERROR_INTERNET_CONNECTION_RESET;
    // Both codes stem from Stop: the first is set by Transfer when it sees the abort flag, the
    // second follows when OnBody refuses data.
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_WRITE_ERROR: return ERROR_INTERNET_OPERATION_CANCELLED;
    default: return ERROR_INTERNET_CONNECTION_ABORTED;
    }
}

// The worker thread's whole run. It takes over the easy handle and the header list and frees both;
// the multi handle stays for InternetCloseHandle. It loops between letting libcurl work, checking
// for abort or silence, and sleeping until there is something to do.
void Transfer(Request* request, CURL* easy, curl_slist* headerList) {
    CURLM* multi = nullptr;
    {
        std::lock_guard lock(request->mutex);
        multi = request->multi;
    }
    curl_multi_add_handle(multi, easy);
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        // Called without the lock: OnHeader, OnBody and OnProgress run inside it on this thread
        // and take the mutex themselves.
        CURLMcode mc = curl_multi_perform(multi, &running);
        if (mc != CURLM_OK) {
            // A failure of the multi handle has no CURLcode of its own; this one reaches the
            // caller as a connection reset.
            result = CURLE_RECV_ERROR;
            break;
        }
        int queued = 0;
        bool done = false;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                done = true;
            }
        }
        // Tested before abort and time-out, so a transfer that is already complete keeps its real
        // result.
        if (done || running == 0) break;
        {
            std::lock_guard lock(request->mutex);
            if (request->abort) {
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            // Nothing received for the receive time-out: the server is gone.
            const auto idle = std::chrono::steady_clock::now() - request->lastActivity;
            // This limits silence, not the total time: with the default of 30000 a download may
            // run for hours as long as something moves every 30 seconds.
            if (idle > std::chrono::milliseconds(request->receiveTimeout.load())) {
                result = CURLE_OPERATION_TIMEDOUT;
                break;
            }
        }
        // Waits at most 50 milliseconds, so the idle test above runs even when the sockets stay
        // quiet.
        curl_multi_poll(multi, nullptr, 0, 50, nullptr);
    }
    // The order matters: the easy handle leaves the multi handle before it is freed, and the list
    // goes last because libcurl refers to it without copying.
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_slist_free_all(headerList);
    std::lock_guard lock(request->mutex);
    // The result is stored together with finished under one lock, so whoever sees finished also
    // sees the final code.
    request->result = result;
    request->finished = true;
    request->headersDone = true;
    request->changed.notify_all();
}

// Sends a request once; a second try fails. It builds the URL and the options, starts the worker
// and blocks until the headers are in or the transfer is over. The body goes on arriving after it
// returns.
BOOL Start(Request& request) {
    if (request.started) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return FALSE;
    }
    if (!vesk::net::CurlLibrary::Load()) {
        SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
        return FALSE;
    }
    const Connect& connect = *request.connect;
    const Session& session = *connect.session;
    // Either the request or its connection can ask for HTTPS.
    bool secure = (request.flags & INTERNET_FLAG_SECURE) || (connect.flags & INTERNET_FLAG_SECURE);
    INTERNET_PORT port = connect.port;
    if (port == INTERNET_INVALID_PORT_NUMBER) port = secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
    std::string host = connect.server;
    // An IPv6 address such as "::1" must become "[::1]", or its colons would run into the port.
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    std::string object = request.object.empty() ? "/" : request.object;
    if (object.front() != '/') object = "/" + object;
    std::string url = std::string(secure ? "https://" : "http://") + host + ":" + std::to_string(port) + object;

    CURL* easy = curl_easy_init();
    if (!easy) {
        SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
        return FALSE;
    }
    // libcurl copies string options, so these local strings may go when the function returns; the
    // header list and the post data below are not copied.
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeout.load()));
    if (!session.agent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, session.agent.c_str());
    if (session.access == INTERNET_OPEN_TYPE_DIRECT) {
        // An empty proxy text switches off the proxy variables of the environment as well.
        // Preconfigured access sets nothing here and leaves them in force.
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    } else if (session.access == INTERNET_OPEN_TYPE_PROXY) {
        curl_easy_setopt(easy, CURLOPT_PROXY, session.proxy.c_str());
    }
    std::string noProxy = NoProxyList(session);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxy.c_str());
    // For other verbs the redirect answer itself goes to the caller, so a body is not sent on to
    // another address.
    if (!(request.flags & INTERNET_FLAG_NO_AUTO_REDIRECT) && (request.verb == "GET" || request.verb == "HEAD"))
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    if (!connect.user.empty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, connect.user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, connect.password.c_str());
    }

    curl_slist* list = nullptr;
    bool hasType = false;
    for (const std::string& h : request.headers) {
        if (HeaderName(h) == "content-type") hasType = true;
        list = curl_slist_append(list, h.c_str());
    }
    // The system's library sends neither of these unless asked.
    list = curl_slist_append(list, "Expect:");
    // A name with nothing after its colon tells libcurl to leave out the header it would add by
    // itself, here the form type it gives to posts.
    if (!hasType) list = curl_slist_append(list, "Content-Type:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);

    if (request.verb == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (request.verb == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        // All other verbs use the post path, which carries a body; one such as PUT then just
        // replaces the word in the request line.
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // libcurl reads straight from this buffer during the transfer, so body must not change or
        // move until the worker is done. Its size is passed separately, so zero bytes in it are
        // kept.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        if (request.verb != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.verb.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &request);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &request);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

    // Must exist before the thread starts, because the worker picks it up first thing.
    request.multi = curl_multi_init();
    request.started = true;
    // Set before the thread starts; from an unset time the worker would measure a huge silence and
    // give up in its first round.
    request.lastActivity = std::chrono::steady_clock::now();
    request.worker = std::thread(Transfer, &request, easy, list);

    std::unique_lock lock(request.mutex);
    // The condition is tested before sleeping, so headers that arrive before this line are not
    // missed.
    request.changed.wait(lock, [&] { return request.headersDone; });
    // Fails just when no status line came at all. An answer that breaks off later still counts as
    // sent, and InternetReadFile reports the error.
    if (request.finished && request.result != CURLE_OK && request.statusLine.empty()) {
        SetLastError(ErrorFor(request.result));
        return FALSE;
    }
    return TRUE;
}

// "HTTP/1.1 404 Not Found" gives 404; without an answer it is 0. The caller must hold the
// request's mutex.
int StatusCode(const Request& request) {
    auto space = request.statusLine.find(' ');
    return space == std::string::npos ? 0 : std::atoi(request.statusLine.c_str() + space + 1);
}

// Lengths are bytes here, unlike the FTP calls below, which count characters. "OK" needs 6 with
// its zero: a smaller buffer fails with 6 in length, a copy succeeds with 4.
BOOL CopyOut(const std::u16string& text, LPVOID buffer, LPDWORD length) {
    DWORD need = DWORD((text.size() + 1) * sizeof(char16_t));
    if (!buffer || *length < need) {
        *length = need;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, text.c_str(), need);
    *length = need - sizeof(char16_t);
    return TRUE;
}

} // namespace

HINTERNET InternetOpen(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass, DWORD) {
    auto session = std::make_shared<Session>();
    session->agent = Narrow(agent);
    session->access = accessType;
    session->proxy = Narrow(proxy);
    session->bypass = Narrow(proxyBypass);
    // Access through a named proxy makes no sense without the name.
    if (accessType == INTERNET_OPEN_TYPE_PROXY && session->proxy.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Every handle of the session leads to libcurl: it is loaded here, with
    // the first session.
    if (!vesk::net::CurlLibrary::Load()) {
        SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
        return nullptr;
    }
    return Register(session);
}

// For HTTP this records the target and sends nothing, so a wrong server shows up with the first
// request. For FTP it connects and logs on before it returns, and a failed logon gives no handle.
HINTERNET InternetConnect(HINTERNET session, LPCWSTR serverName, INTERNET_PORT serverPort, LPCWSTR userName,
                          LPCWSTR password, DWORD service, DWORD flags, DWORD_PTR context) {
    auto owner = Lookup<Session>(session, Kind::session);
    if (!owner) return nullptr;
    std::string server = Narrow(serverName);
    if (server.empty()) {
        SetLastError(ERROR_INTERNET_INVALID_URL);
        return nullptr;
    }
    auto connect = std::make_shared<Connect>();
    connect->session = owner;
    connect->TakeTimeouts(*owner);
    connect->server = server;
    connect->port = serverPort;
    connect->service = service;
    connect->flags = flags;
    connect->user = Narrow(userName);
    connect->password = Narrow(password);
    connect->context = context;
    connect->callback = owner->callback.load();
    if (service == INTERNET_SERVICE_FTP) {
        FtpLink::Options options;
        options.host = server;
        options.port = serverPort == INTERNET_INVALID_PORT_NUMBER ? INTERNET_DEFAULT_FTP_PORT : serverPort;
        // The system's library logs on anonymously when no user is given.
        options.user = connect->user.empty() ? std::string("anonymous") : connect->user;
        options.password = connect->password;
        options.passive = (flags & INTERNET_FLAG_PASSIVE) != 0;
        // The link gets its limits here, so for FTP they have to be set on the session before this
        // call.
        options.connectTimeoutMs = connect->connectTimeout;
        options.receiveTimeoutMs = connect->receiveTimeout;
        if (owner->access == INTERNET_OPEN_TYPE_PROXY) options.proxy = owner->proxy;
        if (!FtpLink::SafeText(options.host) || !FtpLink::SafeText(options.user) ||
            !FtpLink::SafeText(options.password)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        connect->ftp = std::make_shared<FtpLink>(options);
        {
            // The link is listed before the logon starts, so closing the session on another thread
            // can abort a logon that hangs. The lock ends with this block; held during the logon,
            // it would make that close wait.
            std::lock_guard lock(owner->linksMutex);
            // Clears out links of closed connections, or the list would grow with every connection
            // made.
            std::erase_if(owner->links, [](const std::weak_ptr<FtpLink>& w) { return w.expired(); });
            owner->links.push_back(connect->ftp);
        }
        if (const DWORD error = connect->ftp->Logon()) {
            SetLastError(error);
            return nullptr;
        }
    }
    return Register(connect);
}

// Prepares a request without sending anything; headers and options can still be set until it is
// sent.
HINTERNET HttpOpenRequest(HINTERNET connect, LPCWSTR verb, LPCWSTR objectName, LPCWSTR, LPCWSTR referrer,
                          LPCWSTR*, DWORD flags, DWORD_PTR) {
    auto owner = Lookup<Connect>(connect, Kind::connect);
    if (!owner) return nullptr;
    if (owner->service != INTERNET_SERVICE_HTTP) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    auto request = std::make_shared<Request>();
    request->connect = owner;
    request->TakeTimeouts(*owner);
    // A null or empty verb means GET.
    request->verb = verb && *verb ? Narrow(verb) : std::string("GET");
    request->object = Narrow(objectName);
    request->flags = flags;
    if (referrer && *referrer) request->headers.push_back("Referer: " + Narrow(referrer));
    return Register(request);
}

BOOL HttpAddRequestHeaders(HINTERNET request, LPCWSTR headers, DWORD headersLength, DWORD modifiers) {
    auto r = Lookup<Request>(request, Kind::request);
    if (!r) return FALSE;
    if (!headers) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    AddHeaders(*r, Narrow(headers, headersLength), modifiers);
    return TRUE;
}

BOOL HttpSendRequest(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength) {
    auto r = Lookup<Request>(request, Kind::request);
    if (!r) return FALSE;
    if (headers) AddHeaders(*r, Narrow(headers, headersLength), HTTP_ADDREQ_FLAG_ADD);
    // The body is copied, so the caller's buffer is free again when the call returns.
    if (optional && optionalLength) r->body.assign(static_cast<const char*>(optional), optionalLength);
    return Start(*r);
}

// Opens a send in pieces: this call takes the headers and any first piece, InternetWriteFile adds
// more, and HttpEndRequest sends the lot. Nothing goes over the network before that last call.
BOOL HttpSendRequestEx(HINTERNET request, LPINTERNET_BUFFERS buffersIn, LPINTERNET_BUFFERS, DWORD, DWORD_PTR) {
    auto r = Lookup<Request>(request, Kind::request);
    if (!r) return FALSE;
    if (r->started || r->sendingEx) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return FALSE;
    }
    r->sendingEx = true;
    r->body.clear();
    if (buffersIn) {
        // A header length of 0 stands for text that ends at its zero.
        if (buffersIn->lpcszHeader)
            AddHeaders(*r, Narrow(buffersIn->lpcszHeader, buffersIn->dwHeadersLength ? buffersIn->dwHeadersLength
                                                                                      : DWORD(-1)),
                       HTTP_ADDREQ_FLAG_ADD);
        // The announced total just reserves memory; the length sent is that of the bytes actually
        // written.
        r->body.reserve(buffersIn->dwBufferTotal);
        if (buffersIn->lpvBuffer && buffersIn->dwBufferLength)
            r->body.append(static_cast<const char*>(buffersIn->lpvBuffer), buffersIn->dwBufferLength);
    }
    return TRUE;
}

BOOL InternetWriteFile(HINTERNET file, LPCVOID buffer, DWORD numberOfBytesToWrite, LPDWORD numberOfBytesWritten) {
    auto r = Lookup<Request>(file, Kind::request);
    if (!r) return FALSE;
    // Bytes are accepted between HttpSendRequestEx and HttpEndRequest; later ones would change the
    // buffer libcurl is reading.
    if (!r->sendingEx || r->started) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return FALSE;
    }
    if (numberOfBytesToWrite && buffer) r->body.append(static_cast<const char*>(buffer), numberOfBytesToWrite);
    if (numberOfBytesWritten) *numberOfBytesWritten = numberOfBytesToWrite;
    return TRUE;
}

BOOL HttpEndRequest(HINTERNET request, LPINTERNET_BUFFERS, DWORD, DWORD_PTR) {
    auto r = Lookup<Request>(request, Kind::request);
    if (!r) return FALSE;
    if (!r->sendingEx) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return FALSE;
    }
    // The first point at which a send in pieces can report a network error.
    return Start(*r);
}

BOOL HttpQueryInfo(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD) {
    auto r = Lookup<Request>(request, Kind::request);
    if (!r) return FALSE;
    if (!bufferLength) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The worker may still be adding to or replacing the headers, so they are read under the lock.
    std::lock_guard lock(r->mutex);
    if (!r->started || r->statusLine.empty()) {
        SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
        return FALSE;
    }
    // The low 16 bits name the item wanted, the bits above are flags such as the one for a number.
    DWORD level = infoLevel & 0xFFFF;
    bool number = infoLevel & HTTP_QUERY_FLAG_NUMBER;
    std::string value;
    switch (level) {
    case HTTP_QUERY_STATUS_CODE: value = std::to_string(StatusCode(*r)); break;
    // The text after the second blank: "HTTP/1.1 404 Not Found" gives "Not Found". A status line
    // without such text gives an empty value, not an error.
    case HTTP_QUERY_STATUS_TEXT: {
        std::string line = r->statusLine;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        auto first = line.find(' ');
        auto second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
        value = second == std::string::npos ? std::string() : line.substr(second + 1);
        break;
    }
    case HTTP_QUERY_RAW_HEADERS_CRLF: {
        std::string line = r->statusLine;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        // rawHeaders opens with its own copy of the status line, so everything up to its first CR
        // LF is skipped. The extra CR LF adds the blank line that ends a header block.
        value = line + "\r\n" + r->rawHeaders.substr(r->rawHeaders.find("\r\n") + 2) + "\r\n";
        break;
    }
    case HTTP_QUERY_CONTENT_TYPE:
    case HTTP_QUERY_CONTENT_LENGTH: {
        std::string want = level == HTTP_QUERY_CONTENT_TYPE ? "content-type" : "content-length";
        size_t pos = 0;
        bool found = false;
        while (pos < r->rawHeaders.size()) {
            // Each stored line ends in CR LF, so this search succeeds as long as pos is inside the
            // text.
            size_t end = r->rawHeaders.find("\r\n", pos);
            std::string line = r->rawHeaders.substr(pos, end - pos);
            pos = end + 2;
            if (line.find(':') != std::string::npos && HeaderName(line) == want) {
                value = line.substr(line.find(':') + 1);
                // Removes the blanks after the colon; a value of nothing but blanks becomes empty.
                value.erase(0, value.find_first_not_of(" \t"));
                found = true;
                break;
            }
        }
        if (!found) {
            SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
            return FALSE;
        }
        break;
    }
    default: SetLastError(ERROR_HTTP_HEADER_NOT_FOUND); return FALSE;
    }
    if (number) {
        if (!buffer || *bufferLength < sizeof(DWORD)) {
            *bufferLength = sizeof(DWORD);
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        // Number queries hand out a binary DWORD, so a status of "404" arrives as the value 404 in
        // four bytes.
        DWORD n = DWORD(std::strtoul(value.c_str(), nullptr, 10));
        std::memcpy(buffer, &n, sizeof n);
        *bufferLength = sizeof(DWORD);
        return TRUE;
    }
    return CopyOut(vesk::Utf8ToUtf16(value), buffer, bufferLength);
}

namespace {
// Waits until some of the body is unread or the answer has ended.
bool WaitForBody(Request& r, std::unique_lock<std::mutex>& lock) {
    // The caller holds the lock; waiting releases it so that OnBody can add data. There is no
    // limit here because the worker's idle limit sets finished in the end. False means the body is
    // over and fully read.
    r.changed.wait(lock, [&] { return r.readPos < r.received.size() || r.finished; });
    return r.readPos < r.received.size();
}
} // namespace

BOOL InternetQueryDataAvailable(HINTERNET file, LPDWORD numberOfBytesAvailable, DWORD, DWORD_PTR) {
    auto r = Lookup<Request>(file, Kind::request);
    if (!r) return FALSE;
    if (!r->started) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return FALSE;
    }
    std::unique_lock lock(r->mutex);
    WaitForBody(*r, lock);
    // Zero together with TRUE marks the end of the body. A broken transfer looks the same here;
    // InternetReadFile tells them apart.
    if (numberOfBytesAvailable) *numberOfBytesAvailable = DWORD(r->received.size() - r->readPos);
    return TRUE;
}

BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD numberOfBytesToRead, LPDWORD numberOfBytesRead) {
    auto r = Lookup<Request>(file, Kind::request);
    if (!r) return FALSE;
    if (!numberOfBytesRead || (!buffer && numberOfBytesToRead)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *numberOfBytesRead = 0;
    if (!r->started) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return FALSE;
    }
    std::unique_lock lock(r->mutex);
    // As the system's library does, a read fills the buffer as far as the
    // body goes on arriving, and returns early only at its end.
    while (*numberOfBytesRead < numberOfBytesToRead) {
        if (!WaitForBody(*r, lock)) {
            // Bytes already copied in this call are delivered first; the next call, finding none,
            // reports the error.
            if (r->result != CURLE_OK && *numberOfBytesRead == 0) {
                SetLastError(ErrorFor(r->result));
                return FALSE;
            }
            break;
        }
        // With 100 bytes asked for and 60 waiting, this copies 60 and the loop waits for the other
        // 40.
        DWORD n = std::min<DWORD>(numberOfBytesToRead - *numberOfBytesRead, DWORD(r->received.size() - r->readPos));
        std::memcpy(static_cast<char*>(buffer) + *numberOfBytesRead, r->received.data() + r->readPos, n);
        r->readPos += n;
        *numberOfBytesRead += n;
    }
    // Drop what has been read once it is all read, so a long answer does not
    // stay in memory twice.
    if (r->readPos == r->received.size()) {
        r->received.clear();
        r->readPos = 0;
    }
    return TRUE;
}

// Takes the handle out of the table and stops what runs behind it. The object itself goes when the
// last reference does. Handles made from this one stay in the table and need their own close.
BOOL InternetCloseHandle(HINTERNET handle) {
    std::shared_ptr<InetObject> object;
    {
        std::lock_guard lock(g_handlesMutex);
        auto it = g_handles.find(handle);
        if (it == g_handles.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Moved out under the table's lock but stopped after it is released, since joining a
        // worker may take a while and would hold up calls on all other handles.
        object = std::move(it->second);
        g_handles.erase(it);
    }
    if (object->kind == Kind::session) {
        auto* session = static_cast<Session*>(object.get());
        // Aborting the links lets FTP calls of this session that are waiting on a server come to
        // an end.
        std::lock_guard lock(session->linksMutex);
        for (auto& weak : session->links)
            if (auto link = weak.lock()) link->Abort();
        session->links.clear();
    }
    if (object->kind == Kind::connect) {
        // Only stops the link: a call still running on another thread keeps
        // it alive until that call returns.
        if (auto& link = static_cast<Connect*>(object.get())->ftp) link->Abort();
    }
    if (object->kind == Kind::request) {
        auto* request = static_cast<Request*>(object.get());
        // The worker must be joined before the multi handle is freed, as it uses that handle until
        // its last steps.
        request->Stop();
        if (request->multi) curl_multi_cleanup(request->multi);
        // The destructor calls Stop again; with null here it does not wake a handle that is gone.
        request->multi = nullptr;
    }
    return TRUE;
}

namespace {
// Points into the object, so the caller must hold its reference while using the result. Null means
// the option is none of the three time-outs.
std::atomic<DWORD>* TimeoutOption(InetObject& object, DWORD option)
{
    switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT: return &object.connectTimeout;
    case INTERNET_OPTION_SEND_TIMEOUT: return &object.sendTimeout;
    case INTERNET_OPTION_RECEIVE_TIMEOUT: return &object.receiveTimeout;
    default: return nullptr;
    }
}

// Lookup without the kind test, for the calls that accept several kinds of handle.
std::shared_ptr<InetObject> AnyHandle(HINTERNET handle)
{
    std::lock_guard lock(g_handlesMutex);
    auto it = g_handles.find(handle);
    if (it == g_handles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}
} // namespace

BOOL InternetSetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength)
{
    auto object = AnyHandle(handle);
    if (!object) return FALSE;
    std::atomic<DWORD>* slot = TimeoutOption(*object, option);
    if (!slot || !buffer || bufferLength < sizeof(DWORD)) {
        // An unknown option is an invalid parameter; a known one with a null or short buffer
        // reports the buffer.
        SetLastError(slot ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD value = 0;
    // Copied byte by byte because the caller's buffer need not be aligned for a DWORD.
    std::memcpy(&value, buffer, sizeof value);
    *slot = value;
    return TRUE;
}

BOOL InternetQueryOption(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD bufferLength)
{
    auto object = AnyHandle(handle);
    if (!object) return FALSE;
    std::atomic<DWORD>* slot = TimeoutOption(*object, option);
    if (!slot || !bufferLength) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A null or short buffer serves as a size query: the call fails but leaves the needed size.
    if (!buffer || *bufferLength < sizeof(DWORD)) {
        *bufferLength = sizeof(DWORD);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    const DWORD value = slot->load();
    std::memcpy(buffer, &value, sizeof value);
    *bufferLength = sizeof(DWORD);
    return TRUE;
}

// FTP -----------------------------------------------------------------------

namespace {

// Runs one call on a connection's FTP link, under the link's lock, and
// turns its result into the BOOL and last error of the calling convention.
template <class Call>
BOOL OnLink(HINTERNET connect, Call&& call)
{
    auto c = Lookup<Connect>(connect, Kind::connect);
    if (!c) return FALSE;
    // An HTTP connection is the right kind of handle but has no link.
    if (!c->ftp) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return FALSE;
    }
    // Calls from several threads queue up here. InternetCloseHandle does not take this lock, so it
    // can abort the call that holds it.
    std::lock_guard lock(c->ftpMutex);
    // A call refused before anything is sent leaves no stale reply behind.
    FtpLink::SetLastResponse(0, {});
    // The call returns 0 for success or the error code to set.
    const DWORD error = call(*c, *c->ftp);
    if (error) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

// The status callback for each piece of file data of a transfer.
FtpLink::Progress StatusReporter(Connect& c, HINTERNET handle, DWORD status)
{
    // The callback is read once per transfer, so a change made meanwhile applies from the next
    // one. With none set an empty function is returned.
    INTERNET_STATUS_CALLBACK callback = c.callback.load();
    if (!callback || callback == INTERNET_INVALID_STATUS_CALLBACK) return {};
    const DWORD_PTR context = c.context;
    return [callback, handle, context, status](uint64_t bytes) {
        // The count is handed over by address and lives just as long as the callback runs; sizes
        // beyond a DWORD are clipped, not wrapped.
        DWORD count = DWORD(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
        callback(handle, context, status, &count, sizeof count);
    };
}

FILETIME ToFileTime(std::time_t t)
{
    // Unix seconds become steps of 100 nanoseconds since 1601; 11644473600 seconds lie between
    // 1601 and 1970, so second 1 gives 116444736010000000. An unknown time, stored as 0, stays a
    // zero FILETIME.
    const uint64_t ticks = t > 0 ? (uint64_t(t) + 11644473600ULL) * 10000000ULL : 0;
    return FILETIME{DWORD(ticks & 0xFFFFFFFFu), DWORD(ticks >> 32)};
}

void FillFindData(const FtpListEntry& entry, WIN32_FIND_DATA& data)
{
    data = WIN32_FIND_DATA{};
    // A link gets no attribute at all, neither folder nor file, because the listing does not tell
    // what it points to.
    data.dwFileAttributes = entry.link ? 0 : entry.directory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    data.ftLastWriteTime = ToFileTime(entry.modified);
    data.ftCreationTime = data.ftLastWriteTime;
    data.ftLastAccessTime = data.ftLastWriteTime;
    // The size is split into two halves: 5368709120 bytes give 1 here and 1073741824 below.
    data.nFileSizeHigh = DWORD(entry.size >> 32);
    data.nFileSizeLow = DWORD(entry.size & 0xFFFFFFFFu);
    // The extra flag tells a known mode of 0 from a server that gave none.
    if (entry.unixMode >= 0) data.dwReserved0 = FTP_FIND_MODE_KNOWN | DWORD(entry.unixMode);
    const std::u16string name = vesk::Utf8ToUtf16(entry.name);
    // Longer names are cut to leave room for the closing zero.
    const size_t n = std::min<size_t>(name.size(), MAX_PATH - 1);
    std::memcpy(data.cFileName, name.data(), n * sizeof(char16_t));
    data.cFileName[n] = 0;
}

} // namespace

BOOL FtpSetCurrentDirectory(HINTERNET connect, LPCWSTR directory)
{
    return OnLink(connect, [&](Connect&, FtpLink& link) { return link.SetCurrentDirectory(Narrow(directory)); });
}

BOOL FtpGetCurrentDirectory(HINTERNET connect, LPWSTR directory, LPDWORD length)
{
    return OnLink(connect, [&](Connect&, FtpLink& link) -> DWORD {
        if (!length) return ERROR_INVALID_PARAMETER;
        const std::u16string folder = vesk::Utf8ToUtf16(link.CurrentDirectory());
        // Lengths are characters: "/pub" needs 5 with its zero, and after a copy the length is 4.
        if (!directory || *length < folder.size() + 1) {
            *length = DWORD(folder.size() + 1);
            return ERROR_INSUFFICIENT_BUFFER;
        }
        std::memcpy(directory, folder.c_str(), (folder.size() + 1) * sizeof(char16_t));
        *length = DWORD(folder.size());
        return 0;
    });
}

BOOL FtpCreateDirectory(HINTERNET connect, LPCWSTR directory)
{
    return OnLink(connect, [&](Connect&, FtpLink& link) { return link.CreateDirectory(Narrow(directory)); });
}

BOOL FtpRemoveDirectory(HINTERNET connect, LPCWSTR directory)
{
    return OnLink(connect, [&](Connect&, FtpLink& link) { return link.RemoveDirectory(Narrow(directory)); });
}

BOOL FtpRenameFile(HINTERNET connect, LPCWSTR existing, LPCWSTR newName)
{
    return OnLink(connect, [&](Connect&, FtpLink& link) { return link.Rename(Narrow(existing), Narrow(newName)); });
}

BOOL FtpDeleteFile(HINTERNET connect, LPCWSTR fileName)
{
    return OnLink(connect, [&](Connect&, FtpLink& link) { return link.Delete(Narrow(fileName)); });
}

// Lists the folder once, keeps the names that match and hands out the first; InternetFindNextFile
// serves the rest from memory, so later changes on the server do not show.
HINTERNET FtpFindFirstFile(HINTERNET connect, LPCWSTR searchFile, LPWIN32_FIND_DATA findData, DWORD, DWORD_PTR)
{
    auto find = std::make_shared<Find>();
    const BOOL ok = OnLink(connect, [&](Connect&, FtpLink& link) -> DWORD {
        std::string pattern = Narrow(searchFile);
        std::string folder;
        const size_t slash = pattern.rfind('/');
        if (slash != std::string::npos) {
            folder = pattern.substr(0, slash + 1);
            pattern = pattern.substr(slash + 1);
        }
        if (pattern.empty()) pattern = "*";
        std::vector<FtpListEntry> entries;
        if (const DWORD error = link.List(folder, entries)) return error;
        // Patterns are matched here, after listing the folder, so every
        // server behaves the same.
        for (FtpListEntry& e : entries)
            if (FtpListingParser::Matches(pattern, e.name)) find->entries.push_back(std::move(e));
        // No match counts as a failure, so entries[0] below is there whenever the call succeeded.
        return find->entries.empty() ? ERROR_NO_MORE_FILES : 0;
    });
    if (!ok) return nullptr;
    if (findData) FillFindData(find->entries[0], *findData);
    // Entry 0 is already delivered, so the next call starts at 1.
    find->next = 1;
    return Register(find);
}

BOOL InternetFindNextFile(HINTERNET find, LPVOID findData)
{
    auto f = Lookup<Find>(find, Kind::find);
    if (!f) return FALSE;
    // The end is an error code as well: callers loop until ERROR_NO_MORE_FILES.
    if (f->next >= f->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    if (findData) FillFindData(f->entries[f->next], *static_cast<WIN32_FIND_DATA*>(findData));
    ++f->next;
    return TRUE;
}

BOOL FtpGetFile(HINTERNET connect, LPCWSTR remoteFile, LPCWSTR newFile, BOOL failIfExists, DWORD, DWORD flags,
                DWORD_PTR)
{
    return OnLink(connect, [&](Connect& c, FtpLink& link) {
        // The low two bits of the flags hold the transfer type; anything but ASCII, 0 included, is
        // sent as binary.
        return link.Get(Narrow(remoteFile), Narrow(newFile), failIfExists != FALSE,
                        (flags & 3) != FTP_TRANSFER_TYPE_ASCII,
                        StatusReporter(c, connect, INTERNET_STATUS_RESPONSE_RECEIVED));
    });
}

BOOL FtpPutFile(HINTERNET connect, LPCWSTR localFile, LPCWSTR newRemoteFile, DWORD flags, DWORD_PTR)
{
    return OnLink(connect, [&](Connect& c, FtpLink& link) {
        return link.Put(Narrow(localFile), Narrow(newRemoteFile), (flags & 3) != FTP_TRANSFER_TYPE_ASCII,
                        StatusReporter(c, connect, INTERNET_STATUS_REQUEST_SENT));
    });
}

BOOL FtpCommand(HINTERNET connect, BOOL expectResponse, DWORD, LPCWSTR command, DWORD_PTR, HINTERNET* ftpCommand)
{
    // Cleared on each path, as no call here opens a data answer to hand back.
    if (ftpCommand) *ftpCommand = nullptr;
    if (expectResponse) {
        // Commands with a data answer go through the listing and file calls.
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return OnLink(connect, [&](Connect&, FtpLink& link) { return link.Command(Narrow(command)); });
}

BOOL InternetGetLastResponseInfo(LPDWORD error, LPWSTR buffer, LPDWORD bufferLength)
{
    if (!bufferLength) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Written before the buffer is checked, so a caller that first asks for the size already has
    // the code. OnLink resets code and text at the start of each FTP call, so this has to be asked
    // before the next one.
    if (error) *error = FtpLink::LastResponseCode();
    const std::u16string text = vesk::Utf8ToUtf16(FtpLink::LastResponse());
    // The length counts characters; on failure it includes the closing zero, on success it does
    // not.
    if (!buffer || *bufferLength < text.size() + 1) {
        *bufferLength = DWORD(text.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    *bufferLength = DWORD(text.size());
    return TRUE;
}

INTERNET_STATUS_CALLBACK InternetSetStatusCallback(HINTERNET handle, INTERNET_STATUS_CALLBACK callback)
{
    auto object = AnyHandle(handle);
    if (!object) return INTERNET_INVALID_STATUS_CALLBACK;
    // Returns the callback that was set before, swapped in one step. One set on a session serves
    // connections made later; one set on a connection serves its next file transfer.
    if (object->kind == Kind::session) return static_cast<Session*>(object.get())->callback.exchange(callback);
    if (object->kind == Kind::connect) return static_cast<Connect*>(object.get())->callback.exchange(callback);
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return INTERNET_INVALID_STATUS_CALLBACK;
}
