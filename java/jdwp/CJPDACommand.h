// One request of the debugger to the VM. It is queued on the session, sends
// one packet when the socket thread takes it, handles the reply carrying its
// id, and may be parked until something wakes it. Whatever holds it (a
// list, a table) holds one reference; the last release deletes it.
//
// The codes its operations answer tell the channel what to do with it:
// Send: 1 sent (push the bytes now), 2 park it, 4 and 5 sent, 6 drop it;
// HandleReply: 1 and 4 done, 2 park it, 8 file it as an event request, 16
// and 32 the same and resume the VM, -1 an error reply;
// WakeUp: 1 done, 8 clear its request, 16 forget its request.
#pragma once

#include "platform/base/CString.h"

#include <atomic>
#include <cstdint>

class CJDWChannel;
class JDWPPacketReader;

class CJPDACommand {
public:
    CJPDACommand();
    virtual ~CJPDACommand();
    CJPDACommand(const CJPDACommand&) = delete;
    CJPDACommand& operator=(const CJPDACommand&) = delete;

    void AddRef() { ++m_references; }
    void Release();

    virtual int GetRequestID() const { return -1; }
    virtual int IsResumeCommand() const { return 0; }
    virtual int IsEventCommand() const { return 0; }
    virtual int IsBreakpointCommand() const { return 0; }
    virtual int IsReadyToSend(CJDWChannel&) { return 1; }
    virtual int HandleReply(CJDWChannel&, JDWPPacketReader&) { return 1; }
    virtual int Send(CJDWChannel&) { return 6; }
    virtual void ReportFailure(CJDWChannel&) {}
    virtual int WakeUp(CJDWChannel&, int /*requestId*/, int /*eventKind*/, int /*flag*/) { return -1; }
    // The commands parked behind this one that the VM will wake by itself.
    virtual int CountPending(CJDWChannel& channel);
    virtual CString GetClassName() const { return u"CJPDACommand"; }

    const int m_commandId;
    bool m_pending = false;
    int m_targetId = -1;

private:
    std::atomic<int> m_references{0};
};
