/*
 * Holds the settings of a debug run and turns a script's call into a launch request. RunDebugger
 * builds a java command line and hands it to LaunchDebugger, which fills a request, posts it to
 * the main window and does not wait for the debuggee. AddSourceDirectory and LaunchDebugger both
 * append to m_sourceFolders, which FindClassSourceFile searches in order. The two static key
 * methods reach the registry through VmKeyChain, which only opens existing keys.
 */
#include "java/CXMSJDebug.h"

#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptParams.h"
#include "java/LaunchMsjDebuggee.h"
#include "java/msvm/MsvmRegistration.h"
#include "app/shared/MainWndMessaging.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/win/winuser.h"
#include "scripting/objects/ScriptingLifecycle.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/registry.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/comutil.h"
#include "platform/mfc/CWinApp.h"
#include "projects/CXTool.h"
#include "scripting/objects/HostMemberTable.h"

#include <string>

IMPLEMENT_DYNAMIC(CXMSJDebug, CCmdTarget)

BEGIN_DISPATCH_MAP(CXMSJDebug, CCmdTarget)
    DISP_PROPERTY(CXMSJDebug, "showCommandWindow", m_bShowCommandWindow, VT_BOOL)
    DISP_PROPERTY(CXMSJDebug, "name", m_strName, VT_BSTR)
    DISP_PROPERTY(CXMSJDebug, "verbose", m_bVerbose, VT_BOOL)
    DISP_PROPERTY_EX(CXMSJDebug, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXMSJDebug, "launchDebugger", LaunchDebugger, VT_EMPTY, VTS_BSTR VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXMSJDebug, "addSourceDirectory", AddSourceDirectory, VT_BOOL, VTS_BSTR)
    DISP_FUNCTION(CXMSJDebug, "getEnvironmentVariable", GetEnvironmentVariableMember, VT_VARIANT, VTS_BSTR)
    DISP_FUNCTION(CXMSJDebug, "setEnvironmentVariable", SetEnvironmentVariableMember, VT_VARIANT, VTS_BSTR VTS_BSTR)
    DISP_FUNCTION(CXMSJDebug, "runDebugger", RunDebugger, VT_EMPTY, VTS_BSTR VTS_VARIANT VTS_VARIANT)
END_DISPATCH_MAP()

namespace {

// The comma expression runs the registration while statics are initialised; the constant itself
// carries no information.
const bool kRegistered = (RegisterHostTarget(u"MSJDebug"), true);

constexpr const char16_t* kNoVm = u"You must install Microsoft's sdk-java before you can use the debugger";

// The keys SOFTWARE, Microsoft and Java VM below HKEY_LOCAL_MACHINE, opened
// one after the other and closed innermost first.
class VmKeyChain {
public:
    // A failed step leaves its own key and the later ones null, so Vm() is null unless the whole
    // chain opened.
    VmKeyChain()
    {
        if (::RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_ALL_ACCESS, &m_software) != ERROR_SUCCESS) return;
        if (::RegOpenKeyEx(m_software, u"Microsoft", 0, KEY_ALL_ACCESS, &m_maker) != ERROR_SUCCESS) return;
        ::RegOpenKeyEx(m_maker, u"Java VM", 0, KEY_ALL_ACCESS, &m_vm);
    }
    ~VmKeyChain()
    {
        for (HKEY key : {m_vm, m_maker, m_software})
            if (key) ::RegCloseKey(key);
    }
    VmKeyChain(const VmKeyChain&) = delete;
    VmKeyChain& operator=(const VmKeyChain&) = delete;

    HKEY Vm() const { return m_vm; }

private:
    HKEY m_software = nullptr;
    HKEY m_maker = nullptr;
    HKEY m_vm = nullptr;
};

} // namespace

CXMSJDebug::CXMSJDebug() { EnableAutomation(); }

CXMSJDebug::~CXMSJDebug() = default;

bool CXMSJDebug::CreateDebugKey()
{
    // Must come before the chain, which opens keys but creates none.
    msvm::RegisterVmKey();
    const VmKeyChain chain;
    if (!chain.Vm()) {
        AfxMessageBox(kNoVm, MB_OK);
        return false;
    }
    HKEY debug = nullptr;
    if (::RegCreateKeyEx(chain.Vm(), u"Debug", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                         &debug, nullptr) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(debug);
    return true;
}

// Answers whether the key is gone, not merely whether the VM's key was
// found: a debug key that still has subkeys cannot be deleted.
bool CXMSJDebug::DeleteDebugKey()
{
    const VmKeyChain chain;
    if (!chain.Vm()) return false;
    const LSTATUS status = ::RegDeleteKey(chain.Vm(), u"Debug");
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

CString CXMSJDebug::FindClassSourceFile(const CString& fileName) const
{
    if (fileName.IsEmpty() || (fileName.GetLength() > 1 && fileName[1] == u':')) return {};
    CString relative = fileName;
    // Package dots become folders before the extension is added, so the dot of .java survives:
    // pkg.Main gives pkg/Main, then pkg/Main.java.
    relative.Replace(u'.', u'/');
    relative += u".java";
    for (const CString& folder : m_sourceFolders) {
        // Folders may come with or without a closing separator: src and src/ both give
        // src/pkg/Main.java.
        const bool separated = !folder.IsEmpty() && (folder.Right(1) == u"/" || folder.Right(1) == u"\\");
        const CString candidate = folder + (separated ? u"" : u"/") + relative;
        // MAX_PATH counts the terminating null, so a path of exactly that length is already too
        // long; the next folder may still give a shorter one.
        if (candidate.GetLength() >= MAX_PATH) continue;
        if (::GetFileAttributes(candidate) != INVALID_FILE_ATTRIBUTES) return candidate;
    }
    return {};
}

BSTR CXMSJDebug::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"MSJDebug");
}

// The launch itself happens on the user-interface thread, where the run's
// events are handled too.
void CXMSJDebug::LaunchDebugger(LPCTSTR commandLine, LPCTSTR className, const VARIANT& sourceFolder)
{
    CreateDebugKey();
    // Owned by this method until the post succeeds; from then on the receiver deletes it.
    auto* request = new MsjDebugLaunchRequest;
    request->debugger = this;
    request->commandLine = commandLine ? commandLine : u"";
    request->className = className ? className : u"";
    request->console = m_bShowCommandWindow != FALSE;
    // A folder given here stays in the list for later launches too.
    const std::u16string folder = StringFromVariant(sourceFolder, u"");
    if (!folder.empty()) m_sourceFolders.emplace_back(folder.c_str());
    ResetScriptBreakpoints();
    // The run reference: the script may let go of the object while the run goes on.
    ExternalAddRef();
    HWND main = GetMainFrameWindow();
    // No main window or a refused post means that nobody takes the request, so both it and the run
    // reference are given back here. After a successful post the request may not be touched, since
    // the other thread may already have used it up.
    if (!main || !::PostMessage(main, UM_MSJDEBUG_NOTIFY, 0, reinterpret_cast<LPARAM>(request))) {
        delete request;
        ExternalRelease();
    }
}

// Running a class from the program's current folder: the JDK's java with
// the current folder and CLASSPATH as class path.
void CXMSJDebug::RunDebugger(LPCTSTR className, const VARIANT&, const VARIANT&)
{
    const CString java = msvm::FindJavaProgram();
    if (java.IsEmpty()) {
        AfxMessageBox(kNoVm, MB_OK);
        return;
    }
    CString classPath = u".";
    CString environment;
    if (GetEnvironmentString(u"CLASSPATH", environment) && !environment.IsEmpty()) classPath += u":" + environment;
    const CString name = className ? className : u"";
    VARIANT none;
    VariantInit(&none);
    // Quotes keep a program path with spaces in one piece, and MsjDebugCommandLine looks for the
    // closing one to place its option. With CLASSPATH lib and class Main, the part after the
    // program reads -cp ".:lib" Main.
    CString line = u"\"";
    line += java;
    line += u"\" -cp \"";
    line += classPath;
    line += u"\" ";
    line += name;
    LaunchDebugger(line, name, none);
}

BOOL CXMSJDebug::AddSourceDirectory(LPCTSTR folder)
{
    m_sourceFolders.emplace_back(folder ? folder : u"");
    return TRUE;
}

// A variable set to nothing reads as one that is not set.
VARIANT CXMSJDebug::GetEnvironmentVariableMember(LPCTSTR name)
{
    VARIANT value = CXTool::EnvironmentValue(name);
    // VariantClear frees the empty string and leaves VT_EMPTY, so the script sees no value.
    if (V_VT(&value) == VT_BSTR && SysStringLen(V_BSTR(&value)) == 0) VariantClear(&value);
    return value;
}

VARIANT CXMSJDebug::SetEnvironmentVariableMember(LPCTSTR name, LPCTSTR value)
{
    return CXTool::ReplaceEnvironmentValue(name, value);
}
