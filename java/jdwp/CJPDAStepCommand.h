// One line step of the current thread: into (0), over (1) or out (2). The
// request is cleared at the first step event on a line; an event where no
// line is known (code without line information) leaves it set.
#pragma once

#include "java/jdwp/CJPDAEventCommand.h"
#include "java/jdwp/CJPDAIdentifier.h"
#include "java/jdwp/CJPDALocation.h"

class CJPDAStepCommand : public CJPDAEventCommand {
public:
    // Copies the current thread of the active session.
    explicit CJPDAStepCommand(int depth);

    int GetEventKind() const override;
    int Send(CJDWChannel& channel) override;
    int HandleReply(CJDWChannel& channel, JDWPPacketReader& reader) override;
    int HandleEvent(CJDWChannel& channel, JDWPPacketReader& reader, int requestId, int eventKind) override;
    CString GetClassName() const override { return u"CJPDAStepCommand"; }

    CJPDAIdentifier m_threadId;
    const int m_depth;
    CJPDALocation m_location;
};
