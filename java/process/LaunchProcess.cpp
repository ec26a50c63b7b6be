/*
 * Creates child processes with given standard handles and makes the pipes for them. A launch has
 * the main window release its file locks, checks the application path if there is one, and then
 * calls CreateProcess. Both a refused path and a failed creation return FALSE; the attempted flag
 * tells them apart.
 */
#include "java/process/LaunchProcess.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/pipe.h"
#include "platform/base/process.h"
#include "platform/win/winuser.h"

#include <vector>

const TCHAR kCannotRunProcessText[] = u"Cannot run the process. Try using the Run Bat option.\r\n";

namespace {

// A directory passes too, as only the presence of attributes is tested.
bool PathExists(const CString& path)
{
    return !path.IsEmpty() && ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

void WriteRefusal(const CString& text, COutputEdit* outputEdit)
{
    if (outputEdit) WriteOutput(text, -1, outputEdit, 1, 1);
}

// The application name to create the process with, or false (the refusal
// written) when the checks fail.
bool CheckApplicationPath(CString& name, COutputEdit* outputEdit)
{
    if (PathExists(name)) return true;
    const int length = name.GetLength();
    if (length > 0 && name[0] == u'"') {
        // Only a matched pair is taken away: a name without its closing
        // quote keeps every character it has.
        if (length >= 2 && name[length - 1] == u'"') {
            // For C:\x.exe in quotes the length is 10 and the 8 characters between them are kept.
            // A lone quote is both first and last character, which the length test above keeps
            // out.
            CString inner = name.Mid(1, length - 2);
            if (!PathExists(inner)) {
                WriteRefusal(u"Cannot execute the command  " + name + u"\r\n", outputEdit);
                return false;
            }
            name = inner;
            return true;
        }
    }
    if (name.IsEmpty()) {
        WriteRefusal(u"Cannot execute an empty command\r\n", outputEdit);
        return false;
    }
    WriteRefusal(u"Cannot execute the command \"" + name + u"\"\r\nbecause the path is not valid\r\n", outputEdit);
    return false;
}

} // namespace

BOOL CreateChildPipe(HANDLE* readEnd, HANDLE* writeEnd)
{
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.bInheritHandle = TRUE;
    return ::CreatePipe(readEnd, writeEnd, &attributes, 0);
}

BOOL LaunchProcess(LPCTSTR applicationName, LPCTSTR commandLine, DWORD creationFlags, int showWindow, HANDLE input,
                   HANDLE output, COutputEdit* outputEdit, BOOL* attempted, PROCESS_INFORMATION* processInfo)
{
    PROCESS_INFORMATION ignored{};
    if (!processInfo) processInfo = &ignored;
    *processInfo = PROCESS_INFORMATION{};
    STARTUPINFO startup{};
    startup.cb = sizeof startup;
    // A showWindow of 0 leaves the flag out, so it means that no value is given and not SW_HIDE.
    startup.dwFlags = STARTF_USESTDHANDLES | (showWindow != 0 ? STARTF_USESHOWWINDOW : 0);
    startup.wShowWindow = static_cast<WORD>(showWindow);
    startup.hStdInput = input;
    startup.hStdOutput = output == INVALID_HANDLE_VALUE ? nullptr : output;
    startup.hStdError = startup.hStdOutput;

    // SendMessage returns only after the window has handled the request, so the child is not
    // created before that.
    if (HWND mainWnd = GetMainFrameWindow()) ::SendMessage(mainWnd, UM_RELEASE_FILE_LOCKS, 0, 0);
    if (attempted) *attempted = FALSE;

    CString name;
    if (applicationName) {
        name = applicationName;
        if (!CheckApplicationPath(name, outputEdit)) return FALSE;
    }
    if (attempted) *attempted = TRUE;
    // CreateProcess may write into the command line, so it gets a copy of its own, terminator
    // included.
    std::vector<TCHAR> line;
    if (commandLine) line.assign(commandLine, commandLine + std::char_traits<TCHAR>::length(commandLine) + 1);
    // Inheritance must be on for the child to receive the standard handles. The name comes from
    // the local copy, which may have lost its quotes.
    return ::CreateProcess(applicationName ? name.GetString() : nullptr, line.empty() ? nullptr : line.data(),
                           nullptr, nullptr, TRUE, creationFlags, nullptr, nullptr, &startup, processInfo);
}
