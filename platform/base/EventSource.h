// Something outside the wait core that sets an event: a descriptor that the
// waits on the event also poll, and what to do when it polls ready (look at
// what happened, and SetEvent). The network layer's event objects are
// waitable this way.
#pragma once

#include "platform/base/windef.h"

#include <memory>

namespace vesk {

class EventSource {
public:
    virtual ~EventSource() = default;
    virtual int PollDescriptor() = 0; // -1: nothing to poll now
    virtual short PollEvents() = 0;
    virtual void OnDescriptorReady() = 0;
};

// Attaches `source` to an event made by CreateEvent (nullptr detaches); a
// wait already running keeps the descriptor it started with. FALSE with
// ERROR_INVALID_HANDLE when the handle is no event.
BOOL SetEventSource(HANDLE event, std::shared_ptr<EventSource> source);

} // namespace vesk
