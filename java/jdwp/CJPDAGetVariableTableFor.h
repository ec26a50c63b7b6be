// Reads the local-variable table of a method; a class compiled without that
// information gets the table made from the method's signature.
#pragma once

#include "java/jdwp/CJPDACommand.h"

class CJPDAClass;
class CJPDAMethod;

class CJPDAGetVariableTableFor : public CJPDACommand {
public:
    CJPDAGetVariableTableFor(CJPDAClass* owner, CJPDAMethod* method) : m_class(owner), m_method(method) {}

    int Send(CJDWChannel& channel) override;
    int HandleReply(CJDWChannel& channel, JDWPPacketReader& reader) override;
    CString GetClassName() const override { return u"CJPDAGetVariableTableFor"; }

    CJPDAClass* const m_class;
    CJPDAMethod* const m_method;
};
