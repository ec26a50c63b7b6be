// A small HTTP/1.1 server on 127.0.0.1 for tests: it reads each request
// (head and a Content-Length body) and hands it to the test's handler,
// which writes the answer through the Reply it gets. One connection at a
// time, each answered and closed. Header-only, so the program-level tests
// can use it without linking the program's libraries.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// Gives client code real sockets to talk to while the test decides each answer. The constructor
// binds a port and starts a thread; Serve on that thread accepts a client, lets ReadRequest fill a
// LoopbackRequest, and calls the handler with a LoopbackReply tied to the same socket. The handler
// thus runs on the server's thread, and what it refers to must outlive the server object. An
// answer is either one call of Whole, or StartChunked, the chunks and EndChunks in that order. A
// LoopbackGate lets the handler pause until the test has checked something.
struct LoopbackRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
};

class LoopbackReply {
public:
    // Only borrows the socket. Serve closes it after the handler returns, so the reply must not be
    // kept beyond that.
    explicit LoopbackReply(int fd) : m_fd(fd) {}
    // Sends all of the bytes; false once the client has gone.
    bool Send(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            // send may take only part of the bytes, so the loop goes on from the offset.
            // MSG_NOSIGNAL turns a vanished client into an error return instead of a SIGPIPE that
            // would end the test process.
            ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }
    // A whole answer with a Content-Length.
    bool Whole(int status, const std::string& body, const std::string& extraHeaders = {}) {
        // Each extra header must bring its own CR LF, since the blank line that ends the head
        // follows directly. Any status other than 200 gets the words Not Found.
        return Send("HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Not Found") +
                    "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
                    extraHeaders + "\r\n" + body);
    }
    // Sends the head only. The client keeps waiting for data until EndChunks, which lets a test
    // watch a half-finished answer.
    bool StartChunked(int status) {
        return Send("HTTP/1.1 " + std::to_string(status) +
                    " OK\r\nTransfer-Encoding: chunked\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
    }
    // The size goes first in hexadecimal, so 10 bytes start with "a". Empty data must not be
    // passed: it would produce the same bytes as EndChunks and finish the answer.
    bool Chunk(const std::string& data) {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", data.size());
        return Send(size + data + "\r\n");
    }
    bool EndChunks() { return Send("0\r\n\r\n"); }

private:
    int m_fd;
};

class LoopbackHttpServer {
public:
    using Handler = std::function<void(const LoopbackRequest&, LoopbackReply&)>;

    explicit LoopbackHttpServer(Handler handler) : m_handler(std::move(handler)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free one, so tests can run side by side. getsockname reads
        // the choice back for Port.
        address.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listen, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Comes last, when the handler, the socket and the port are all set for the thread.
        m_thread = std::thread([this] { Serve(); });
    }
    // The stop flag is set before the socket is shut down, so the loop finds it as soon as poll
    // returns. The join waits for a handler that is still running, so a gate it waits on should be
    // opened first.
    ~LoopbackHttpServer() {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        if (m_thread.joinable()) m_thread.join();
    }
    int Port() const { return m_port; }
    int Requests() const { return m_requests; }

    // A port on which nothing listens: bound once, then closed.
    static int RefusedPort() {
        // The socket is bound but never listens, and the close gives the port back, so a
        // connection to it is refused.
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        return ntohs(address.sin_port);
    }

private:
    void Serve() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            // Wakes at least every 200 ms to look at the stop flag again, even if no client comes.
            if (::poll(&p, 1, 200) <= 0) continue;
            int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0) continue;
            LoopbackRequest request;
            // A client that leaves before its request is complete is neither counted nor passed
            // on; its connection is just closed.
            if (ReadRequest(fd, request)) {
                // Counted before the handler runs, so a test can see the request while the handler
                // is still waiting at a gate.
                ++m_requests;
                LoopbackReply reply(fd);
                m_handler(request, reply);
            }
            ::shutdown(fd, SHUT_WR);
            ::close(fd);
        }
    }
    static bool ReadRequest(int fd, LoopbackRequest& request) {
        std::string data;
        char buffer[65536];
        size_t headEnd;
        // Searches all the data so far, because the blank line can be split between two reads.
        while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            data.append(buffer, size_t(n));
        }
        std::string head = data.substr(0, headEnd);
        // The last read may already have brought part of the body, so the bytes behind the blank
        // line are kept.
        request.body = data.substr(headEnd + 4);
        size_t lineEnd = head.find("\r\n");
        std::string first = head.substr(0, lineEnd);
        auto space = first.find(' ');
        request.method = first.substr(0, space);
        // The target lies between the first and the last blank: in "GET /a HTTP/1.1" these are at
        // 3 and 6, which leaves 2 characters from position 4. A query string stays part of it.
        request.path = first.substr(space + 1, first.rfind(' ') - space - 1);
        // Without any header line the head is the request line alone, and the loop below is
        // skipped.
        size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            size_t end = head.find("\r\n", pos);
            // The last header has no line end, because the head was cut before the blank line.
            // Stepping 2 past the end then finishes the loop.
            if (end == std::string::npos) end = head.size();
            std::string line = head.substr(pos, end - pos);
            pos = end + 2;
            auto colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon);
            // tolower is undefined for negative values, so the character is made unsigned first.
            for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
            std::string value = line.substr(colon + 1);
            // For a value of blanks only the search finds nothing, and the erase then clears the
            // whole string.
            value.erase(0, value.find_first_not_of(" \t"));
            // If a name is repeated, the last value wins.
            request.headers[name] = value;
        }
        // A request without this header counts as having no body, so a GET goes to the handler at
        // once.
        size_t length = request.headers.count("content-length")
                            ? std::strtoul(request.headers["content-length"].c_str(), nullptr, 10)
                            : 0;
        while (request.body.size() < length) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            request.body.append(buffer, size_t(n));
        }
        return true;
    }

    Handler m_handler;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

// A one-way gate a test opens to let a waiting server go on.
class LoopbackGate {
public:
    // There is no way to close the gate again, so a Wait that comes after Open returns at once.
    void Open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // True once opened; false after the time-out (a hung test fails).
    bool Wait(int seconds = 10) {
        std::unique_lock lock(m_mutex);
        // The condition is checked before waiting and after each wake-up, so an earlier Open is
        // not missed and a stray wake-up does not let the server through.
        return m_changed.wait_for(lock, std::chrono::seconds(seconds), [&] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};
