// A wait on the socket thread, from inside a handler, for something the VM
// is still to answer (a class, its methods, a line table). It serves the
// connection meanwhile with a framing object of its own, so the handler's
// packet stays intact: replies, events and wake-ups go on being handled,
// and such waits may nest. It ends once what it waits for is there, or the
// connection has ended.
#pragma once

#include <functional>
#include <vector>

class CJDWChannel;
class CJPDASession;

class JDWPNestedWait {
public:
    JDWPNestedWait();
    ~JDWPNestedWait();
    JDWPNestedWait(const JDWPNestedWait&) = delete;
    JDWPNestedWait& operator=(const JDWPNestedWait&) = delete;

    // Serves the connection until `done` answers true between packets;
    // false when the connection ended first.
    bool Until(const std::function<bool()>& done);

    // The socket thread's own framing object while it serves the connection
    // (the bottom of the stack of framing objects in use).
    static void SetMainChannel(CJDWChannel* channel);
    // Drops the spare framing objects (at the end of a connection).
    static void ReleaseSpareChannels();

private:
    // One pass of the connection loop with a 10 ms wait; false when the
    // connection has ended.
    bool PumpConnectionOnce();

    CJPDASession* m_session;
    CJDWChannel* m_channel = nullptr;
};
