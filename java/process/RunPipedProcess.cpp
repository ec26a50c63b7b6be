/*
 * Starts a child with its output in a pipe, then reads that pipe to its end, on the calling thread
 * or, for an asynchronous run, on a worker. The file and synchronous paths then wait for the
 * process and return its exit code. The asynchronous path passes the pipe ends, the stop entry and
 * the script callback to RunAndWaitThread in one heap record. Both the worker and a Tools/Stop may
 * want to delete the stop entry; whoever takes it out of the list does so.
 */
#include "java/process/RunPipedProcess.h"

#include "java/process/CStopProcessCommand.h"
#include "java/process/LaunchProcess.h"
#include "java/process/ReadPipe.h"
#include "java/process/ToolRunRecord.h"

#include "app/shared/OutputLines.h"
#include "platform/base/handle.h"
#include "platform/base/pipe.h"
#include "platform/base/process.h"
#include "platform/base/synch.h"
#include "platform/base/thread.h"
#include "platform/com/objbase.h"
#include "scripting/HostScriptData.h"

#include <memory>

namespace {

// Waits for the child to end (its output may have ended before it did),
// then closes its handles.
DWORD ExitCodeOnceEnded(PROCESS_INFORMATION& processInfo)
{
    ::WaitForSingleObject(processInfo.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(processInfo.hProcess, &code);
    ::CloseHandle(processInfo.hProcess);
    ::CloseHandle(processInfo.hThread);
    // Asked before the child ended, GetExitCodeProcess would have given STILL_ACTIVE (259), hence
    // the wait first.
    return code;
}

DWORD RunAndWaitThreadProc(LPVOID parameter)
{
    return RunAndWaitThread(static_cast<ToolRunRecord*>(parameter));
}

} // namespace

DWORD RunPipedProcess(LPCTSTR commandLine, BOOL async, FILE* outputFile, LPCTSTR callbackScript,
                      LPCTSTR callbackFunction, COutputEdit* outputEdit)
{
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreateChildPipe(&readEnd, &writeEnd)) {
        WriteOutput(u"System Error: Stdout pipe creation failed\r\n", -1, outputEdit, 1, 1);
        return kRunPipedProcessFailed;
    }
    PROCESS_INFORMATION processInfo{};
    BOOL attempted = FALSE;
    if (!LaunchProcess(nullptr, commandLine, CREATE_NO_WINDOW, 0, INVALID_HANDLE_VALUE, writeEnd, outputEdit,
                       &attempted, &processInfo)) {
        if (attempted) WriteOutput(kCannotRunProcessText, -1, outputEdit, 1, 1);
        ::CloseHandle(readEnd);
        ::CloseHandle(writeEnd);
        return kRunPipedProcessNotStarted;
    }

    // A file takes precedence over `async`, and the callback is not used on this path.
    if (outputFile) {
        ReadPipeToFile(readEnd, writeEnd, outputFile);
        return ExitCodeOnceEnded(processInfo);
    }
    if (!async) {
        // The read closes both pipe ends, which leaves only the process and thread handles to
        // close.
        ReadPipeToOutput(readEnd, writeEnd, outputEdit);
        return ExitCodeOnceEnded(processInfo);
    }

    auto record = std::make_unique<ToolRunRecord>();
    record->stopCommand = new CStopProcessCommand(processInfo, outputEdit);
    record->stopListed = record->stopCommand->IsListed();
    record->readEnd = readEnd;
    record->writeEnd = writeEnd;
    record->callbackScript = callbackScript ? callbackScript : u"";
    record->callbackFunction = callbackFunction ? callbackFunction : u"";
    record->outputEdit = outputEdit;
    HANDLE thread = ::CreateThread(nullptr, 0, RunAndWaitThreadProc, record.get(), 0, nullptr);
    if (!thread) {
        // Without its worker nobody reads: end the child and give up the run
        // as one that did not start.
        CStopProcessCommand* stop = record->stopCommand;
        ::TerminateProcess(stop->ProcessHandle(), 0xFFFFFFFF);
        if (!stop->IsListed() || CStopCommand::Withdraw(stop)) delete stop;
        ::CloseHandle(readEnd);
        ::CloseHandle(writeEnd);
        WriteOutput(kCannotRunProcessText, -1, outputEdit, 1, 1);
        return kRunPipedProcessNotStarted;
    }
    // The worker owns the record from here and may already have freed it; release() only forgets
    // the pointer. Before this point a failed start leaves the record to the unique_ptr.
    record.release();
    ::CloseHandle(thread);
    return 0;
}

unsigned RunAndWaitThread(ToolRunRecord* given)
{
    std::unique_ptr<ToolRunRecord> record(given);
    const HRESULT ole = ::CoInitialize(nullptr);
    ReadPipeToOutput(record->readEnd, record->writeEnd, record->outputEdit);
    // The output has ended; a Tools/Stop that came first has taken the entry
    // over and deletes it itself.
    CStopProcessCommand* stop = record->stopCommand;
    // The flag saved in the record is tested, not the entry, which may already be gone. An entry
    // that was never listed is deleted without a Withdraw.
    if (stop && (!record->stopListed || CStopCommand::Withdraw(stop))) delete stop;
    if (!record->callbackScript.IsEmpty()) {
        VARIANT result;
        ::VariantInit(&result);
        CallScriptFunctionArgs(nullptr, std::u16string(record->callbackScript.GetString()),
                               std::u16string(record->callbackFunction.GetString()), &result);
        ::VariantClear(&result);
        ReleaseThreadScripts();
    }
    record.reset();
    // S_FALSE (COM already initialised on this thread) counts as success too and needs its
    // matching CoUninitialize.
    if (SUCCEEDED(ole)) ::CoUninitialize();
    return 0;
}
