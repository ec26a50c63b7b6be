// Reads the methods a class declares.
#pragma once

#include "java/jdwp/CJPDACommand.h"

#include <memory>

class CJPDAClass;

class CJPDALoadMethods : public CJPDACommand {
public:
    explicit CJPDALoadMethods(CJPDAClass* record) : m_class(record) {}
    ~CJPDALoadMethods() override { *m_finished = true; }

    int Send(CJDWChannel& channel) override;
    int HandleReply(CJDWChannel& channel, JDWPPacketReader& reader) override;
    CString GetClassName() const override { return u"CJPDALoadMethods"; }

    CJPDAClass* const m_class;
    // Set once the command is answered or dropped: a wait for it ends.
    std::shared_ptr<bool> m_finished = std::make_shared<bool>(false);
};
