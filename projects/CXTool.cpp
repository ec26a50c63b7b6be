#include "projects/CXTool.h"

#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptParams.h"
#include "java/process/RunPipedProcess.h"
#include "platform/base/environment.h"
#include "platform/base/handle.h"
#include "platform/base/process.h"
#include "platform/base/stdiofile.h"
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
    DISP_FUNCTION(CXTool, "setCallback", SetCallback, VT_BOOL, VTS_BSTR VTS_BSTR)
    DISP_FUNCTION(CXTool, "getEnvironmentVariable", GetEnvironmentVariableMember, VT_VARIANT, VTS_BSTR)
    DISP_FUNCTION(CXTool, "setEnvironmentVariable", SetEnvironmentVariableMember, VT_VARIANT, VTS_BSTR VTS_BSTR)
END_DISPATCH_MAP()

namespace {

const bool kRegistered = (RegisterHostTarget(u"Tool"), true);

// One argument of a command line as the program's start-up splits it: within
// quotes, a quote and the backslashes before it escaped.
std::u16string QuotedArgument(const std::u16string& text)
{
    std::u16string out = u"\"";
    std::size_t backslashes = 0;
    for (char16_t c : text) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, u'\\');
    return out + u"\"";
}

// The command in a terminal window of its own, with a shell left open in it
// after the command: the terminal is the program COMSPEC names when that is
// set, else the desktop's default terminal. Started without waiting.
void RunInCommandWindow(const CString& commandLine)
{
    CString terminal;
    if (!GetEnvironmentString(u"COMSPEC", terminal) || terminal.IsEmpty()) terminal = u"x-terminal-emulator";
    const std::u16string line = QuotedArgument(terminal.GetString()) + u" -e sh -c " +
                                QuotedArgument(std::u16string(commandLine.GetString()) + u"; exec sh");
    std::u16string buffer = line;
    STARTUPINFO startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (::CreateProcess(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        ::CloseHandle(info.hThread);
        ::CloseHandle(info.hProcess);
    }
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
        RunInCommandWindow(line);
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
        result = RunPipedProcess(line, FALSE, file, nullptr, nullptr, outputEdit);
        std::fclose(file);
    } else {
        result = RunPipedProcess(line, m_bAsync, nullptr, m_strCallbackScript, m_strCallbackFunction, outputEdit);
    }
    return result == 0 ? 1 : 0;
}

BOOL CXTool::SetCallback(LPCTSTR script, LPCTSTR function)
{
    m_strCallbackScript = script ? script : u"";
    if (!m_strCallbackScript.IsEmpty()) ResolveScriptPath(m_strCallbackScript);
    m_strCallbackFunction = function ? function : u"";
    return TRUE;
}

VARIANT CXTool::GetEnvironmentVariableMember(LPCTSTR name)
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

VARIANT CXTool::SetEnvironmentVariableMember(LPCTSTR name, LPCTSTR value)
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
