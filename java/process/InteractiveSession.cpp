/*
 * Runs a console child with redirected input and output on three threads. The session thread takes
 * one queued command per wake-up and writes it to the child; the pipe reader feeds the child's
 * bytes to an assembler in a shared context; the pump takes the assembled text out and appends it
 * to the output panel. At the end the reader's last event stops the pump, which clears the running
 * flag and wakes the session thread, and that thread writes the closing line.
 */
#include "java/process/InteractiveSession.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "java/process/CStopInteractiveProcessCommand.h"
#include "java/process/InteractData.h"
#include "java/process/PipeReaderContext.h"
#include "java/process/QueuedCommand.h"
#include "java/process/SessionThreads.h"
#include "java/process/ThreadOle.h"
#include "java/process/StartRedirectedProcess.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/file.h"
#include "platform/base/handle.h"
#include "platform/base/process.h"
#include "platform/base/thread.h"
#include "platform/win/winuser.h"

namespace {

constexpr char16_t kCtrlZ = 0x1A;
constexpr DWORD kPumpEndWaitMs = 5000;
constexpr size_t kReadBlock = 4096;

// The pump's step: the complete characters assembled so far, as one append.
void WriteAssembled(PipeReaderContext& context, InteractData& session)
{
    const CString text = context.TakeText(false);
    if (!text.IsEmpty()) WriteOutput(text, -4, session.outputEditor);
}

} // namespace

// The session comes back with a reference count of 0 and owns both pipe ends and the child's
// handles.
InteractData* StartSessionChild(COutputEdit* output, int showWindow, LPCTSTR applicationName, LPCTSTR commandLine,
                                DWORD creationFlags, BOOL manualResetQueueEvent)
{
    PROCESS_INFORMATION info{};
    HANDLE inputWrite = nullptr;
    HANDLE outputRead = nullptr;
    if (!StartRedirectedProcess(output, applicationName, commandLine, &info, creationFlags, showWindow, &inputWrite,
                                &outputRead))
        return nullptr;
    auto* session = new InteractData(output);
    session->inputWrite = inputWrite;
    session->outputRead = outputRead;
    session->queueEvent = ::CreateEvent(nullptr, manualResetQueueEvent, FALSE, nullptr);
    session->readyEvent = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
    session->processHandle = info.hProcess;
    session->threadHandle = info.hThread;
    session->processId = info.dwProcessId;
    return session;
}

void AddStopEntry(InteractData* session, LPCTSTR name)
{
    PROCESS_INFORMATION info{};
    info.hProcess = session->processHandle;
    info.hThread = session->threadHandle;
    info.dwProcessId = session->processId;
    session->stopEntryListed = EntryWillBeListed();
    session->stopEntry = new CStopInteractiveProcessCommand(session, name, info);
}

HANDLE StartSessionThread(DWORD (*procedure)(LPVOID), InteractData* session)
{
    // The reference is taken before the thread exists, so a thread that ends at once can't drop
    // one that was not yet counted.
    AddSessionReference(session);
    HANDLE thread = ::CreateThread(nullptr, 0, procedure, session, 0, nullptr);
    if (!thread) ReleaseSession(session);
    return thread;
}

void DispatchThreadMessages()
{
    MSG msg;
    // The queue is emptied in one go, because MsgWaitForMultipleObjects does not wake again for
    // messages that were already there when PeekMessage last looked.
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

bool EntryWillBeListed() { return GetMainFrameWindow() != nullptr; }

bool DeleteEntryIfStillListed(CStopCommand* entry, bool listed)
{
    if (!entry) return false;
    // A listed entry that can't be withdrawn is no longer this caller's to delete. One that was
    // never listed is deleted here whatever Withdraw returns.
    if (!CStopCommand::Withdraw(entry) && listed) return false;
    delete entry;
    return true;
}

void EndStopEntry(InteractData* session)
{
    CStopInteractiveProcessCommand* entry = session->stopEntry;
    session->stopEntry = nullptr;
    DeleteEntryIfStillListed(entry, session->stopEntryListed);
}

void PostAcquireFileLocks()
{
    if (!g_bShuttingDown) PostToMainFrame(UM_ACQUIRE_FILE_LOCKS, 0, 0);
}

InteractData* StartInteractiveSession(COutputEdit* output, int showWindow, LPCTSTR applicationName,
                                      LPCTSTR commandLine, bool stopEntry, DWORD creationFlags)
{
    InteractData* session = StartSessionChild(output, showWindow, applicationName, commandLine, creationFlags, TRUE);
    if (!session) return nullptr;
    session->echoAll = true;
    session->echoUnclaimed = false;
    session->echoCurrent = true;
    // The entry is in place before the thread starts, because the thread takes it from the session
    // when it ends.
    if (stopEntry) AddStopEntry(session, u"Process");
    // The threads and the stop entry hold their references; the caller takes
    // its own (a debugger owner) before it resumes a child created suspended.
    if (HANDLE thread = StartSessionThread(&InteractiveSessionThread, session)) ::CloseHandle(thread);
    return session;
}

DWORD InteractiveSessionThread(LPVOID parameter)
{
    auto* session = static_cast<InteractData*>(parameter);
    ThreadOle ole;
    HANDLE pump = StartSessionThread(&ProcessRunnerThread, session);
    session->running = true;
    while (session->running) {
        // The lowest signalled handle wins, so a queued command is handled before the child's end
        // is noticed.
        HANDLE handles[] = {session->queueEvent, session->processHandle};
        const DWORD woke = ::MsgWaitForMultipleObjects(2, handles, FALSE, INFINITE, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0 + 1) {
            DWORD code = 0;
            if (!(::GetExitCodeProcess(session->processHandle, &code) && code == STILL_ACTIVE)) break;
        } else if (woke == WAIT_OBJECT_0 + 2) {
            DispatchThreadMessages();
        } else if (woke == WAIT_OBJECT_0) {
            ::ResetEvent(session->queueEvent);
            if (!session->running) break;
            if (!session->InputOpen()) continue;
            // Only a command newly taken from the queue is written: a wake-up
            // with nothing queued writes nothing.
            bool taken = false;
            CString text;
            bool echo = false;
            {
                SessionLock held(session);
                if (!session->commandQueue.empty()) {
                    delete session->currentCommand;
                    session->currentCommand = session->commandQueue.front();
                    session->commandQueue.pop_front();
                    // Text and echo flag are copied while the lock is held: after that, Unfreeze
                    // on another thread may delete the command.
                    text = session->currentCommand->text;
                    echo = session->currentCommand->echo != 0;
                    session->echoCurrent = echo;
                    taken = true;
                }
            }
            if (taken) {
                if (echo)
                    WriteOutput(text, -3, session->outputEditor);
                else
                    WriteOutput(u"\r\n", -4, session->outputEditor);
                // A text that starts with Ctrl+Z is not written, nor are the characters after it;
                // closing the pipe is what lets the child read the end of its input. Commands
                // queued later stay in the queue, as InputOpen then fails above.
                if (!text.IsEmpty() && text[0] == kCtrlZ)
                    session->CloseInput();
                else
                    session->running = session->WriteInput(text);
            }
            SessionLock held(session);
            // The event was reset before one command was taken. With three queued, the first round
            // takes one and sets the event again for the other two.
            if (!session->commandQueue.empty()) ::SetEvent(session->queueEvent);
        } else {
            break;
        }
    }
    EndStopEntry(session);
    PumpMessagesOnUiThread();
    // Waiting for the pump puts the child's last output before the closing line. After the time
    // limit the thread goes on; a pump still running has its own reference to the session.
    if (pump) {
        ::WaitForSingleObject(pump, kPumpEndWaitMs);
        ::CloseHandle(pump);
    }
    WriteOutput(u"Interactive Session Ended\r\n", -4, session->outputEditor);
    ReleaseSession(session);
    PostAcquireFileLocks();
    return 0;
}

DWORD ProcessRunnerThread(LPVOID parameter)
{
    auto* session = static_cast<InteractData*>(parameter);
    ThreadOle ole;
    // The pump owns the context and the reader has only a plain pointer to it, so it is deleted
    // only after the reader has ended.
    auto* context = new PipeReaderContext(session->outputRead);
    HANDLE reader = ::CreateThread(nullptr, 0, &PipeReaderThread, context, 0, nullptr);
    if (!reader) ::SetEvent(context->endEvent);
    for (;;) {
        HANDLE handles[] = {context->byteEvent, context->lineEvent, context->endEvent};
        const DWORD woke = ::MsgWaitForMultipleObjects(3, handles, FALSE, kPartialLineDelayMs, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) continue; // a byte came: the delay starts again
        if (woke == WAIT_OBJECT_0 + 1 || woke == WAIT_TIMEOUT) {
            WriteAssembled(*context, *session);
        } else if (woke == WAIT_OBJECT_0 + 3) {
            DispatchThreadMessages();
        } else {
            break; // the end event, or a wait that failed
        }
    }
    if (reader) {
        // The reader sets the end event as its last step.
        ::WaitForSingleObject(reader, INFINITE);
        ::CloseHandle(reader);
    }
    CString rest = context->TakeText(true);
    if (!rest.IsEmpty()) {
        // The last line gets a line end when it lacks one, so a final prompt does not run into the
        // closing line. The length test comes first to keep the start passed to Mid from being
        // negative.
        if (rest.GetLength() < 2 || rest.Mid(rest.GetLength() - 2) != u"\r\n") rest += u"\r\n";
        WriteOutput(rest, -4, session->outputEditor);
    }
    delete context;
    session->running = false;
    ::SetEvent(session->queueEvent);
    ReleaseSession(session);
    return 0;
}

DWORD PipeReaderThread(LPVOID parameter)
{
    auto* context = static_cast<PipeReaderContext*>(parameter);
    // The pipe is read in blocks, but every byte goes through the rules in
    // order, so what is shown, and when, is what one-byte reads would give.
    char block[kReadBlock];
    for (;;) {
        DWORD got = 0;
        // ReadFile fails once all write ends of the pipe are closed, which is how the end of the
        // output shows here.
        if (!::ReadFile(context->readHandle, block, sizeof block, &got, nullptr) || got == 0) break;
        bool lineEnded = false;
        ::EnterCriticalSection(&context->lock);
        for (DWORD i = 0; i < got; ++i) {
            auto step = context->assembler.Add(context->buffer, static_cast<unsigned char>(block[i]));
            // The byte ended the line before it without being taken in, so it is added a second
            // time to go into the next one.
            if (step == OutputByteAssembler::Step::EndedBefore) {
                lineEnded = true;
                step = context->assembler.Add(context->buffer, static_cast<unsigned char>(block[i]));
            }
            if (step == OutputByteAssembler::Step::LineEnded) lineEnded = true;
        }
        ::LeaveCriticalSection(&context->lock);
        if (lineEnded) ::SetEvent(context->lineEvent);
        ::SetEvent(context->byteEvent);
    }
    ::EnterCriticalSection(&context->lock);
    const bool rest = context->assembler.Finish(context->buffer);
    ::LeaveCriticalSection(&context->lock);
    // Text still unfinished is signalled before the end event; if the pump sees the end first, its
    // last TakeText collects it.
    if (rest) {
        ::SetEvent(context->lineEvent);
        ::Sleep(0);
    }
    ::SetEvent(context->endEvent);
    return 0;
}
