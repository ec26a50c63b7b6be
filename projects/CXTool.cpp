#include "projects/CXTool.h"

#include "app/shared/CommandLineQuoting.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptParams.h"
#include "java/process/RunPipedProcess.h"
#include "platform/base/environment.h"
#include "platform/base/handle.h"
#include "platform/base/process.h"
#include "platform/base/stdiofile.h"
#include "platform/base/synch.h"
#include "scripting/objects/HostMemberTable.h"
#include "scriptobjects/ui/CXOutput.h"

#include <string>

IMPLEMENT_DYNAMIC(CXTool, CCmdTarget)

BEGIN_DISPATCH_MAP(CXTool, CCmdTarget)
    DISP_PROPERTY_EX(CXTool, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY(CXTool, "async", m_bAsync, VT_BOOL)
    DISP_PROPERTY(CXTool, "showCommandWindow", m_bShowCommandWindow, VT_BOOL)
    DISP_PROPERTY(CXTool, "outputPath", m_strOutputPath, VT_BSTR)
    DISP_PROPERTY_EX(CXTool, "output", GetOutput, SetOutput, VT_VARIANT)
    DISP_FUNCTION(CXTool, "run", Run, VT_I4, VTS_BSTR)
    DISP_FUNCTION(CXTool, "runStandAlone", RunStandAlone, VT_BOOL, VTS_BSTR VTS_BSTR VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXTool, "runBatch", RunBatch, VT_I4, VTS_BSTR VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXTool, "setCallback", SetCallback, VT_BOOL, VTS_BSTR VTS_BSTR)
    DISP_FUNCTION(CXTool, "getEnvironmentVariable", GetEnvironmentVariableMember, VT_VARIANT, VTS_BSTR)
    DISP_FUNCTION(CXTool, "setEnvironmentVariable", SetEnvironmentVariableMember, VT_VARIANT, VTS_BSTR VTS_BSTR)
END_DISPATCH_MAP()

namespace {

const bool kRegistered = (RegisterHostTarget(u"Tool"), true);

std::u16string QuotedArgument(const std::u16string& text) { return QuotedCommandLineArgument(text); }

// Starts a command line without waiting: the process handle (the caller
// closes it), or null when the process could not be created. Its ids go to
// `ids` when given.
HANDLE Launch(std::u16string line, DWORD flags, PROCESS_INFORMATION* ids = nullptr)
{
    STARTUPINFO startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &info))
        return nullptr;
    ::CloseHandle(info.hThread);
    if (ids) *ids = info;
    return info.hProcess;
}

bool StartDetached(const std::u16string& line, DWORD flags, PROCESS_INFORMATION* ids = nullptr)
{
    const HANDLE process = Launch(line, flags, ids);
    if (process) ::CloseHandle(process);
    return process != nullptr;
}

// The terminal program: the one COMSPEC names when that is set, else the
// desktop's default terminal.
CString TerminalProgram()
{
    CString terminal;
    if (!GetEnvironmentString(u"COMSPEC", terminal) || terminal.IsEmpty()) terminal = u"x-terminal-emulator";
    return terminal;
}

// The command in a terminal window of its own, run by the user's shell,
// which then stays open in that window for more commands. The command is
// shell text as the user typed it; a line break (not ';') ends it, so that a
// trailing '&' or comment still leaves the shell open. Started without
// waiting; a terminal that cannot start is said in the output.
void RunInCommandWindow(const CString& commandLine, COutputEdit* outputEdit)
{
    CString shell;
    if (!GetEnvironmentString(u"SHELL", shell) || shell.IsEmpty()) shell = u"/bin/sh";
    const CString terminal = TerminalProgram();
    const std::u16string line = QuotedArgument(terminal.GetString()) + u" -e " + QuotedArgument(shell.GetString()) +
                                u" -c " + QuotedArgument(std::u16string(commandLine.GetString()) + u"\nexec \"$0\"") +
                                u" " + QuotedArgument(shell.GetString());
    if (!StartDetached(line, 0))
        WriteOutput(u"Cannot open a command window: the terminal \"" + terminal +
                        u"\" could not be started. Install a terminal (x-terminal-emulator) or name one in COMSPEC.\r\n",
                    -1, outputEdit, 1, 1);
}

// The program with the text as its one argument, the way a batch or a
// stand-alone program is handed its command line, detached from any
// terminal. As Launch.
HANDLE StartWithOneArgument(const CString& program, const CString& argument)
{
    return Launch(QuotedArgument(program.GetString()) + u" " + QuotedArgument(argument.GetString()), DETACHED_PROCESS);
}

} // namespace

CXTool::CXTool()
{
    VariantInit(&m_output);
    EnableAutomation();
}

CXTool::~CXTool() { VariantClear(&m_output); }

BSTR CXTool::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Tool");
}

VARIANT CXTool::GetOutput()
{
    VARIANT out;
    VariantInit(&out);
    VariantCopy(&out, &m_output);
    return out;
}

void CXTool::SetOutput(const VARIANT& output)
{
    VariantClear(&m_output);
    VariantCopy(&m_output, &output);
}

COutputEdit* CXTool::OutputEditor() const
{
    const VARIANT* v = &m_output;
    if (V_VT(v) == (VT_VARIANT | VT_BYREF) && v->pvarVal) v = v->pvarVal;
    if (V_VT(v) != VT_DISPATCH || !V_DISPATCH(v)) return nullptr;
    auto* output = dynamic_cast<CXOutput*>(CCmdTarget::FromIDispatch(V_DISPATCH(v)));
    return output ? output->OutputEditor() : nullptr;
}

long CXTool::Run(LPCTSTR commandLine)
{
    const CString line = commandLine ? commandLine : u"";
    if (m_bShowCommandWindow) {
        RunInCommandWindow(line, OutputEditor());
        return 0;
    }
    COutputEdit* const outputEdit = OutputEditor();
    DWORD result = 0;
    if (!m_strOutputPath.IsEmpty()) {
        FILE* file = _wfopen(m_strOutputPath, u"wb");
        if (!file) {
            WriteOutput(u"Cannot write the file \"" + m_strOutputPath + u"\"\r\n", -1, outputEdit, 1, 1);
            return 0;
        }
        // With a file the run always waits for the end of the output,
        // asynchronous or not: the caller reads the file next.
        result = RunPipedProcess(line, FALSE, file, nullptr, nullptr, outputEdit);
        std::fclose(file);
    } else {
        result = RunPipedProcess(line, m_bAsync, nullptr, m_strCallbackScript, m_strCallbackFunction, outputEdit);
    }
    return result == 0 ? 1 : 0;
}

BOOL CXTool::RunStandAlone(LPCTSTR program, LPCTSTR commandLine, const VARIANT& useCreateProcess,
                           const VARIANT& newConsole)
{
    const CString line = commandLine ? commandLine : u"";
    if (VariantToBool(useCreateProcess, false)) {
        // The command line alone names the program. A new console is a
        // terminal window of its own running it; otherwise the program runs
        // detached from any terminal.
        PROCESS_INFORMATION ids{};
        const bool started =
            VariantToBool(newConsole, false)
                ? StartDetached(QuotedArgument(TerminalProgram().GetString()) + u" -e " + line.GetString(), 0, &ids)
                : StartDetached(line.GetString(), DETACHED_PROCESS, &ids);
        if (!started) return FALSE;
        m_threadId = ids.dwThreadId;
        m_processId = ids.dwProcessId;
        return TRUE;
    }
    const CString name = program ? program : u"";
    if (name.IsEmpty() || line.IsEmpty()) return FALSE;
    const HANDLE process = StartWithOneArgument(name, line);
    if (!process) return FALSE;
    ::CloseHandle(process);
    return TRUE;
}

long CXTool::RunBatch(LPCTSTR program, LPCTSTR arguments, const VARIANT& wait)
{
    const CString name = program ? program : u"";
    if (name.IsEmpty()) return -1;
    const HANDLE process = StartWithOneArgument(name, arguments ? arguments : u"");
    if (!process) return -1;
    long answer = 0;
    if (VariantToInt(wait, 0) != 0) {
        ::WaitForSingleObject(process, INFINITE);
        DWORD code = 0;
        answer = ::GetExitCodeProcess(process, &code) ? static_cast<long>(code) : -1;
    }
    ::CloseHandle(process);
    return answer;
}

BOOL CXTool::SetCallback(LPCTSTR script, LPCTSTR function)
{
    m_strCallbackScript = script ? script : u"";
    if (!m_strCallbackScript.IsEmpty()) ResolveScriptPath(m_strCallbackScript);
    m_strCallbackFunction = function ? function : u"";
    return TRUE;
}

VARIANT CXTool::GetEnvironmentVariableMember(LPCTSTR name) { return EnvironmentValue(name); }

VARIANT CXTool::SetEnvironmentVariableMember(LPCTSTR name, LPCTSTR value)
{
    return ReplaceEnvironmentValue(name, value);
}

VARIANT CXTool::EnvironmentValue(LPCTSTR name)
{
    VARIANT out;
    VariantInit(&out);
    CString value;
    if (name && *name && GetEnvironmentString(name, value)) {
        V_VT(&out) = VT_BSTR;
        V_BSTR(&out) = AllocBstr(value.GetString());
    }
    return out;
}

VARIANT CXTool::ReplaceEnvironmentValue(LPCTSTR name, LPCTSTR value)
{
    VARIANT out;
    VariantInit(&out);
    if (!name || !*name) return out;
    CString former;
    const bool existed = GetEnvironmentString(name, former);
    if (::SetEnvironmentVariable(name, value ? value : u"")) {
        V_VT(&out) = VT_BSTR;
        V_BSTR(&out) = AllocBstr(existed ? former.GetString() : u"");
    }
    return out;
}
