// One logged-on FTP control connection on libcurl, kept open in its easy
// handle between calls. Every file and folder is named to the server by
// absolute path and the current folder is kept here (as the server reported
// it), so a reconnection that libcurl makes underneath changes nothing.
// Commands without a data answer travel as quote commands. Each call
// returns 0 or the internet error number, and leaves the server's last
// whole reply as the calling thread's last response.
//
// Abort may come from any thread: it shuts the link's sockets down, so a
// call in progress returns at once with ERROR_INTERNET_OPERATION_CANCELLED,
// and every later call fails the same way.
#pragma once

#include "platform/base/windef.h"
#include "platform/net/FtpListingParser.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class FtpLink {
public:
    struct Options {
        std::string host;
        unsigned port = 21;
        std::string user, password;
        bool passive = false;
        std::string proxy; // "" = none
        DWORD connectTimeoutMs = 60000;
        DWORD receiveTimeoutMs = 30000;
    };
    // Called with the size of each piece of file data sent or received.
    using Progress = std::function<void(uint64_t bytes)>;

    explicit FtpLink(Options options);
    ~FtpLink();
    FtpLink(const FtpLink&) = delete;
    FtpLink& operator=(const FtpLink&) = delete;

    DWORD Logon();
    DWORD SetCurrentDirectory(const std::string& folder);
    std::string CurrentDirectory() const;
    DWORD CreateDirectory(const std::string& folder);
    DWORD RemoveDirectory(const std::string& folder);
    DWORD Rename(const std::string& from, const std::string& to);
    DWORD Delete(const std::string& file);
    // A raw command with no data answer, sent in the current folder.
    DWORD Command(const std::string& command);
    // The entries of a folder (fresh from the server each time).
    DWORD List(const std::string& folder, std::vector<FtpListEntry>& entries);
    // Into a temporary file beside the target, renamed over it when whole.
    DWORD Get(const std::string& remote, const std::string& localPath, bool failIfExists, bool binary,
              const Progress& progress);
    // From an open file descriptor, read from its current position to its end.
    DWORD Put(int fd, const std::string& remote, bool binary, const Progress& progress);
    DWORD Put(const std::string& localPath, const std::string& remote, bool binary, const Progress& progress);
    void Abort();
    bool Aborted() const { return aborted_; }

    // The absolute form of a name relative to the current folder.
    std::string Absolute(const std::string& name) const;
    const Options& Settings() const { return options_; }

    // The calling thread's last server reply (all its lines, CR LF between)
    // and its code.
    static const std::string& LastResponse();
    static DWORD LastResponseCode();
    static void SetLastResponse(DWORD code, std::string text);
    // Whether a name or command may go to the server (no CR, LF or NUL).
    static bool SafeText(const std::string& text);

private:
    struct Reply {
        int code = 0;
        std::string text;
        std::string command; // the command it answers, "" for the greeting
    };
    // Runs one request; the reply to the last command that begins with
    // 'answered' becomes the last response (libcurl may send commands of
    // its own after ours).
    DWORD Perform(const std::vector<std::string>& quotes, const std::string& custom, bool body,
                  const std::string& answered);
    // Commands without a data answer, sent on the link's root.
    DWORD Quote(const std::vector<std::string>& commands, const std::string& answered);
    DWORD Finish(int curlResult);
    DWORD ErrorOf(int curlResult) const;
    void ResetEasy();
    std::string RootUrl() const;
    std::string Url(const std::string& absolutePath) const;
    void OnHeaderLine(const std::string& line);

    static size_t HeaderCallback(char* data, size_t size, size_t count, void* user);
    static size_t WriteCallback(char* data, size_t size, size_t count, void* user);
    static size_t ReadCallback(char* data, size_t size, size_t count, void* user);
    static int DebugCallback(void* easy, int type, char* data, size_t size, void* user);
    static int ProgressCallback(void* user, int64_t, int64_t, int64_t, int64_t);
    static int OpenSocket(void* user, int purpose, struct curl_sockaddr* address);
    static int CloseSocket(void* user, int fd);

    Options options_;
    void* easy_ = nullptr;
    std::string cwd_ = "/";
    bool mlsd_ = false;
    std::atomic<bool> aborted_{false};
    std::mutex socketsMutex_;
    std::set<int> sockets_;

    // The current call's state.
    std::vector<Reply> replies_;
    std::string partial_;
    int partialCode_ = 0;
    std::string sent_; // the last command sent
    std::string body_;
    int readFd_ = -1;
    int writeFd_ = -1;
    bool writeFailed_ = false;
    const Progress* progress_ = nullptr;
};
