/*
 * Asks the VM for a single step of one thread and turns the resulting event into a reported class,
 * method and line. HandleReply keeps the request id, and HandleEvent stores the stop in the
 * session before it looks up the line. A class not yet in the registry is loaded from inside the
 * handler, which waits for it.
 */
#include "java/jdwp/CJPDAStepCommand.h"

#include "java/jdwp/CJDWChannel.h"
#include "java/jdwp/CJPDAClass.h"
#include "java/jdwp/CJPDALoadClassViaIDFor.h"
#include "java/jdwp/CJPDAMethod.h"
#include "java/jdwp/CJPDAResultData.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/CJPDASetStepEventCommandData.h"
#include "java/jdwp/JDWPClassRegistry.h"
#include "java/jdwp/JDWPConstants.h"
#include "java/jdwp/JDWPNestedWait.h"
#include "java/jdwp/JDWPPacketReader.h"

#include "platform/base/utf.h"

CJPDAStepCommand::CJPDAStepCommand(int depth) : m_threadId(JDWPIDKind::Object), m_depth(depth)
{
    // Fixed at construction: a stop in another thread before Send does not redirect the step.
    if (CJPDASession* session = CJPDASession::Active()) m_threadId = CJPDAIdentifier(session->CurrentThread());
}

int CJPDAStepCommand::GetEventKind() const { return jdwp::EVENT_SINGLE_STEP; }

int CJPDAStepCommand::Send(CJDWChannel& channel)
{
    CJPDASetStepEventCommandData(m_threadId, m_depth).Prepare(channel, m_commandId);
    return 1;
}

int CJPDAStepCommand::HandleReply(CJDWChannel&, JDWPPacketReader& reader)
{
    CJPDAResultData header;
    if (!header.Read(reader) || header.m_errorCode != 0) return -1;
    m_requestId = reader.ReadI32();
    // Filed as an event request; the VM is resumed to make the step.
    return reader.Failed() ? -1 : 32;
}

int CJPDAStepCommand::HandleEvent(CJDWChannel& channel, JDWPPacketReader& reader, int, int)
{
    CJPDAIdentifier thread(JDWPIDKind::Object);
    thread.Read(reader);
    m_location.Read(reader);
    // Leaves before SetCurrentStop, so an unreadable event or a null class keeps the session's
    // earlier stop.
    if (reader.Failed() || m_location.m_classId.IsNull()) return 8;
    CJPDASession* session = channel.m_session;
    if (session) session->SetCurrentStop(thread, m_location);
    CJPDAClass* owner = JDWPClassRegistry::FindClassByID(m_location.m_classId);
    if (!owner && session) {
        JDWPNestedWait wait;
        auto* load = new CJPDALoadClassViaIDFor(m_location.m_classId);
        // Copied before the command is queued: the shared flag stays readable even if the command
        // is freed during the wait.
        std::shared_ptr<bool> finished = load->m_finished;
        session->QueueUrgentCommand(load);
        wait.Until([&] { return JDWPClassRegistry::FindClassByID(m_location.m_classId) || *finished; });
        // Looked up again because the flag can end the wait without the class being registered.
        owner = JDWPClassRegistry::FindClassByID(m_location.m_classId);
    }
    if (!owner) return 8;
    CJPDAMethod* method = owner->FindMethodByID(m_location.m_methodId);
    if (!method) return 8;
    const int line = method->LineForCodeIndex(m_location.CodeIndex());
    // A negative line means none is known for this code index. The stop has been stored by now,
    // but nothing is reported.
    if (line < 0) return 8;
    if (session)
        session->ReportBreakpointHit(owner->WideName(), line, CString(vesk::Utf8ToUtf16(method->m_name).c_str()));
    return 1;
}
