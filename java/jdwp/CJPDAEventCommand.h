// A command that sets an event request in the VM and handles the events
// that carry the request's ID.
#pragma once

#include "java/jdwp/CJPDACommand.h"

class CJPDAEventCommand : public CJPDACommand {
public:
    int GetRequestID() const override { return m_requestId; }
    int IsEventCommand() const override { return 1; }
    CString GetClassName() const override { return u"CJPDAEventCommand"; }

    virtual int GetEventKind() const { return -1; }
    // Reads this event's data from a composite packet; answers an event code:
    // 1 clear the request, 2 the same and let the packet resume the VM,
    // 4 forget the request, 8 park the command. A reader that failed
    // (the packet is cut short) ends the connection.
    virtual int HandleEvent(CJDWChannel& channel, JDWPPacketReader& reader, int requestId, int eventKind) = 0;
    virtual bool Matches(const CString& /*className*/, int /*line*/) const { return false; }

    // Clears the request in the VM and forgets it here.
    void CancelRequest();

    int m_requestId = -1;
};
