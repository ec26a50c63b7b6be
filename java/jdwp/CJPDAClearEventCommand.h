// Clears an event request in the VM.
#pragma once

#include "java/jdwp/CJPDACommand.h"

#include <cstdint>

class CJPDAClearEventCommand : public CJPDACommand {
public:
    CJPDAClearEventCommand(std::uint8_t eventKind, int requestId) : m_eventKind(eventKind), m_requestId(requestId) {}
    int Send(CJDWChannel& channel) override;
    int HandleReply(CJDWChannel& channel, JDWPPacketReader& reader) override;
    CString GetClassName() const override { return u"CJPDAClearEventCommand"; }

    // Both values go into the clear packet. They are fixed at construction, so the command can
    // wait in the queue after the event command is gone.
    const std::uint8_t m_eventKind;
    const int m_requestId;
};
