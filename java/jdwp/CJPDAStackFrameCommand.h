// Reads the frames of the current thread, merges them into its record and
// hands their texts, with the frame to show, to the session's context
// handler.
#pragma once

#include "java/jdwp/CJPDACommand.h"
#include "java/jdwp/CJPDAIdentifier.h"

class CJPDAThread;

class CJPDAStackFrameCommand : public CJPDACommand {
public:
    // `index`: the frame to show, from the top; negative for the top.
    // Copies the current thread of the active session.
    explicit CJPDAStackFrameCommand(int index);

    int Send(CJDWChannel& channel) override;
    int HandleReply(CJDWChannel& channel, JDWPPacketReader& reader) override;
    CString GetClassName() const override { return u"CJPDAStackFrameCommand"; }

protected:
    // Shows the frame at the index of the frames read: its locals tree is
    // brought up to date and its values asked for, after which the frame
    // texts and the tree go to the context handler. False when there is no
    // such frame.
    bool ShowFrame(CJDWChannel& channel, CJPDAThread& thread);

public:

    const int m_index;
    CJPDAIdentifier m_threadId;
};

// Shows another frame of those read at the last stop, without asking the
// VM for the frames again.
class CJPDAViewStackFrameCommand : public CJPDAStackFrameCommand {
public:
    using CJPDAStackFrameCommand::CJPDAStackFrameCommand;

    int Send(CJDWChannel& channel) override;
    CString GetClassName() const override { return u"CJPDAViewStackFrameCommand"; }
};
