// Reads the line table of a method.
#pragma once

#include "java/jdwp/CJPDACommand.h"

class CJPDAClass;
class CJPDAMethod;

class CJPDAGetLineTableFor : public CJPDACommand {
public:
    CJPDAGetLineTableFor(CJPDAClass* owner, CJPDAMethod* method) : m_class(owner), m_method(method) {}

    int Send(CJDWChannel& channel) override;
    int HandleReply(CJDWChannel& channel, JDWPPacketReader& reader) override;
    CString GetClassName() const override { return u"CJPDAGetLineTableFor"; }

    // The records are borrowed, not owned, and must outlive the reply. The class may be null or
    // invalid, but the method is written to without a check.
    CJPDAClass* const m_class;
    CJPDAMethod* const m_method;
};
