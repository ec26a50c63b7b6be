// The answer to one request of the VM debugger, filled on the socket thread
// and waited for on the user-interface thread.
#pragma once

#include "platform/base/windef.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class MsvmReply {
public:
    MsvmReply();
    ~MsvmReply();
    MsvmReply(const MsvmReply&) = delete;
    MsvmReply& operator=(const MsvmReply&) = delete;

    // The reply's error code and the bytes after its header.
    void Complete(int error, std::vector<std::uint8_t> body);
    bool Done() const;
    int Error() const;
    std::vector<std::uint8_t> Body() const;
    // Signalled once the reply is there.
    HANDLE Event() const { return m_event; }
    // Run on the socket thread once the reply is there (set before the
    // request is queued).
    std::function<void()> m_onComplete;

private:
    mutable std::mutex m_lock;
    HANDLE m_event;
    bool m_done = false;
    int m_error = -1;
    std::vector<std::uint8_t> m_body;
};
