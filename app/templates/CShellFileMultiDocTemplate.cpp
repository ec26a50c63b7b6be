/*
 * Opens files in an outside program instead of an editor window, so OpenFileDocument returns null
 * in every case. The type's own script is asked first. Without a command the file goes to
 * ShellExecute with the type's verb; otherwise GetCommandLine finds the command line,
 * BuildShellFileCommand puts the path into it and CreateProcess starts the result.
 */
#include "app/templates/CShellFileMultiDocTemplate.h"

#include "app/shared/CommandLineQuoting.h"
#include "browser/CKernoDoc.h"
#include "browser/CKernoView.h"

#include "platform/base/handle.h"
#include "platform/base/process.h"
#include "platform/base/registry.h"
#include "platform/base/shellexec.h"
#include "platform/win/winuser.h"

#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(CShellFileMultiDocTemplate, CEditorMultiDocTemplate)

namespace {

// Reads the default value of a key under HKEY_CLASSES_ROOT. The size is in bytes, and a missing
// key or a value too long for the buffer gives an empty string.
CString QueryClassesRootDefault(const CString& subKey)
{
    char16_t buffer[1024] = {};
    LONG size = sizeof(buffer);
    if (::RegQueryValue(HKEY_CLASSES_ROOT, subKey, buffer, &size) != ERROR_SUCCESS) return CString();
    return CString(buffer);
}

} // namespace

// Splits off the program and rebuilds the arguments with the path in them, each quoted anew. A
// program path with spaces must be quoted in the command line, since an unquoted one ends at the
// first space. On false, program and processCommandLine are left untouched.
bool BuildShellFileCommand(const CString& commandLine, const CString& path, CString& program,
                           CString& processCommandLine)
{
    std::u16string line(commandLine.GetString());
    const size_t first = line.find_first_not_of(u' ');
    if (first == std::u16string::npos) return false;
    line.erase(0, first);
    // The program: the leading quoted text or the first word.
    size_t end;
    if (line[0] == u'"') {
        const size_t close = line.find(u'"', 1);
        end = close == std::u16string::npos ? line.size() : close + 1;
    } else {
        end = line.find(u' ');
        if (end == std::u16string::npos) end = line.size();
    }
    std::u16string name = line.substr(0, end);
    while (!name.empty() && name.front() == u'"') name.erase(0, 1);
    while (!name.empty() && name.back() == u'"') name.pop_back();
    if (name.empty()) return false;

    // The arguments as the program will read them, "%1" in each replaced.
    std::vector<std::u16string> args = vesk::SplitCommandLine(u"x " + line.substr(end));
    // Drops the "x" that stood in the program's place for the split.
    if (!args.empty()) args.erase(args.begin());
    const std::u16string file(path.GetString());
    std::u16string command = QuotedCommandLineArgument(name);
    for (std::u16string& arg : args) {
        // Replacing after the split keeps a path with spaces in one argument. The search goes on
        // behind the inserted path, so a "%1" within the file name is not replaced again and the
        // loop ends.
        for (size_t at = arg.find(u"%1"); at != std::u16string::npos; at = arg.find(u"%1", at + file.size()))
            arg.replace(at, 2, file);
        command += u' ';
        command += QuotedCommandLineArgument(arg);
    }
    program = name.c_str();
    processCommandLine = command.c_str();
    return true;
}

CShellFileMultiDocTemplate::CShellFileMultiDocTemplate(LPCTSTR fileNewName, LPCTSTR filterName, LPCTSTR filterExt,
                                                       LPCTSTR command, LPCTSTR verb)
    : CEditorMultiDocTemplate(213, RUNTIME_CLASS(CKernoDoc), EditorTemplateClass("CLayoutFrame"),
                              RUNTIME_CLASS(CKernoView), u"", fileNewName, filterName, filterExt, FALSE, command)
{
    // The command becomes the handler folder too, so PostOpenRequest looks for onOpenFile.script
    // under it.
    m_strHandlerFolder = command ? command : u"";
    m_strDocName = verb ? verb : u"";
}

CString CShellFileMultiDocTemplate::GetCommandLine() const
{
    const CString& command = GetCommand();
    // Only a command with a leading dot is looked up, in two steps: ".txt" may give the class
    // "txtfile", and the verb "open" then leads to "txtfile\shell\open\command". If either is
    // missing the result is empty, and BuildShellFileCommand refuses it.
    if (command.IsEmpty() || command[0] != u'.') return command;
    const CString fileClass = QueryClassesRootDefault(command);
    if (fileClass.IsEmpty()) return CString();
    return QueryClassesRootDefault(fileClass + u"\\shell\\" + GetVerb() + u"\\command");
}

CDocument* CShellFileMultiDocTemplate::OpenFileDocument(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL, int)
{
    // The type's own handler takes the request over as for every editor type.
    if (PostOpenRequest(lpszPathName, bMakeVisible)) return nullptr;
    if (!lpszPathName || !*lpszPathName) return nullptr;
    if (GetCommand().IsEmpty()) {
        ::ShellExecute(nullptr, GetVerb(), lpszPathName, nullptr, nullptr, SW_SHOWNORMAL);
        return nullptr;
    }
    CString program, commandLine;
    if (!BuildShellFileCommand(GetCommandLine(), lpszPathName, program, commandLine)) return nullptr;
    STARTUPINFO startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // A program that cannot be started is not reported.
    if (::CreateProcess(program, commandLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    // CreateProcess may write into the command line it is given, hence the writable buffer, which
    // is released whether or not the program started.
    commandLine.ReleaseBuffer();
    return nullptr;
}
