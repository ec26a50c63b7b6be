// Asks the VM for its version and hands the text to the "Version" handlers.
#pragma once

#include "java/jdwp/CJPDACommand.h"

class CJPDAVersionVMCommand : public CJPDACommand {
public:
    int Send(CJDWChannel& channel) override;
    int HandleReply(CJDWChannel& channel, JDWPPacketReader& reader) override;
    CString GetClassName() const override { return u"CJPDAVersionVMCommand"; }
};
