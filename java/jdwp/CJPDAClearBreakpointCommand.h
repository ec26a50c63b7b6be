// Clears the breakpoint set at a class and line; nothing when none is set.
// It sends no packet of its own: the breakpoint's request is cleared.
#pragma once

#include "java/jdwp/CJPDAEventCommand.h"

class CJPDAClearBreakpointCommand : public CJPDAEventCommand {
public:
    CJPDAClearBreakpointCommand(const CString& className, int line) : m_className(className), m_line(line) {}

    int Send(CJDWChannel& channel) override;
    int HandleEvent(CJDWChannel&, JDWPPacketReader&, int, int) override { return 1; }
    int WakeUp(CJDWChannel&, int, int, int) override { return 1; }
    CString GetClassName() const override { return u"CJPDAClearBreakpointCommand"; }

    const CString m_className;
    const int m_line;
};
