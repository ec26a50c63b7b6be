// Asks the VM to stop once a class is prepared, then wakes the command
// waiting for that class. The request is cleared after its first event.
#pragma once

#include "java/jdwp/CJPDAEventCommand.h"

#include <string>

class CJPDASetEventForClassCommand : public CJPDAEventCommand {
public:
    CJPDASetEventForClassCommand(std::string classPattern, int targetId);

    int GetEventKind() const override;
    int Send(CJDWChannel& channel) override;
    int HandleReply(CJDWChannel& channel, JDWPPacketReader& reader) override;
    int HandleEvent(CJDWChannel& channel, JDWPPacketReader& reader, int requestId, int eventKind) override;
    CString GetClassName() const override { return u"CJPDASetEventForClassCommand"; }

    const std::string m_classPattern;
};
