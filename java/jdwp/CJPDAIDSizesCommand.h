// Asks the VM for its identifier sizes, which every later packet uses.
#pragma once

#include "java/jdwp/CJPDACommand.h"

class CJPDAIDSizesCommand : public CJPDACommand {
public:
    int Send(CJDWChannel& channel) override;
    // A size the debugger cannot hold (not 1 to 64 bytes) ends the connection.
    int HandleReply(CJDWChannel& channel, JDWPPacketReader& reader) override;
    CString GetClassName() const override { return u"CJPDAIDSizesCommand"; }
};
