// Reads the frames of the current thread, merges them into its record and
// hands their texts, with the frame to show, to the session's context
// handler.
#pragma once

#include "java/jdwp/CJPDACommand.h"
#include "java/jdwp/CJPDAIdentifier.h"

class CJPDAStackFrameCommand : public CJPDACommand {
public:
    // `index`: the frame to show, from the top; negative for the top.
    // Copies the current thread of the active session.
    explicit CJPDAStackFrameCommand(int index);

    int Send(CJDWChannel& channel) override;
    int HandleReply(CJDWChannel& channel, JDWPPacketReader& reader) override;
    CString GetClassName() const override { return u"CJPDAStackFrameCommand"; }

    const int m_index;
    CJPDAIdentifier m_threadId;
};
