// A breakpoint at a line of a class, or at the start of a method. It waits
// for its class to be loaded when the VM has not loaded it yet, and stays
// set in the VM until it is cleared or the connection ends.
#pragma once

#include "java/jdwp/CJPDAEventCommand.h"

#include <cstdint>

class CJPDAClass;
class CJPDAMethod;

class CJPDABreakpointCommand : public CJPDAEventCommand {
public:
    CJPDABreakpointCommand(const CString& className, int line);
    CJPDABreakpointCommand(const CString& className, const CString& methodName);

    int GetEventKind() const override;
    int IsBreakpointCommand() const override { return 1; }
    int IsReadyToSend(CJDWChannel& channel) override;
    int Send(CJDWChannel& channel) override;
    int HandleReply(CJDWChannel& channel, JDWPPacketReader& reader) override;
    int HandleEvent(CJDWChannel& channel, JDWPPacketReader& reader, int requestId, int eventKind) override;
    int WakeUp(CJDWChannel& channel, int requestId, int eventKind, int flag) override;
    void ReportFailure(CJDWChannel& channel) override;
    bool Matches(const CString& className, int line) const override;
    CString GetClassName() const override { return u"CJPDABreakpointCommand"; }

    const CString m_className;
    const CString m_methodName; // empty for a line breakpoint
    int m_line;                 // -1 for a method breakpoint until its first hit
    int m_codeIndex = -1;       // low half of the index the request is set at

private:
    void FindMethod();

    CJPDAClass* m_class = nullptr;
    CJPDAMethod* m_method = nullptr;
    std::int64_t m_lineCodeIndex = 0;
};
