/*
 * Starts the JVM for a launch request and joins it to a debug run. The connection listens first,
 * because its port goes into the command line that tells the VM where to connect. The process is
 * created suspended, gets a watcher thread and is handed to the run object, and only then runs. A
 * failure on the way undoes what was made so far and closes the run.
 */
#include "java/LaunchMsjDebuggee.h"

#include "java/CXMSJDebug.h"
#include "java/CXMSJDebugProcess.h"
#include "java/msvm/MsvmConnection.h"
#include "java/process/LaunchProcess.h"
#include "java/process/ReadPipe.h"

#include "app/shared/OutputLines.h"
#include "platform/base/handle.h"
#include "platform/base/process.h"
#include "platform/base/synch.h"
#include "platform/base/thread.h"
#include "platform/win/winuser.h"

#include <memory>

namespace {

// What watches the debuggee: its output (captured mode) until it ends, then
// the process itself; once it has gone the connection is ended, so that a
// VM that never connected leaves nothing listening.
struct Watch {
    HANDLE process = nullptr;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    std::shared_ptr<MsvmConnection> connection;
};

DWORD WINAPI WatchDebuggee(LPVOID parameter)
{
    std::unique_ptr<Watch> watch(static_cast<Watch*>(parameter));
    // Without a pipe, as in console mode, there is nothing to read and the wait starts at once.
    if (watch->readEnd) ReadPipeToOutput(watch->readEnd, watch->writeEnd, nullptr);
    WaitForSingleObject(watch->process, INFINITE);
    CloseHandle(watch->process);
    watch->connection->End();
    return 0;
}

} // namespace

// The option goes right behind the program, since java passes what follows the class name to the
// class itself. With port 5005, java Main becomes java, the option ending in 5005, then Main.
CString MsjDebugCommandLine(const CString& commandLine, int port)
{
    CString line = commandLine;
    line.TrimLeft();
    int end = 0;
    if (!line.IsEmpty() && line[0] == u'"') {
        const int close = line.Find(u'"', 1);
        // A quote that is never closed makes the whole line the program, and the option lands at
        // the end.
        end = close < 0 ? line.GetLength() : close + 1;
    } else {
        while (end < line.GetLength() && line[end] != u' ' && line[end] != u'\t') ++end;
    }
    CString option;
    option.Format(u" -agentlib:jdwp=transport=dt_socket,server=n,suspend=y,address=127.0.0.1:%d", port);
    return line.Left(end) + option + line.Mid(end);
}

void LaunchMsjDebuggee(MsjDebugLaunchRequest* request)
{
    // Frees the request on each return below.
    std::unique_ptr<MsjDebugLaunchRequest> owned(request);
    if (!request || !request->debugger) return;
    CXMSJDebug* debugger = request->debugger;
    // Takes its own reference on the debugger first, so the release below cannot drop the last
    // one.
    auto process = std::make_shared<CXMSJDebugProcess>(debugger, request->className);
    // The launch's own run reference now belongs to the process object.
    debugger->ExternalRelease();
    // The callback's copy keeps the run alive after this function returns.
    const std::shared_ptr<MsvmConnection> connection = MsvmConnection::Listen([process](const MsvmEvent& event) {
        process->OnEvent(event);
    });
    if (!connection) {
        process->Close(false);
        return;
    }
    process->SetConnection(connection);

    const CString line = MsjDebugCommandLine(request->commandLine, connection->Port());
    // Captured mode reads the program's output into the output tab; in
    // console mode the terminal window shows it.
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!request->console && !CreateChildPipe(&readEnd, &writeEnd)) {
        WriteOutput(u"System Error: Stdout pipe creation failed\r\n", -1, nullptr, 1, 1);
        process->Close(false);
        return;
    }
    PROCESS_INFORMATION started{};
    BOOL attempted = FALSE;
    const DWORD flags = CREATE_SUSPENDED | (request->console ? CREATE_NEW_CONSOLE : 0);
    const BOOL created = LaunchProcess(nullptr, line, flags, SW_SHOWNORMAL, INVALID_HANDLE_VALUE,
                                       request->console ? INVALID_HANDLE_VALUE : writeEnd, nullptr, &attempted,
                                       &started);
    if (!created) {
        if (readEnd) CloseHandle(readEnd);
        if (writeEnd) CloseHandle(writeEnd);
        WriteOutput(kCannotRunProcessText, -1, nullptr, 1, 1);
        process->Close(false);
        return;
    }
    auto* watch = new Watch;
    watch->readEnd = readEnd;
    watch->writeEnd = writeEnd;
    watch->connection = connection;
    HANDLE self = GetCurrentProcess();
    // The watcher needs a handle of its own, because the run object closes the other one when it
    // goes.
    DuplicateHandle(self, started.hProcess, self, &watch->process, 0, FALSE, DUPLICATE_SAME_ACCESS);
    HANDLE thread = watch->process ? CreateThread(nullptr, 0, WatchDebuggee, watch, 0, nullptr) : nullptr;
    if (!thread) {
        // A debuggee nothing can watch is not started at all.
        if (watch->process) CloseHandle(watch->process);
        if (readEnd) CloseHandle(readEnd);
        if (writeEnd) CloseHandle(writeEnd);
        delete watch;
        ::TerminateProcess(started.hProcess, UINT(-1));
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
        process->Close(false);
        return;
    }
    // Closes only the handle; the thread runs on and owns watch.
    CloseHandle(thread);
    // The run must have the process before the VM can send events; the handle now belongs to it.
    process->SetProcess(started.hProcess);
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
}
