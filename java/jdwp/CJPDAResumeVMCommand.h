// Resumes every thread of the VM: a plain continue (flag 0) or the resume
// after a step request or a handled event (flag 1).
#pragma once

#include "java/jdwp/CJPDACommand.h"

class CJPDAResumeVMCommand : public CJPDACommand {
public:
    explicit CJPDAResumeVMCommand(int flag) : m_flag(flag) {}
    int IsResumeCommand() const override { return 1; }
    int Send(CJDWChannel& channel) override;
    int HandleReply(CJDWChannel& channel, JDWPPacketReader& reader) override;
    CString GetClassName() const override { return u"CJPDAResumeVMCommand"; }

    const int m_flag;
};
