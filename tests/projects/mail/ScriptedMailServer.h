// A mail server of one connection on loopback that answers from a script:
// the first reply is the greeting, then each line the client sends gets the
// next reply. After a reply that begins "354" the client's data are taken
// up to the end-of-data line, which the next reply answers. A reply that ends in
// "<close>" closes the connection after the text before it; one that ends
// in "<hang>" then answers nothing until the server ends. Everything the client sent is kept.
//
// For replies that the real servers of the tests cannot be made to give:
// multi-line replies, over-long lines, closes mid-reply, lying sizes.
#pragma once

#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/net/winsock.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedMailServer {
public:
    explicit ScriptedMailServer(std::vector<std::string> replies) : replies_(std::move(replies))
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        hang_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        int size = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        listen(listener_, 1);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedMailServer()
    {
        SetEvent(hang_);
        shutdown(listener_, SD_BOTH);
        if (SOCKET c = connection_.load(); c != INVALID_SOCKET) shutdown(c, SD_BOTH);
        thread_.join();
        closesocket(listener_);
        CloseHandle(hang_);
        WSACleanup();
    }
    ScriptedMailServer(const ScriptedMailServer&) = delete;
    ScriptedMailServer& operator=(const ScriptedMailServer&) = delete;

    unsigned Port() const { return port_; }
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string Received()
    {
        std::lock_guard lock(lock_);
        return received_;
    }

private:
    // False when the connection ended.
    bool Answer(SOCKET s, const std::string& reply)
    {
        std::string text = reply;
        const bool close = text.ends_with("<close>");
        const bool hang = text.ends_with("<hang>");
        if (close || hang) text.erase(text.rfind('<'));
        for (std::size_t sent = 0; sent < text.size();) {
            const int n = send(s, text.data() + sent, static_cast<int>(text.size() - sent), 0);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        if (hang) WaitForSingleObject(hang_, INFINITE);
        return !close && !hang;
    }
    bool ReadLine(SOCKET s, std::string& line)
    {
        line.clear();
        char c;
        while (recv(s, &c, 1, 0) == 1) {
            line += c;
            if (c == '\n') break;
        }
        std::lock_guard lock(lock_);
        received_ += line;
        return !line.empty() && line.back() == '\n';
    }
    void Serve()
    {
        SOCKET s = accept(listener_, nullptr, nullptr);
        if (s == INVALID_SOCKET) return;
        connection_ = s;
        std::string line;
        bool open = true;
        // The end of the data is what the reply after a 354 answers: no
        // command line comes before it.
        bool afterData = false;
        for (std::size_t i = 0; open && i < replies_.size(); ++i) {
            if (i > 0 && !afterData && !ReadLine(s, line)) break;
            open = Answer(s, replies_[i]);
            afterData = open && replies_[i].rfind("354", 0) == 0;
            if (afterData) {
                while (ReadLine(s, line) && line != ".\r\n") {}
                open = line == ".\r\n";
            }
        }
        // Past its script the server listens on until the client closes.
        while (open && ReadLine(s, line)) {}
        connection_ = INVALID_SOCKET;
        closesocket(s);
    }

    std::vector<std::string> replies_;
    SOCKET listener_ = INVALID_SOCKET;
    std::atomic<SOCKET> connection_{INVALID_SOCKET};
    unsigned port_ = 0;
    HANDLE hang_ = nullptr;
    std::thread thread_;
    std::mutex lock_;
    std::string received_;
};
