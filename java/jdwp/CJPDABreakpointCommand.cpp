/*
 * Sets a breakpoint in the VM and reports its hits. Send looks up the class and, when it is not
 * known yet, asks for it to be loaded and returns 2, which parks the command until WakeUp queues
 * it again. Once class and method are found, the request goes out with a code index, and the reply
 * brings the request id under which the channel files the command. HandleEvent then notes the stop
 * in the session and reports it.
 */
#include "java/jdwp/CJPDABreakpointCommand.h"

#include "java/jdwp/CJDWChannel.h"
#include "java/jdwp/CJPDAClass.h"
#include "java/jdwp/CJPDALoadClassViaNameFor.h"
#include "java/jdwp/CJPDALocation.h"
#include "java/jdwp/CJPDAMethod.h"
#include "java/jdwp/CJPDAResultData.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/CJPDASetBreakpointCommandData.h"
#include "java/jdwp/JDWPClassRegistry.h"
#include "java/jdwp/JDWPCommandTables.h"
#include "java/jdwp/JDWPConstants.h"
#include "java/jdwp/JDWPPacketReader.h"

#include "platform/base/utf.h"

namespace {

// Classes and methods are looked up by UTF-8 names, while the session and the messages take
// UTF-16, hence the two conversions.
std::string Narrow(const CString& text) { return vesk::Utf16ToUtf8(static_cast<LPCTSTR>(text)); }

CString Wide(const std::string& text) { return CString(vesk::Utf8ToUtf16(text).c_str()); }

} // namespace

CJPDABreakpointCommand::CJPDABreakpointCommand(const CString& className, int line)
    : m_className(className), m_line(line)
{
}

CJPDABreakpointCommand::CJPDABreakpointCommand(const CString& className, const CString& methodName)
    : m_className(className), m_methodName(methodName), m_line(-1)
{
}

int CJPDABreakpointCommand::GetEventKind() const { return jdwp::EVENT_BREAKPOINT; }

bool CJPDABreakpointCommand::Matches(const CString& className, int line) const
{
    return m_className == className && m_line == line;
}

int CJPDABreakpointCommand::IsReadyToSend(CJDWChannel&)
{
    // The same breakpoint set already: this one is dropped.
    return JDWPCommandTables::Instance().FindEventCommand(m_className, m_line) ? 0 : 1;
}

// Finds the method once and keeps it. A name gives the first method that bears it, so of several
// overloads only the first listed one is used; a line gives the first method whose line table
// holds it.
void CJPDABreakpointCommand::FindMethod()
{
    if (!m_class || m_method) return;
    if (!m_methodName.IsEmpty())
        m_method = m_class->FindMethodByName(Narrow(m_methodName));
    else
        m_method = m_class->FindMethodByLine(m_line, &m_lineCodeIndex);
}

int CJPDABreakpointCommand::Send(CJDWChannel& channel)
{
    if (m_class && !m_class->IsValid()) m_class = nullptr;
    if (!m_class) m_class = JDWPClassRegistry::FindClassByName(Narrow(m_className));
    if (!m_class) {
        // The request carries this command's id, by which a wake-up record finds the parked
        // command. When no request comes back, nothing is queued, but the command is parked all
        // the same.
        if (CJPDALoadClassViaNameFor* load = JDWPClassRegistry::RequestClassByName(Narrow(m_className), m_commandId)) {
            if (channel.m_session) channel.m_session->QueueUrgentCommand(load);
        }
        CString text;
        if (!m_methodName.IsEmpty())
            text.Format(u"\r\nDeferring breakpoint in: %s at method %s\r\n", static_cast<LPCTSTR>(m_className),
                        static_cast<LPCTSTR>(m_methodName));
        else
            text.Format(u"\r\nDeferring breakpoint in: %s at line %i\r\n", static_cast<LPCTSTR>(m_className), m_line);
        channel.Write(text);
        return 2;
    }
    FindMethod();
    if (!m_method) {
        ReportFailure(channel);
        return 6;
    }
    // A method breakpoint has no line yet and is set at the method's start.
    const std::int64_t index = m_line == -1 ? m_method->m_start : m_method->CodeIndexForLine(m_line);
    m_codeIndex = int(std::uint32_t(index));
    // The location takes the 64-bit index as two halves, the low one first: 0x100000002 goes in as
    // 2 and 1.
    CJPDALocation location(m_class->m_classId, m_method->m_methodId, std::uint32_t(index),
                           std::uint32_t(std::uint64_t(index) >> 32));
    CJPDASetBreakpointCommandData(location).Prepare(channel, m_commandId);
    return 1;
}

void CJPDABreakpointCommand::ReportFailure(CJDWChannel& channel)
{
    CString text;
    if (m_line == -1)
        text.Format(u"\r\nBreakpoint could not be set for commandID = %i in %s at method %s\r\n", m_commandId,
                    static_cast<LPCTSTR>(m_className), static_cast<LPCTSTR>(m_methodName));
    else
        text.Format(u"\r\nBreakpoint could not be set for commandID = %i in %s at line %i\r\n", m_commandId,
                    static_cast<LPCTSTR>(m_className), m_line);
    channel.Write(text);
}

// The returned -1 makes the channel write the VM's error. With 8 it files the command for coming
// events without resuming the VM, so the request id must be stored before returning.
int CJPDABreakpointCommand::HandleReply(CJDWChannel& channel, JDWPPacketReader& reader)
{
    CJPDAResultData header;
    if (!header.Read(reader) || header.m_errorCode != 0) return -1;
    m_requestId = reader.ReadI32();
    if (reader.Failed()) return -1;
    CString text;
    if (!m_methodName.IsEmpty() && m_line == -1)
        text.Format(u"Breakpoint set in %s at %s\r\n", static_cast<LPCTSTR>(m_className),
                    static_cast<LPCTSTR>(m_methodName));
    else
        text.Format(u"Breakpoint set in %s at line %i offset %i in %s\r\n", static_cast<LPCTSTR>(m_className), m_line,
                    m_codeIndex, static_cast<LPCTSTR>(Wide(m_method ? m_method->m_name : std::string())));
    channel.Write(text);
    return 8;
}

int CJPDABreakpointCommand::WakeUp(CJDWChannel& channel, int, int, int flag)
{
    // Both ways return 1, which takes the command off the deferred table. Only flag 1 queues it
    // again, even if the class is still not found; Send then looks once more and may park it anew.
    if (flag != 1) return 1;
    if (m_class && !m_class->IsValid()) m_class = nullptr;
    if (!m_class) {
        m_class = JDWPClassRegistry::FindClassByName(Narrow(m_className));
        FindMethod();
    }
    if (channel.m_session) channel.m_session->QueueUrgentCommand(this);
    return 1;
}

int CJPDABreakpointCommand::HandleEvent(CJDWChannel& channel, JDWPPacketReader& reader, int, int)
{
    CJPDAIdentifier thread(JDWPIDKind::Object);
    CJPDALocation location;
    thread.Read(reader);
    location.Read(reader);
    // An event cut short changes nothing in the session.
    if (reader.Failed()) return 8;
    if (channel.m_session) channel.m_session->SetCurrentStop(thread, location);
    // A method breakpoint learns its line at its first hit. From then on Matches compares with
    // that line and no longer with -1.
    if (m_line == -1 && m_method) m_line = m_method->LineForCodeIndex(location.CodeIndex());
    if (channel.m_session)
        channel.m_session->ReportBreakpointHit(m_className, m_line,
                                               m_method ? Wide(m_method->m_name) : m_methodName);
    return 16;
}
