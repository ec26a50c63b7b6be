/*
 * Drives one FTP log-on through a libcurl easy handle. Each request resets the handle and the
 * per-call state, sets a URL and goes through Perform; while libcurl runs, the debug and header
 * callbacks pair commands with replies, and the read and write callbacks move the data. Finish
 * then turns the result into an internet error and stores the reply for the calling thread. Logon
 * comes first, since it learns the starting folder and whether MLSD is offered. Abort works from
 * another thread through an atomic flag and a set of open sockets guarded by a mutex.
 */
#include "platform/net/FtpLink.h"

#include "platform/net/CurlLibrary.h"
#include "platform/net/wininet.h"


#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Per thread, so calls on other threads do not replace the reply a caller is about to read.
thread_local std::string t_lastResponse;
thread_local DWORD t_lastCode = 0;

// Percent-encodes a path for the URL but keeps its slashes: "/a b" becomes "/a%20b".
std::string Encode(const std::string& path)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that the shift below gives an index from 0 to 15: byte 0xE9 takes kHex[14] and
    // kHex[9], "%E9". A negative char would index before the table.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// "257 "/a b" is the current directory": the quoted folder, "" doubled.
std::string QuotedFolder(const std::string& reply)
{
    const size_t open = reply.find('"');
    if (open == std::string::npos) return {};
    std::string out;
    for (size_t i = open + 1; i < reply.size(); ++i) {
        if (reply[i] == '"') {
            // A doubled quote stands for one quote in the name, so "/a""b" yields /a"b; a single
            // one ends the name.
            if (i + 1 < reply.size() && reply[i + 1] == '"') {
                out += '"';
                ++i;
            } else {
                return out;
            }
        } else {
            out += reply[i];
        }
    }
    // No closing quote: the reply is not trusted for a partial name, and callers take empty as "no
    // folder reported".
    return {};
}

// Resolves "." and ".." in an absolute path.
std::string Normalize(const std::string& path)
{
    std::vector<std::string> parts;
    size_t pos = 0;
    // The part after the last slash may be empty, and end + 1 then passes the size and ends the
    // loop. "/a/./b/../c" gives the parts a and c, so "/a/c".
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // At the root ".." has nothing to remove and is dropped: "/../x" is "/x".
            if (!parts.empty()) parts.pop_back();
        } else {
            parts.push_back(part);
        }
    }
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    // The result always begins with a slash, which Url relies on when it cuts off the first
    // character.
    return out.empty() ? "/" : out;
}

} // namespace

FtpLink::FtpLink(Options options) : options_(std::move(options))
{
    // Port 0 means the default FTP port.
    if (options_.port == 0) options_.port = 21;
    // Made for a session that has loaded libcurl already; a link made on
    // its own sets it up here.
    vesk::net::CurlLibrary::Load();
}

FtpLink::~FtpLink()
{
    // Closing the connection can still call CloseSocket and DebugCallback on this object; its
    // members are alive until this body ends.
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
}

const std::string& FtpLink::LastResponse() { return t_lastResponse; }
DWORD FtpLink::LastResponseCode() { return t_lastCode; }
void FtpLink::SetLastResponse(DWORD code, std::string text)
{
    t_lastCode = code;
    t_lastResponse = std::move(text);
}

bool FtpLink::SafeText(const std::string& text)
{
    // The length is given so that the NUL belongs to the set; without it the string would end
    // before it. A CR LF inside a name would end the command and start another one.
    return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

std::string FtpLink::Absolute(const std::string& name) const
{
    if (name.empty()) return cwd_;
    if (name.front() == '/') return Normalize(name);
    // With "/pub" current, "../in" becomes "/in". The double slash that a current folder of "/"
    // produces is removed by Normalize.
    return Normalize(cwd_ + "/" + name);
}

std::string FtpLink::CurrentDirectory() const { return cwd_; }

std::string FtpLink::RootUrl() const
{
    std::string host = options_.host;
    // A bare IPv6 address needs brackets, or its colons would run into the port: "::1" becomes
    // "[::1]:21".
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    return "ftp://" + host + ":" + std::to_string(options_.port) + "/";
}

std::string FtpLink::Url(const std::string& absolutePath) const
{
    // "%2F" makes the path absolute rather than relative to the log-on folder.
    return RootUrl() + "%2F" + Encode(absolutePath.substr(1));
}

// Gathers lines into whole replies. "211-Features", " MLST type*;" and "211 End" become one reply
// with code 211, since only the last has the opening code followed by a blank.
void FtpLink::OnHeaderLine(const std::string& raw)
{
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    const bool coded = line.size() >= 3 && std::isdigit((unsigned char)line[0]) && std::isdigit((unsigned char)line[1]) &&
                       std::isdigit((unsigned char)line[2]);
    const int code = coded ? std::atoi(line.substr(0, 3).c_str()) : 0;
    if (!partial_.empty()) partial_ += "\r\n";
    partial_ += line;
    // The first coded line fixes the code that must end the reply, so a line with another number
    // inside it does not close it.
    if (partialCode_ == 0 && coded) partialCode_ = code;
    // A reply ends with its code followed by a blank (or nothing).
    if (coded && code == partialCode_ && (line.size() == 3 || line[3] == ' ')) {
        // The greeting comes before any command, so sent_ is still empty for it. A transfer's
        // "150" and "226" both carry the command that started it.
        replies_.push_back({code, partial_, sent_});
        partial_.clear();
        partialCode_ = 0;
    }
}

size_t FtpLink::HeaderCallback(char* data, size_t size, size_t count, void* user)
{
    auto* self = static_cast<FtpLink*>(user);
    self->OnHeaderLine(std::string(data, size * count));
    return size * count;
}

size_t FtpLink::WriteCallback(char* data, size_t size, size_t count, void* user)
{
    auto* self = static_cast<FtpLink*>(user);
    const size_t n = size * count;
    // A count short of what was offered makes libcurl stop with CURLE_WRITE_ERROR; writeFailed_
    // lets ErrorOf tell a failed disk write from a cancel.
    if (self->aborted_) return 0;
    if (self->writeFd_ >= 0) {
        size_t done = 0;
        // write may take only part of the data or be interrupted by a signal, so it goes on until
        // the whole piece is stored.
        while (done < n) {
            const ssize_t w = ::write(self->writeFd_, data + done, n - done);
            if (w < 0) {
                if (errno == EINTR) continue;
                self->writeFailed_ = true;
                return 0;
            }
            done += size_t(w);
        }
    } else {
        // With no file set, the data is a folder listing, which List parses afterwards.
        self->body_.append(data, n);
    }
    // The pointer is null outside file transfers, and the function behind it may be empty when the
    // caller wants no progress.
    if (self->progress_ && *self->progress_) (*self->progress_)(n);
    return n;
}

size_t FtpLink::ReadCallback(char* data, size_t size, size_t count, void* user)
{
    auto* self = static_cast<FtpLink*>(user);
    if (self->aborted_) return CURL_READFUNC_ABORT;
    for (;;) {
        const ssize_t r = ::read(self->readFd_, data, size * count);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return CURL_READFUNC_ABORT;
        if (r > 0 && self->progress_ && *self->progress_) (*self->progress_)(uint64_t(r));
        // Short reads are passed on as they come; 0 at the end of the file tells libcurl that the
        // upload is complete.
        return size_t(r);
    }
}

int FtpLink::DebugCallback(void*, int type, char* data, size_t size, void* user)
{
    if (type == CURLINFO_HEADER_OUT) {
        auto* self = static_cast<FtpLink*>(user);
        // The data has no terminating NUL, hence the size. Without its line end the command can be
        // compared whole, as Logon does with "PWD".
        self->sent_.assign(data, size);
        while (!self->sent_.empty() && (self->sent_.back() == '\r' || self->sent_.back() == '\n')) self->sent_.pop_back();
    }
    return 0;
}

int FtpLink::ProgressCallback(void* user, int64_t, int64_t, int64_t, int64_t)
{
    // Nonzero ends the transfer. This also covers moments when there is no socket for Abort to
    // shut down.
    return static_cast<FtpLink*>(user)->aborted_ ? 1 : 0;
}

int FtpLink::OpenSocket(void* user, int, curl_sockaddr* address)
{
    auto* self = static_cast<FtpLink*>(user);
    // Under the lock, the check and the insertion are one step for Abort: either it finds the new
    // socket in the set, or the flag is seen here and no socket is made.
    std::lock_guard lock(self->socketsMutex_);
    if (self->aborted_) return CURL_SOCKET_BAD;
    const int fd = (::socket)(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd >= 0) self->sockets_.insert(fd);
    return fd;
}

int FtpLink::CloseSocket(void* user, int fd)
{
    auto* self = static_cast<FtpLink*>(user);
    // Removed and closed under the lock, so Abort cannot shut down a descriptor number that the
    // system has meanwhile given to something else.
    std::lock_guard lock(self->socketsMutex_);
    self->sockets_.erase(fd);
    return ::close(fd);
}

void FtpLink::Abort()
{
    std::lock_guard lock(socketsMutex_);
    // Set before the sockets go down, so the failure that follows is already read as a cancel.
    // Nothing clears it: an aborted link stays unusable.
    aborted_ = true;
    // Shut down rather than closed: this wakes a waiting call, while libcurl still owns the
    // descriptors and closes them through CloseSocket.
    for (int fd : sockets_) ::shutdown(fd, SHUT_RDWR);
}

// Must come before the options of each request, since it wipes those of the last one along with
// descriptors, replies and progress.
void FtpLink::ResetEasy()
{
    if (!easy_) easy_ = curl_easy_init();
    CURL* easy = static_cast<CURL*>(easy_);
    // Keeps the connection cache, the log-on and the data-connection mode.
    curl_easy_reset(easy);
    // Keeps libcurl from using signals for its time-outs, which does not suit a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // The commands sent reach the debug function only: it pairs each reply
    // with its command.
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &FtpLink::DebugCallback);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(easy, CURLOPT_USERNAME, options_.user.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, options_.password.c_str());
    // Files are named by their full path in the command itself, without a CWD for each folder on
    // the way.
    curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(options_.connectTimeoutMs));
    // Whole seconds, at least 1: 30000 ms gives 30, while 400 ms would give 0, which does not mean
    // a short wait to libcurl.
    const long seconds = std::max<long>(1, long(options_.receiveTimeoutMs / 1000));
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    // Together with the next option: a transfer below one byte a second for that long times out,
    // but a slow one that keeps moving may take any time.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, seconds);
    curl_easy_setopt(easy, CURLOPT_ACCEPTTIMEOUT_MS, long(options_.receiveTimeoutMs));
    // Active mode; "-" lets libcurl use the local address of the control connection. Without this
    // option it uses passive mode.
    if (!options_.passive) curl_easy_setopt(easy, CURLOPT_FTPPORT, "-");
    // An empty string also turns off a proxy named in the environment.
    curl_easy_setopt(easy, CURLOPT_PROXY, options_.proxy.c_str());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &FtpLink::HeaderCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &FtpLink::WriteCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &FtpLink::ReadCallback);
    curl_easy_setopt(easy, CURLOPT_READDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &FtpLink::ProgressCallback);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    // libcurl calls the progress function only when this is 0.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &FtpLink::OpenSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &FtpLink::CloseSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
    // Replies left from the last call would otherwise be matched to this one's commands.
    replies_.clear();
    partial_.clear();
    partialCode_ = 0;
    sent_.clear();
    body_.clear();
    readFd_ = writeFd_ = -1;
    writeFailed_ = false;
    progress_ = nullptr;
}

// Runs the quotes in order, then the transfer, or no transfer when body is false. ResetEasy and
// the URL must have been set before.
DWORD FtpLink::Perform(const std::vector<std::string>& quotes, const std::string& custom, bool body,
                       const std::string& answered)
{
    CURL* easy = static_cast<CURL*>(easy_);
    curl_slist* list = nullptr;
    for (const std::string& q : quotes) list = curl_slist_append(list, q.c_str());
    if (list) curl_easy_setopt(easy, CURLOPT_QUOTE, list);
    if (!custom.empty()) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, custom.c_str());
    if (!body) curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    const CURLcode result = curl_easy_perform(easy);
    // libcurl keeps a pointer to the list, not a copy, so the option is cleared before the list is
    // freed.
    curl_easy_setopt(easy, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(list);
    const DWORD error = Finish(int(result));
    // Searched from the end, so that "RETR" finds the closing 226 and not the opening 150. An
    // empty 'answered' or no match leaves the reply that Finish stored.
    if (!error)
        for (auto r = replies_.rbegin(); r != replies_.rend(); ++r)
            if (!answered.empty() && r->command.rfind(answered, 0) == 0) {
                SetLastResponse(DWORD(r->code), r->text);
                break;
            }
    return error;
}

DWORD FtpLink::Finish(int curlResult)
{
    const CURLcode result = CURLcode(curlResult);
    const DWORD error = ErrorOf(curlResult);
    // The server's reply explains a success, a refusal or a refused
    // log-on; after a drop, a time-out or a cancel the last reply (say
    // "150 Opening data connection") would mislead.
    const bool replyTells = error == 0 || error == ERROR_INTERNET_EXTENDED_ERROR ||
                            error == ERROR_INTERNET_INCORRECT_USER_NAME || error == ERROR_INTERNET_INCORRECT_PASSWORD;
    // Otherwise the response is emptied, so that the reply of an earlier call is not taken for
    // this one's.
    if (replyTells && !replies_.empty()) SetLastResponse(DWORD(replies_.back().code), replies_.back().text);
    else SetLastResponse(0, {});
    (void)result;
    return error;
}

DWORD FtpLink::ErrorOf(int curlResult) const
{
    const CURLcode result = CURLcode(curlResult);
    // Tested first, since sockets shut down by Abort surface as various libcurl errors.
    if (aborted_) return ERROR_INTERNET_OPERATION_CANCELLED;
    switch (result) {
    case CURLE_OK: return 0;
    case CURLE_LOGIN_DENIED:
        // The command answered last shows which half of the log-on was refused.
        return !replies_.empty() && replies_.back().command.rfind("PASS", 0) == 0 ? ERROR_INTERNET_INCORRECT_PASSWORD
                                                                                   : ERROR_INTERNET_INCORRECT_USER_NAME;
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_ABORTED_BY_CALLBACK: return ERROR_INTERNET_OPERATION_CANCELLED;
    case CURLE_WRITE_ERROR: return writeFailed_ ? ERROR_WRITE_FAULT : ERROR_INTERNET_OPERATION_CANCELLED;
    case CURLE_READ_ERROR: return ERROR_READ_FAULT;
    // The rest is judged by the last reply: a DELE answered with 550 is the server's refusal.
    // Results that mean a broken connection are kept out of this, as the last reply is then not
    // the cause.
    default: break;
    }
    // The server refused: the reason is its reply.
    if (!replies_.empty() && replies_.back().code >= 400 && result != CURLE_RECV_ERROR &&
        result != CURLE_SEND_ERROR && result != CURLE_GOT_NOTHING && result != CURLE_PARTIAL_FILE)
        return ERROR_INTERNET_EXTENDED_ERROR;
    // Not one whole reply was read, so whatever answered did not greet as an FTP server.
    if (replies_.empty() && result == CURLE_WEIRD_SERVER_REPLY) return ERROR_INTERNET_CANNOT_CONNECT;
    return ERROR_FTP_DROPPED;
}

// Leaves the reply to PASS as the last response, or that to USER when its 230 means no password
// was needed; a 331 that asks for one is passed over.
DWORD FtpLink::Logon()
{
    if (aborted_) return ERROR_INTERNET_OPERATION_CANCELLED;
    ResetEasy();
    // The temporary string may go at once, as libcurl copies string options.
    curl_easy_setopt(static_cast<CURL*>(easy_), CURLOPT_URL, RootUrl().c_str());
    const DWORD error = Perform({"FEAT", "PWD"}, {}, false, {});
    if (error) return error;
    for (const Reply& r : replies_) {
        // Servers announce MLSD under the feature name MLST.
        if (r.command == "FEAT" && r.code == 211 && r.text.find("MLST") != std::string::npos) mlsd_ = true;
        if (r.command == "PWD" && r.code == 257) {
            const std::string folder = QuotedFolder(r.text);
            // Without an absolute folder in the reply the current folder stays as it was, "/" on a
            // new link.
            if (!folder.empty() && folder.front() == '/') cwd_ = Normalize(folder);
        }
    }
    // The log-on's own reply is what a caller asks for afterwards.
    for (const Reply& r : replies_)
        if (r.command.rfind("PASS", 0) == 0 || (r.command.rfind("USER", 0) == 0 && r.code == 230))
            SetLastResponse(DWORD(r.code), r.text);
    return 0;
}

// The first refused command stops those after it, unless it begins with "*", which tells libcurl
// to ignore its failure.
DWORD FtpLink::Quote(const std::vector<std::string>& commands, const std::string& answered)
{
    if (aborted_) return ERROR_INTERNET_OPERATION_CANCELLED;
    ResetEasy();
    curl_easy_setopt(static_cast<CURL*>(easy_), CURLOPT_URL, RootUrl().c_str());
    return Perform(commands, {}, false, answered);
}

DWORD FtpLink::SetCurrentDirectory(const std::string& folder)
{
    if (!SafeText(folder)) return ERROR_INVALID_PARAMETER;
    const std::string target = Absolute(folder);
    // PWD asks for the server's own name of the folder, while the full "CWD" text as 'answered'
    // keeps the reply to the change as the last response.
    DWORD error = Quote({"CWD " + target, "PWD"}, "CWD " + target);
    if (error) return error;
    std::string reported;
    for (const Reply& r : replies_)
        if (r.code == 257 && r.command == "PWD") reported = QuotedFolder(r.text);
    // Reached only after success, so a refused change keeps the old folder. Without a usable PWD
    // reply the requested path is taken.
    cwd_ = !reported.empty() && reported.front() == '/' ? Normalize(reported) : target;
    return 0;
}

DWORD FtpLink::CreateDirectory(const std::string& folder)
{
    if (!SafeText(folder)) return ERROR_INVALID_PARAMETER;
    return Quote({"MKD " + Absolute(folder)}, "MKD");
}

DWORD FtpLink::RemoveDirectory(const std::string& folder)
{
    if (!SafeText(folder)) return ERROR_INVALID_PARAMETER;
    return Quote({"RMD " + Absolute(folder)}, "RMD");
}

DWORD FtpLink::Rename(const std::string& from, const std::string& to)
{
    if (!SafeText(from) || !SafeText(to)) return ERROR_INVALID_PARAMETER;
    // RNTO is sent only if the server accepts RNFR; on success its reply is the one the caller
    // sees.
    return Quote({"RNFR " + Absolute(from), "RNTO " + Absolute(to)}, "RNTO");
}

DWORD FtpLink::Delete(const std::string& file)
{
    if (!SafeText(file)) return ERROR_INVALID_PARAMETER;
    return Quote({"DELE " + Absolute(file)}, "DELE");
}

// A CWD sent through here does not change cwd_, so the next Command starts from the link's own
// folder again.
DWORD FtpLink::Command(const std::string& command)
{
    if (!SafeText(command)) return ERROR_INVALID_PARAMETER;
    // The current folder first, so a command with a relative name works
    // after a reconnection too; its failure does not stop the command.
    return Quote({"*CWD " + cwd_, command}, command);
}

DWORD FtpLink::List(const std::string& folder, std::vector<FtpListEntry>& entries)
{
    // Cleared first, so a failed call leaves no old entries behind.
    entries.clear();
    if (!SafeText(folder)) return ERROR_INVALID_PARAMETER;
    if (aborted_) return ERROR_INTERNET_OPERATION_CANCELLED;
    ResetEasy();
    CURL* easy = static_cast<CURL*>(easy_);
    curl_easy_setopt(easy, CURLOPT_URL, RootUrl().c_str());
    const std::string path = Absolute(folder);
    DWORD error = 0;
    if (mlsd_) {
        // The custom request replaces the listing command libcurl would send for the root URL; the
        // data arrives in body_.
        error = Perform({}, "MLSD " + path, true, "MLSD");
    } else {
        // LIST names the folder by making it current: a path argument with
        // blanks is read as options by some servers.
        error = Perform({"CWD " + path}, "LIST", true, "LIST");
    }
    if (error) return error;
    entries = FtpListingParser::Parse(body_, mlsd_, std::time(nullptr));
    body_.clear();
    return 0;
}

DWORD FtpLink::Get(const std::string& remote, const std::string& localPath, bool failIfExists, bool binary,
                   const Progress& progress)
{
    if (!SafeText(remote)) return ERROR_INVALID_PARAMETER;
    if (aborted_) return ERROR_INTERNET_OPERATION_CANCELLED;
    struct stat st {};
    // Checked before anything is transferred; it is repeated after the download, as the file may
    // have appeared meanwhile.
    if (failIfExists && ::stat(localPath.c_str(), &st) == 0) return ERROR_FILE_EXISTS;
    // The download lands in a temporary file beside the target, renamed over
    // it only when complete: a failed download leaves the old file as it was.
    std::string temp = localPath + ".part-XXXXXX";
    // mkstemp writes the chosen name into temp. It creates the file for the owner alone, so the
    // mode is then set to 0644 less the umask: 022 leaves 0644, 077 leaves 0600.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
    ::fchmod(fd, 0644 & ~[] { mode_t m = ::umask(0); ::umask(m); return m; }());
    ResetEasy();
    CURL* easy = static_cast<CURL*>(easy_);
    curl_easy_setopt(easy, CURLOPT_URL, Url(Absolute(remote)).c_str());
    if (!binary) curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, 1L);
    // Set after ResetEasy, which puts it back to -1; the data would otherwise gather in body_.
    writeFd_ = fd;
    progress_ = &progress;
    DWORD error = Perform({}, {}, true, "RETR");
    writeFd_ = -1;
    progress_ = nullptr;
    // Some file systems report a failed write only on closing, and such a file must not replace
    // the target.
    if (::close(fd) != 0 && !error) error = ERROR_WRITE_FAULT;
    if (!error && failIfExists && ::stat(localPath.c_str(), &st) == 0) error = ERROR_FILE_EXISTS;
    if (!error && ::rename(temp.c_str(), localPath.c_str()) != 0) error = ERROR_ACCESS_DENIED;
    // Every failure after the file was created ends here, so no partial file stays.
    if (error) ::unlink(temp.c_str());
    return error;
}

DWORD FtpLink::Put(int fd, const std::string& remote, bool binary, const Progress& progress)
{
    if (!SafeText(remote)) return ERROR_INVALID_PARAMETER;
    if (aborted_) return ERROR_INTERNET_OPERATION_CANCELLED;
    ResetEasy();
    CURL* easy = static_cast<CURL*>(easy_);
    curl_easy_setopt(easy, CURLOPT_URL, Url(Absolute(remote)).c_str());
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    struct stat st {};
    // Only a regular file has a size to announce. What is left from the current position counts:
    // 1000 bytes at offset 200 announce 800. Other descriptors are read until their end.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(st.st_size - (at > 0 ? at : 0)));
    }
    if (!binary) curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, 1L);
    readFd_ = fd;
    progress_ = &progress;
    const DWORD error = Perform({}, {}, true, "STOR");
    // The descriptor stays the caller's and is not closed here.
    readFd_ = -1;
    progress_ = nullptr;
    return error;
}

DWORD FtpLink::Put(const std::string& localPath, const std::string& remote, bool binary, const Progress& progress)
{
    const int fd = ::open(localPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    // The file is closed whatever the upload returns, since the other Put leaves that to its
    // caller.
    const DWORD error = Put(fd, remote, binary, progress);
    ::close(fd);
    return error;
}
