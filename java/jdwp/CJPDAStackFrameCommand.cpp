/*
 * Reads a thread's frames, merges them into its CJPDAThread record and shows one of them. A frame
 * with a locals tree goes on through an urgent command that fills in the values before the context
 * handler runs; one without a tree goes to the handler at once. The view command sends no request
 * and shows a frame from the record as it stands.
 */
#include "java/jdwp/CJPDAStackFrameCommand.h"

#include "java/jdwp/CJDWChannel.h"
#include "java/jdwp/CJPDAFrame.h"
#include "java/jdwp/CJPDAResultData.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/CJPDAStackFrameValuesCommandFor.h"
#include "java/jdwp/CJPDAStackFramesCommandData.h"
#include "java/jdwp/CJPDAThread.h"
#include "java/jdwp/JDWPPacketReader.h"

CJPDAStackFrameCommand::CJPDAStackFrameCommand(int index) : m_index(index), m_threadId(JDWPIDKind::Object)
{
    // Copied now, so a later change of the session's current thread does not alter which thread
    // this command asks about.
    if (CJPDASession* session = CJPDASession::Active()) m_threadId = CJPDAIdentifier(session->CurrentThread());
}

int CJPDAStackFrameCommand::Send(CJDWChannel& channel)
{
    CJPDAStackFramesCommandData(m_threadId).Prepare(channel, m_commandId);
    return 1;
}

int CJPDAStackFrameCommand::HandleReply(CJDWChannel& channel, JDWPPacketReader& reader)
{
    CJPDAResultData header;
    if (!header.Read(reader) || header.m_errorCode != 0) return -1;
    const int count = reader.ReadI32();
    std::vector<std::unique_ptr<CJPDAFrame>> frames;
    // A failed read ends the loop, so a count larger than the data does not keep it running.
    for (int i = 0; i < count && !reader.Failed(); ++i) {
        auto frame = std::make_unique<CJPDAFrame>();
        frame->m_frameId.Read(reader);
        frame->m_location.Read(reader);
        frames.push_back(std::move(frame));
    }
    // A cut-off reply is dropped before the merge, so the thread's record stays as it was.
    if (reader.Failed()) return -1;
    CJPDAThread* thread = CJPDAThread::FindOrMake(m_threadId);
    thread->MergeFrames(std::move(frames));
    ShowFrame(channel, *thread);
    return 1;
}

bool CJPDAStackFrameCommand::ShowFrame(CJDWChannel& channel, CJPDAThread& thread)
{
    CJPDAFrame* shown = thread.GetFrameAt(m_index);
    if (!shown) return false;
    std::vector<CString> texts;
    for (auto& frame : thread.m_frames) {
        CString text = frame->FormatFrameText();
        // Frames without a text are left out, so the list can be shorter than m_frames.
        if (!text.IsEmpty()) texts.push_back(text);
    }
    CJPDASession* session = channel.m_session;
    if (!session) return true;
    if (CXTreeNode* root = shown->BuildFrameLocals())
        session->QueueUrgentCommand(
            new CJPDAStackFrameValuesCommandFor(thread.m_threadId, shown->m_frameId, *root, std::move(texts)));
    else if (session->m_context)
        session->m_context(texts, nullptr);
    return true;
}

int CJPDAViewStackFrameCommand::Send(CJDWChannel& channel)
{
    // Only frames already read can be shown: a thread not seen yet has none.
    CJPDAThread* thread = CJPDAThread::FindOrMake(m_threadId);
    // The result is not used: 6 is returned whether or not the frame exists.
    ShowFrame(channel, *thread);
    return 6;
}
