/*
 * Holds the state that a console child's threads and owners share, and frees it when the last
 * reference goes. Commands enter the queue under the session lock and an event wakes the thread
 * that writes them; scripts, the exit command and handlers are copied in and out under the same
 * lock. Writes to the child's input have a separate mutex, so a write that blocks on a full pipe
 * does not hold up those calls.
 */
#include "java/process/InteractData.h"

#include "app/shared/CodePages.h"
#include "java/CXProcess.h"
#include "java/process/DebuggerSessionOwner.h"
#include "java/process/QueuedCommand.h"
#include "platform/base/file.h"
#include "platform/base/handle.h"
#include "platform/com/oaidl.h"

InteractData::InteractData(COutputEdit* output) : outputEditor(output) { ::InitializeCriticalSection(&lock); }

InteractData::~InteractData()
{
    // The process owner lets go first: a text it is queueing meanwhile is
    // then freed with the queue below.
    if (CXProcess* owner = processOwner) {
        processOwner = nullptr;
        owner->DetachSession(this);
    }
    for (QueuedCommand* command : commandQueue) delete command;
    commandQueue.clear();
    delete currentCommand;
    currentCommand = nullptr;
    CloseInput();
    // The process and thread handles start as INVALID_HANDLE_VALUE and the others as null, so both
    // values are passed over.
    for (HANDLE* handle : {&outputRead, &queueEvent, &readyEvent, &exitEvent, &processHandle, &threadHandle}) {
        if (*handle && *handle != INVALID_HANDLE_VALUE) ::CloseHandle(*handle);
        *handle = nullptr;
    }
    ::DeleteCriticalSection(&lock);
}

void AddSessionReference(InteractData* session) { ::InterlockedIncrement(&session->referenceCount); }

void ReleaseSession(InteractData* session)
{
    if (!session) return;
    const LONG left = ::InterlockedDecrement(&session->referenceCount);
    if (left == 0) {
        delete session;
        return;
    }
    if (left != 1) return;
    // Only the debugger owner's reference is left (when there is an owner):
    // the owner lets go of the session, which deletes it, and the session's
    // reference on the owner goes.
    DebuggerSessionOwner* owner = nullptr;
    {
        // The pointer is taken and cleared in one locked step, so two releases can't both detach
        // the owner. The lock is left before the detach, which can delete the session and its
        // critical section with it.
        SessionLock held(session);
        owner = session->debuggerOwner;
        session->debuggerOwner = nullptr;
    }
    if (!owner) return;
    // The interface pointer is fetched first and released last, so the session's reference holds
    // the owner through the detach. The session itself must not be touched after that.
    IDispatch* dispatch = owner->OwnerDispatch();
    owner->DetachProcessSession();
    if (dispatch) dispatch->Release();
}

void InteractData::QueueCommand(QueuedCommand* command)
{
    if (!command) return;
    {
        SessionLock held(this);
        commandQueue.push_back(command);
    }
    ::SetEvent(queueEvent);
}

void InteractData::ClearQueue()
{
    SessionLock held(this);
    for (QueuedCommand* command : commandQueue) delete command;
    commandQueue.clear();
}

void InteractData::Unfreeze()
{
    {
        SessionLock held(this);
        delete currentCommand;
        currentCommand = nullptr;
        if (commandQueue.empty()) commandQueue.push_back(new QueuedCommand(u"\n", false));
    }
    ::SetEvent(queueEvent);
    ::SetEvent(readyEvent);
}

CString InteractData::PromptScript() const
{
    SessionLock held(this);
    return promptScript;
}

void InteractData::SetPromptScript(const CString& path)
{
    SessionLock held(this);
    promptScript = path;
}

CString InteractData::OutputHandlerScript() const
{
    SessionLock held(this);
    return outputHandlerScript;
}

void InteractData::SetOutputHandlerScript(const CString& path)
{
    SessionLock held(this);
    outputHandlerScript = path;
}

CString InteractData::ExitCommand() const
{
    SessionLock held(this);
    return exitCommand;
}

void InteractData::SetExitCommand(const CString& text)
{
    SessionLock held(this);
    exitCommand = text;
}

// A pattern and its script share an index in the two arrays, so both change under one lock. A
// pattern added twice is kept twice.
void InteractData::AddHandler(const CString& pattern, const CString& script)
{
    SessionLock held(this);
    handlerPatterns.push_back(pattern);
    handlerScripts.push_back(script);
}

bool InteractData::RemoveHandler(const CString& pattern)
{
    SessionLock held(this);
    for (size_t i = 0; i < handlerPatterns.size(); ++i) {
        if (handlerPatterns[i] != pattern) continue;
        handlerPatterns.erase(handlerPatterns.begin() + static_cast<std::ptrdiff_t>(i));
        handlerScripts.erase(handlerScripts.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

std::vector<CString> InteractData::HandlerScriptsNamed(const CString& pattern) const
{
    SessionLock held(this);
    std::vector<CString> found;
    for (size_t i = 0; i < handlerPatterns.size(); ++i)
        if (handlerPatterns[i] == pattern) found.push_back(handlerScripts[i]);
    return found;
}

void InteractData::CopyHandlers(std::vector<CString>& patterns, std::vector<CString>& scripts) const
{
    SessionLock held(this);
    patterns = handlerPatterns;
    scripts = handlerScripts;
}

int InteractData::Verbose() const
{
    if (echoUnclaimed) return 2;
    return echoAll ? 1 : 0;
}

void InteractData::SetVerbose(int level)
{
    // A level other than 1 or 2 clears both flags, so Verbose then reports 0.
    echoAll = level == 1;
    echoUnclaimed = level == 2;
}

bool InteractData::WriteInput(const CString& text)
{
    const std::string bytes = WideToNewMultiByte(text.GetString(), text.GetLength());
    // Held for the whole text, so texts from two threads can't mix and the handle can't be closed
    // between two partial writes.
    std::lock_guard held(inputLock);
    if (!inputWrite) return false;
    size_t done = 0;
    // A write may take fewer bytes than offered: if 4 of 10 go out, the next round offers 6 from
    // offset 4. A write of 0 bytes counts as a failure, or the loop might never end.
    while (done < bytes.size()) {
        DWORD written = 0;
        if (!::WriteFile(inputWrite, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr) ||
            written == 0)
            return false;
        done += written;
    }
    ::FlushFileBuffers(inputWrite);
    return true;
}

void InteractData::CloseInput()
{
    std::lock_guard held(inputLock);
    if (inputWrite) ::CloseHandle(inputWrite);
    // Null marks the input as closed, so a second call, such as the destructor's, does nothing and
    // later writes return false.
    inputWrite = nullptr;
}

bool InteractData::InputOpen() const
{
    std::lock_guard held(inputLock);
    return inputWrite != nullptr;
}
