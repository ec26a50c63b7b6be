// Reads the signature of a class known only by its identifier (a frame's or
// a step's class) and registers it.
#pragma once

#include "java/jdwp/CJPDACommand.h"
#include "java/jdwp/CJPDAIdentifier.h"

#include <memory>

class CJPDALoadClassViaIDFor : public CJPDACommand {
public:
    explicit CJPDALoadClassViaIDFor(const CJPDAIdentifier& classId, int waitingId = -1);
    ~CJPDALoadClassViaIDFor() override;

    int Send(CJDWChannel& channel) override;
    int HandleReply(CJDWChannel& channel, JDWPPacketReader& reader) override;
    CString GetClassName() const override { return u"CJPDALoadClassViaIDFor"; }

    const CJPDAIdentifier m_classId;
    // Set once the command is answered or dropped: a wait for it ends.
    std::shared_ptr<bool> m_finished = std::make_shared<bool>(false);
};
