// The events of the debugged VM on their way from the socket thread to the
// user-interface thread: each one is queued here and announced to the main
// window with a posted message; the socket thread never waits for the
// user-interface thread.
#pragma once

#include "java/msvm/MsvmEvent.h"

#include <deque>
#include <mutex>
#include <optional>

class MsvmInbox {
public:
    void Push(const MsvmEvent& event);
    std::optional<MsvmEvent> Take();

private:
    std::mutex m_lock;
    std::deque<MsvmEvent> m_events;
};
