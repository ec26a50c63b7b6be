#include "java/process/StartRedirectedProcess.h"

#include "java/process/LaunchProcess.h"

#include "app/shared/OutputLines.h"
#include "platform/base/handle.h"
#include "platform/base/pipe.h"
#include "platform/base/process.h"

namespace {

// Closes the handle when it is set, then forgets it.
void CloseAndClear(HANDLE& h)
{
    if (h && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    h = nullptr;
}

// A pipe whose end kept by this process is a non-inheritable duplicate.
// `keepRead` picks which end this process keeps; the other is the child's.
bool MakePipe(bool keepRead, HANDLE& parentEnd, HANDLE& childEnd, LPCTSTR creationError, COutputEdit* outputEdit)
{
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreateChildPipe(&readEnd, &writeEnd)) {
        WriteOutput(creationError, -1, outputEdit, 1, 1);
        return false;
    }
    HANDLE& kept = keepRead ? readEnd : writeEnd;
    childEnd = keepRead ? writeEnd : readEnd;
    const BOOL duplicated =
        ::DuplicateHandle(::GetCurrentProcess(), kept, ::GetCurrentProcess(), &parentEnd, 0, FALSE, DUPLICATE_SAME_ACCESS);
    CloseAndClear(kept);
    if (!duplicated) {
        parentEnd = nullptr;
        CloseAndClear(childEnd);
        WriteOutput(u"System Error: DuplicateHandle failed\r\n", -1, outputEdit, 1, 1);
        return false;
    }
    return true;
}

} // namespace

BOOL StartRedirectedProcess(COutputEdit* outputEdit, LPCTSTR applicationName, LPCTSTR commandLine,
                            PROCESS_INFORMATION* processInfo, DWORD creationFlags, int showWindow,
                            HANDLE* inputWrite, HANDLE* outputRead)
{
    PROCESS_INFORMATION ignored{};
    if (!processInfo) processInfo = &ignored;
    *processInfo = PROCESS_INFORMATION{};
    if (inputWrite) *inputWrite = nullptr;
    if (outputRead) *outputRead = nullptr;

    HANDLE parentOutput = nullptr;
    HANDLE childOutput = nullptr;
    if (!MakePipe(true, parentOutput, childOutput, u"System Error: Stdout pipe creation failed\r\n", outputEdit))
        return FALSE;
    HANDLE parentInput = nullptr;
    HANDLE childInput = nullptr;
    if (!MakePipe(false, parentInput, childInput, u"System Error: Stdin pipe creation failed\r\n", outputEdit)) {
        CloseAndClear(parentOutput);
        CloseAndClear(childOutput);
        return FALSE;
    }

    BOOL attempted = FALSE;
    const BOOL launched = LaunchProcess(applicationName, commandLine, creationFlags, showWindow, childInput,
                                        childOutput, outputEdit, &attempted, processInfo);
    if (!launched && attempted) WriteOutput(kCannotRunProcessText, -1, outputEdit, 1, 1);

    // The child has its own copies now: only its ends going away lets a
    // reader see the end of the output and the child see the end of input.
    CloseAndClear(childInput);
    CloseAndClear(childOutput);
    if (!launched) {
        CloseAndClear(parentInput);
        CloseAndClear(parentOutput);
        return FALSE;
    }
    if (inputWrite) *inputWrite = parentInput;
    else CloseAndClear(parentInput);
    if (outputRead) *outputRead = parentOutput;
    else CloseAndClear(parentOutput);
    return TRUE;
}
