#include "java/process/DebuggerSessions.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "java/process/CExitCLProcessCommand.h"
#include "java/process/CExitJdbProcessCommand.h"
#include "java/process/DebuggerLineReaders.h"
#include "java/process/InteractData.h"
#include "java/process/LineAccumulator.h"
#include "java/process/OutputByteAssembler.h"
#include "java/process/PipeByteSource.h"
#include "java/process/QueuedCommand.h"
#include "java/process/SessionThreads.h"
#include "java/process/ThreadOle.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/handle.h"
#include "platform/base/process.h"
#include "platform/base/wintime.h"
#include "platform/win/winuser.h"

namespace {

// How long a session thread waits for its reader to deliver the last of
// the debugger's output before it writes that the session ended.
constexpr DWORD kReaderEndWaitMs = 5000;

DWORD JdbSessionThread(LPVOID parameter);
DWORD JdbOutputReaderThread(LPVOID parameter);
DWORD CommandLineDebugSessionThread(LPVOID parameter);
DWORD CommandLineDebugReaderThread(LPVOID parameter);

InteractData* StartDebugSession(COutputEdit* output, int showWindow, LPCTSTR applicationName, LPCTSTR commandLine,
                                int verbose, DWORD creationFlags, LPCTSTR stopName, DWORD (*thread)(LPVOID))
{
    InteractData* session = StartSessionChild(output, showWindow, applicationName, commandLine, creationFlags, TRUE);
    if (!session) return nullptr;
    session->echoAll = verbose == 1;
    session->echoUnclaimed = verbose == 2;
    session->echoCurrent = session->echoAll.load();
    AddStopEntry(session, stopName);
    if (HANDLE started = StartSessionThread(thread, session)) ::CloseHandle(started);
    return session;
}

void RunHandlerScript(const CString& script, const CString& text)
{
    if (script.IsEmpty()) return;
    SendToMainFrame(UM_RUN_EVENT_SCRIPT_TEXT, reinterpret_cast<WPARAM>(script.GetString()),
                    reinterpret_cast<LPARAM>(text.GetString()));
}

int CallScriptInt(const CString& script, const CString& text)
{
    return static_cast<int>(SendToMainFrame(UM_CALL_SCRIPT_INT, reinterpret_cast<WPARAM>(script.GetString()),
                                            reinterpret_cast<LPARAM>(text.GetString())));
}

// Hands the reply to the command's callback (the main window calls it with
// the text and the command's data).
void InvokeCallback(QueuedCommand* command, const CString& reply)
{
    if (command && command->callback)
        SendToMainFrame(UM_INVOKE_CALLBACK, reinterpret_cast<WPARAM>(static_cast<ScriptCallbackRecord*>(command)),
                        reinterpret_cast<LPARAM>(reply.GetString()));
}

// The text after the last line feed of `line` (all of it without one).
CString AfterLastLineFeed(const CString& line)
{
    const int lf = line.ReverseFind(u'\n');
    return lf < 0 ? line : line.Mid(lf + 1);
}

int FirstLineEnd(const CString& line)
{
    const int cr = line.Find(u'\r');
    const int lf = line.Find(u'\n');
    if (cr < 0) return lf;
    if (lf < 0) return cr;
    return cr < lf ? cr : lf;
}

// What a reader keeps across lines: the pipe, the line being read and the
// byte rules' state, the command it answers and the handler text.
struct ReaderState {
    explicit ReaderState(HANDLE output) : pipe(output) {}

    PipeByteSource pipe;
    LineAccumulator line;
    OutputByteAssembler pending;
    QueuedCommand* command = nullptr; // the command whose reply is collected
    CString reply;
    CString handlerText;   // a handler's text, continued over the next lines
    CString handlerScript; // the script of that handler

    // A command the reader holds is completed (its callback gets what was
    // collected) or, with nothing collected, released.
    void FinishCommand()
    {
        if (command && !reply.IsEmpty()) InvokeCallback(command, reply);
        delete command;
        command = nullptr;
        reply.Empty();
    }
};

// The handler steps: a text being continued takes the line up to its line
// end; otherwise the first pattern found in the line runs its script with
// the whole line, or, found in a line without a line end after it, starts a
// text that the next lines complete. True when the line was claimed.
bool RunHandlers(InteractData* session, ReaderState& state, const CString& line)
{
    if (!state.handlerText.IsEmpty()) {
        const int end = FirstLineEnd(line);
        if (end >= 0) {
            state.handlerText += line.Left(end);
            RunHandlerScript(state.handlerScript, state.handlerText);
            state.handlerText.Empty();
        } else {
            state.handlerText += line;
        }
        return true;
    }
    std::vector<CString> patterns;
    std::vector<CString> scripts;
    session->CopyHandlers(patterns, scripts);
    for (size_t i = 0; i < patterns.size(); ++i) {
        const int at = line.Find(patterns[i]);
        if (at < 0) continue;
        const CString after = line.Mid(at + patterns[i].GetLength());
        if (FirstLineEnd(after) >= 0) {
            RunHandlerScript(scripts[i], line);
        } else {
            state.handlerText = line.Mid(at);
            state.handlerScript = scripts[i];
        }
        return true;
    }
    return false;
}

void EndReader(InteractData* session, ReaderState& state)
{
    // A command still waiting for its reply when the debugger is gone is
    // released without a call.
    delete state.command;
    state.command = nullptr;
    session->running = false;
    ::SetEvent(session->queueEvent);
    ::SetEvent(session->readyEvent);
}

// Takes the oldest waiting command as the current one; its text, or false
// when none waits.
bool TakeNextCommand(InteractData* session, CString& text)
{
    SessionLock held(session);
    if (session->commandQueue.empty()) return false;
    delete session->currentCommand;
    session->currentCommand = session->commandQueue.front();
    session->commandQueue.pop_front();
    session->echoCurrent = session->currentCommand->echo != 0;
    text = session->currentCommand->text;
    return true;
}

void WakeAgainWhenWaiting(InteractData* session)
{
    SessionLock held(session);
    if (!session->commandQueue.empty()) ::SetEvent(session->queueEvent);
}

// The end common to both session threads: the exit and stop entries go
// (the stop entry runs the end script), the reader delivers the rest of the
// output, then the session's end is written.
void EndDebugSession(InteractData* session, CStopCommand* exitEntry, bool exitEntryListed, HANDLE reader)
{
    DeleteEntryIfStillListed(exitEntry, exitEntryListed);
    EndStopEntry(session);
    if (reader) {
        ::WaitForSingleObject(reader, kReaderEndWaitMs);
        ::CloseHandle(reader);
    }
    WriteOutput(u"Debug Session Ended\r\n", -3, session->outputEditor);
}

DWORD JdbSessionThread(LPVOID parameter)
{
    auto* session = static_cast<InteractData*>(parameter);
    {
        ThreadOle ole;
        const bool exitEntryListed = EntryWillBeListed();
        auto* exitEntry = new CExitJdbProcessCommand(session);
        HANDLE reader = StartSessionThread(&JdbOutputReaderThread, session);
        session->running = true;
        while (session->InputOpen()) {
            HANDLE handles[] = {session->queueEvent, session->readyEvent, session->processHandle};
            const DWORD woke = ::MsgWaitForMultipleObjects(3, handles, FALSE, INFINITE, QS_ALLINPUT);
            if (woke == WAIT_OBJECT_0 + 3) {
                DispatchThreadMessages();
                continue;
            }
            if (woke != WAIT_OBJECT_0 && woke != WAIT_OBJECT_0 + 1) break; // the debugger ended
            ::ResetEvent(session->queueEvent);
            if (!session->running) break;
            // Every queued command is written at once; a wake-up with nothing
            // newly queued writes nothing.
            CString text;
            if (TakeNextCommand(session, text) && !text.IsEmpty()) {
                if (session->echoCurrent)
                    WriteOutput(text, -3, session->outputEditor);
                else
                    WriteOutput(u"\r\n", -4, session->outputEditor);
                session->running = session->WriteInput(text);
            }
            WakeAgainWhenWaiting(session);
            if (!session->running) break;
        }
        EndDebugSession(session, exitEntry, exitEntryListed, reader);
    }
    ReleaseSession(session);
    if (GetMainFrameWindow()) SendToMainFrame(UM_ACQUIRE_FILE_LOCKS, 0, 0);
    return 0;
}

DWORD JdbOutputReaderThread(LPVOID parameter)
{
    auto* session = static_cast<InteractData*>(parameter);
    {
        ThreadOle ole;
        ReaderState state(session->outputRead);
        while (ReadJdbLine(state.pipe, state.line, state.pending)) {
            const CString text = state.line.Text();
            state.line.Clear();
            {
                // The command written last is the one this output answers.
                SessionLock held(session);
                if (QueuedCommand* newer = session->currentCommand) {
                    session->currentCommand = nullptr;
                    state.FinishCommand();
                    state.command = newer;
                }
            }
            const CString handler = session->OutputHandlerScript();
            if (!handler.IsEmpty()) {
                if (CallScriptInt(handler, text)) ::SetEvent(session->readyEvent);
                continue;
            }
            const bool echoAll = session->echoAll;
            bool claimed = false;
            if (echoAll) WriteOutput(text, -4, session->outputEditor);
            if (IsDebuggerPrompt(text)) {
                claimed = true;
                if (QueuedCommand* command = state.command) {
                    const CString tail = AfterLastLineFeed(text);
                    if (command->echo && !echoAll) WriteOutput(tail, -4, session->outputEditor);
                    if (command->callback) {
                        state.reply += tail;
                        InvokeCallback(command, state.reply);
                    }
                    delete command;
                    state.command = nullptr;
                }
                state.reply.Empty();
                ::SetEvent(session->readyEvent);
            } else if (state.command) {
                claimed = true;
                state.reply += text;
                if (session->echoCurrent && !echoAll) WriteOutput(text, -4, session->outputEditor);
            }
            if (RunHandlers(session, state, text)) claimed = true;
            if (session->echoUnclaimed && !echoAll && !claimed) WriteOutput(text, -4, session->outputEditor);
        }
        EndReader(session, state);
    }
    ReleaseSession(session);
    if (GetMainFrameWindow()) SendToMainFrame(UM_ACQUIRE_FILE_LOCKS, 0, 0);
    return 0;
}

// A debugger whose prompts a script recognises takes commands once it has
// said its first prompt; without such a script nothing tells when it is
// ready, so commands go at once. Called under the session lock.
bool ReadyForCommands(const InteractData* session)
{
    return session->prompted || session->promptScript.IsEmpty();
}

DWORD CommandLineDebugSessionThread(LPVOID parameter)
{
    auto* session = static_cast<InteractData*>(parameter);
    {
        ThreadOle ole;
        const bool exitEntryListed = EntryWillBeListed();
        auto* exitEntry = new CExitCLProcessCommand(session);
        HANDLE reader = StartSessionThread(&CommandLineDebugReaderThread, session);
        session->running = true;
        DWORD idleLimit = kFirstIdleLimitMs;
        DWORD writtenAt = ::GetTickCount();
        // Silence since the later of the last line begun and the last command
        // written counts towards the idle limit.
        auto quietFor = [&] {
            const DWORD now = ::GetTickCount();
            const DWORD sinceRead = now - session->lastReadTime;
            const DWORD sinceWrite = now - writtenAt;
            return sinceRead < sinceWrite ? sinceRead : sinceWrite;
        };
        while (session->InputOpen()) {
            // While a command is in progress and others wait, the thread also
            // wakes when the idle limit runs out.
            bool waiting = false;
            {
                SessionLock held(session);
                waiting = (session->currentCommand || !ReadyForCommands(session)) && !session->commandQueue.empty();
            }
            const DWORD quiet = quietFor();
            const DWORD timeout = !waiting ? INFINITE : quiet >= idleLimit ? 1 : idleLimit - quiet + 1;
            HANDLE handles[] = {session->queueEvent, session->readyEvent, session->processHandle, session->exitEvent};
            const DWORD woke = ::MsgWaitForMultipleObjects(4, handles, FALSE, timeout, QS_ALLINPUT);
            if (woke == WAIT_OBJECT_0 + 4) {
                DispatchThreadMessages();
                continue;
            }
            if (woke != WAIT_OBJECT_0 && woke != WAIT_OBJECT_0 + 1 && woke != WAIT_TIMEOUT) break;
            if (quietFor() > idleLimit) {
                SessionLock held(session);
                // A debugger that stays silent gets its commands all the same.
                if (!session->commandQueue.empty()) session->prompted = true;
                if (session->currentCommand && !session->commandQueue.empty()) {
                    delete session->currentCommand;
                    session->currentCommand = nullptr;
                    idleLimit = kLaterIdleLimitMs;
                }
            }
            ::ResetEvent(session->queueEvent);
            bool idle = false;
            {
                SessionLock held(session);
                idle = !session->currentCommand && ReadyForCommands(session);
            }
            CString text;
            if (session->running && session->InputOpen() && idle) {
                if (TakeNextCommand(session, text)) {
                    if (session->echoAll) WriteOutput(text, -4, session->outputEditor);
                    session->running = session->WriteInput(text);
                    writtenAt = ::GetTickCount();
                }
                WakeAgainWhenWaiting(session);
            } else if (session->echoAll) {
                CString message;
                {
                    SessionLock held(session);
                    if (session->currentCommand && !session->commandQueue.empty())
                        message.Format(u"Command \"%s\" queued. Waiting for \"%s\" to finish.\r\n",
                                       session->commandQueue.front()->text.GetString(),
                                       session->currentCommand->text.GetString());
                }
                if (!message.IsEmpty()) WriteOutput(message, -4, session->outputEditor);
            }
            if (!session->running) break;
        }
        EndDebugSession(session, exitEntry, exitEntryListed, reader);
    }
    ReleaseSession(session);
    PostAcquireFileLocks();
    return 0;
}

DWORD CommandLineDebugReaderThread(LPVOID parameter)
{
    auto* session = static_cast<InteractData*>(parameter);
    {
        ThreadOle ole;
        ReaderState state(session->outputRead);
        bool prompt = false;
        while (ReadCommandLineDebugLine(state.pipe, state.line, state.pending, prompt, session)) {
            const CString text = state.line.Text();
            state.line.Clear();
            const CString handler = session->OutputHandlerScript();
            if (!handler.IsEmpty()) {
                if (CallScriptInt(handler, text)) {
                    {
                        SessionLock held(session);
                        delete session->currentCommand;
                        session->currentCommand = nullptr;
                    }
                    ::SetEvent(session->readyEvent);
                }
                continue;
            }
            if (session->echoAll) WriteOutput(text, -4, session->outputEditor);
            if (prompt) {
                session->prompted = true;
                // The reply is complete: the prompt itself is not part of it.
                QueuedCommand* command = nullptr;
                {
                    SessionLock held(session);
                    command = session->currentCommand;
                    session->currentCommand = nullptr;
                }
                if (command) {
                    if (command->callback) InvokeCallback(command, state.reply);
                    delete command;
                }
                state.reply.Empty();
                ::SetEvent(session->readyEvent);
                continue;
            }
            bool inCommand = false;
            {
                SessionLock held(session);
                inCommand = session->currentCommand != nullptr;
            }
            if (inCommand)
                state.reply += text;
            else
                RunHandlers(session, state, text);
        }
        EndReader(session, state);
    }
    ReleaseSession(session);
    return 0;
}

} // namespace

InteractData* StartJdbSession(COutputEdit* output, int showWindow, LPCTSTR applicationName, LPCTSTR commandLine,
                              int verbose, DWORD creationFlags)
{
    return StartDebugSession(output, showWindow, applicationName, commandLine, verbose, creationFlags, u"JDB",
                             &JdbSessionThread);
}

InteractData* StartCommandLineDebugSession(COutputEdit* output, int showWindow, LPCTSTR applicationName,
                                           LPCTSTR commandLine, int verbose, DWORD creationFlags)
{
    return StartDebugSession(output, showWindow, applicationName, commandLine, verbose, creationFlags, u"Debugger",
                             &CommandLineDebugSessionThread);
}
