/*
 * Keeps the program's single application pointer, g_pApp, and the services that hang on it:
 * start-up, profile storage, command line, documents, message boxes and wait cursor. The
 * constructor sets the pointer; AfxWinMain then fills in names and arguments through AfxWinInit,
 * calls InitApplication and InitInstance, and goes on to Run, or to ExitInstance if InitInstance
 * fails. Profile calls choose the registry or the INI file each time by whether m_pszRegistryKey
 * is set, so the key must be chosen before the first read. Document calls are handed to
 * m_pDocManager and give a neutral answer while there is none. AfxMessageBox goes through the
 * application's DoMessageBox when there is one, and AfxCallMessageBox then picks the installed
 * handler or the system box.
 */
#include "platform/mfc/CWinApp.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/globalmem.h"
#include "platform/base/module.h"
#include "platform/base/profile.h"
#include "platform/base/registry.h"
#include "platform/base/utf.h"
#include "platform/base/wstring.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/AfxState.h"
#include "platform/win/controls/stdctrls.h"

#include <string_view>
#include "platform/mfc/CException.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDocManager.h"
#include "platform/mfc/CRecentFileList.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/afxres.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {

CWinApp* g_pApp = nullptr;

std::mutex g_boxLock;
// A function-local static is built at first use, so a handler can be set even from another file's
// static initialiser.
AfxMessageBoxHandler& BoxHandler()
{
    static AfxMessageBoxHandler handler;
    return handler;
}

// Takes the pointer by reference so that it is null afterwards. The strings come from _wcsdup,
// hence free() and not delete; a null string is fine, as free() ignores it.
void FreeString(LPCTSTR& s)
{
    free(const_cast<LPTSTR>(s));
    s = nullptr;
}

} // namespace

// Hands back the previous handler so that a caller can put it back when done. An empty handler
// restores the system message box.
AfxMessageBoxHandler AfxSetMessageBoxHandler(AfxMessageBoxHandler handler)
{
    std::lock_guard<std::mutex> lock(g_boxLock);
    AfxMessageBoxHandler old = std::move(BoxHandler());
    BoxHandler() = std::move(handler);
    return old;
}

int AfxCallMessageBox(HWND hWndOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    // The handler is copied under the lock and called after the lock is released. The mutex is not
    // recursive, so a handler that shows another box or installs a new handler would otherwise
    // deadlock. The copy also stays alive if another thread replaces the handler during the call.
    AfxMessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_boxLock);
        handler = BoxHandler();
    }
    if (handler) return handler(hWndOwner, lpszText, lpszCaption, nType);
    return ::MessageBox(hWndOwner, lpszText, lpszCaption, nType);
}

CWinApp* AfxGetApp() { return g_pApp; }

CWnd* AfxGetMainWnd()
{
    CWinThread* pThread = AfxGetThread();
    return pThread ? pThread->GetMainWnd() : nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
    // The fallback serves callers that run before SetCurrentHandles has set m_hInstance, or with
    // no application object at all.
    if (g_pApp && g_pApp->m_hInstance) return g_pApp->m_hInstance;
    return ::GetModuleHandle(nullptr);
}

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }
// Does not return null: without an application or a name the result is an empty string.
LPCTSTR AfxGetAppName() { return g_pApp && g_pApp->m_pszAppName ? g_pApp->m_pszAppName : u""; }

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp)
{
    // DoMessageBox is virtual, so a derived application can change every box that comes this way.
    // With no application the box has no owner window.
    if (g_pApp) return g_pApp->DoMessageBox(lpszText, nType, nIDHelp);
    return AfxCallMessageBox(nullptr, lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    text.LoadString(nIDPrompt);
    // The default help ID of -1 means "same as the prompt", so a string's ID doubles as its help
    // context unless the caller gives another one.
    return AfxMessageBox(text, nType, nIDHelp == UINT(-1) ? nIDPrompt : nIDHelp);
}

// --- The application object -------------------------------------------------

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
    ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
    ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
    ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    if (lpszAppName) m_pszAppName = _wcsdup(lpszAppName);
    // The object constructed last is the one AfxGetApp returns.
    g_pApp = this;
    // The application is normally a global object, so nothing may call delete on it.
    m_bAutoDelete = FALSE;
    // An exception's ReportError shows its box as the application's others.
    vesk::SetReportErrorHandler([](LPCTSTR text, UINT type, UINT help) { return AfxMessageBox(text, type, help); });
    AttachToCurrentThread();
}

// Owns the document manager, the recent file list, both printer blocks and the strings. The
// strings are released with free(), so whatever a program stores in those members must come from
// malloc or _wcsdup, not from new or a literal.
CWinApp::~CWinApp()
{
    delete m_pDocManager;
    m_pDocManager = nullptr;
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    if (m_hDevMode) ::GlobalFree(m_hDevMode);
    if (m_hDevNames) ::GlobalFree(m_hDevNames);
    m_hDevMode = m_hDevNames = nullptr;
    FreeString(m_pszAppName);
    FreeString(m_pszExeName);
    FreeString(m_pszHelpFilePath);
    FreeString(m_pszProfileName);
    FreeString(m_pszRegistryKey);
    free(m_lpCmdLine);
    // If another application object was constructed later, the pointer and the report handler
    // serve that one and must stay in place.
    if (g_pApp == this) {
        g_pApp = nullptr;
        vesk::SetReportErrorHandler(nullptr);
    }
    m_hThread = nullptr;  // the process's own thread: not ours to close
}

// Fills in names that are still null and leaves those the program has set. For "C:\Tools\Edit.exe"
// the executable name becomes "Edit", the help file "C:\Tools\Edit.HLP" and the profile
// "Edit.INI". The executable name has to come first, because the application name and the profile
// name are derived from it.
void CWinApp::SetCurrentHandles()
{
    m_hInstance = ::GetModuleHandle(nullptr);
    WCHAR path[1024] = {};
    ::GetModuleFileName(nullptr, path, 1024);
    std::u16string full(path);
    const size_t slash = full.find_last_of(u"/\\");
    std::u16string name = slash == std::u16string::npos ? full : full.substr(slash + 1);
    const size_t dot = name.find_last_of(u'.');
    // A dot in first position is part of the name and not the start of an extension, so ".edit"
    // stays whole.
    if (dot != std::u16string::npos && dot > 0) name.resize(dot);
    if (!m_pszExeName) m_pszExeName = _wcsdup(name.c_str());
    if (!m_pszAppName) {
        CString title;
        // The title resource wins over the executable name, but not when it is empty.
        if (title.LoadString(AFX_IDS_APP_TITLE) && !title.IsEmpty()) m_pszAppName = _wcsdup(title);
        else m_pszAppName = _wcsdup(m_pszExeName);
    }
    if (!m_pszHelpFilePath) {
        std::u16string help = full;
        const size_t d = help.find_last_of(u'.');
        // A dot before the last slash belongs to a directory: "/opt/v1.2/edit" must become
        // "/opt/v1.2/edit.HLP" and not "/opt/v1.HLP".
        if (d != std::u16string::npos && (slash == std::u16string::npos || d > slash)) help.resize(d);
        help += u".HLP";
        m_pszHelpFilePath = _wcsdup(help.c_str());
    }
    if (!m_pszProfileName) m_pszProfileName = _wcsdup((std::u16string(m_pszExeName) + u".INI").c_str());
}

// Needs an application object and returns FALSE without one. Arguments are converted from UTF-8
// and kept twice: one by one in m_arguments, and joined by spaces in m_lpCmdLine. The joined line
// has no quotes, so an argument "my file.txt" can be told from two arguments in m_arguments alone;
// ParseCommandLine uses that list.
BOOL AfxWinInit(int argc, char** argv)
{
    CWinApp* app = AfxGetApp();
    if (!app) return FALSE;
    app->SetCurrentHandles();
    app->m_arguments.clear();
    std::u16string line;
    for (int i = 1; i < argc; ++i) {
        const std::u16string arg = vesk::Utf8ToUtf16(argv[i]);
        app->m_arguments.emplace_back(arg.c_str());
        if (!line.empty()) line += u' ';
        line += arg;
    }
    free(app->m_lpCmdLine);
    app->m_lpCmdLine = _wcsdup(line.c_str());
    return TRUE;
}

int AfxWinMain(int argc, char** argv)
{
    CWinApp* app = AfxGetApp();
    // Failure up to this point returns -1 without ExitInstance, since InitInstance has not run
    // yet.
    if (!app || !AfxWinInit(argc, argv) || !app->InitApplication()) return -1;
    int result;
    if (!app->InitInstance()) {
        // InitInstance may have created the main window before it failed, so the window is
        // destroyed before ExitInstance.
        if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
        result = app->ExitInstance();
    } else {
        result = app->Run();
    }
    return result;
}

BOOL CWinApp::InitApplication()
{
    if (CDocManager::pStaticDocManager) {
        if (!m_pDocManager) m_pDocManager = CDocManager::pStaticDocManager;
        // Once taken over, the manager belongs to m_pDocManager, which the destructor deletes; the
        // static pointer must not keep a second claim on it.
        CDocManager::pStaticDocManager = nullptr;
    }
    LoadSysPolicies();
    return TRUE;
}

BOOL CWinApp::InitInstance() { return TRUE; }

// An override has to call this one, or the recent file list is not saved. The result is the wParam
// of the last message fetched, which for WM_QUIT is the code given to PostQuitMessage.
int CWinApp::ExitInstance()
{
    SaveStdProfileSettings();
    return static_cast<int>(m_msgCur.wParam);
}

int CWinApp::Run()
{
    if (!m_pMainWnd) ::PostQuitMessage(0);  // nothing to run for
    return CWinThread::Run();
}

// Idle work is done in two passes. Pass 0 runs the base class and the document manager and returns
// TRUE to ask for another; pass 1 runs the base class again and returns FALSE. Later passes do
// nothing and return FALSE.
BOOL CWinApp::OnIdle(LONG lCount)
{
    if (lCount <= 0) {
        CWinThread::OnIdle(lCount);
        if (m_pDocManager) m_pDocManager->OnIdle();
        return TRUE;
    }
    if (lCount == 1) CWinThread::OnIdle(lCount);
    return lCount < 1;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) { return CWinThread::PreTranslateMessage(pMsg); }

// --- Profile ------------------------------------------------------------------

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    FreeString(m_pszRegistryKey);
    m_pszRegistryKey = _wcsdup(lpszRegistryKey ? lpszRegistryKey : u"");
    // Under a registry key the profile name is the application's name.
    FreeString(m_pszProfileName);
    // This replaces an INI name such as "Edit.INI" that SetCurrentHandles made. Call it once
    // m_pszAppName is set: with no name yet the profile name becomes an empty string, and
    // SetCurrentHandles later fills in null names alone.
    m_pszProfileName = _wcsdup(m_pszAppName ? m_pszAppName : u"");
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    CString key;
    key.LoadString(nIDRegistryKey);
    SetRegistryKey(key);
}

// Opens or creates Software, then the registry key, then the profile name below it, and returns
// the last one. The caller closes the returned key. The result is null when no registry key is set
// or a step fails.
HKEY CWinApp::GetAppRegistryKey()
{
    if (!m_pszRegistryKey || !m_pszProfileName) return nullptr;
    HKEY software = nullptr, company = nullptr, app = nullptr;
    DWORD disp = 0;
    if (::RegOpenKeyEx(HKEY_CURRENT_USER, u"Software", 0, KEY_WRITE | KEY_READ, &software) == ERROR_SUCCESS) {
        if (::RegCreateKeyEx(software, m_pszRegistryKey, 0, nullptr, 0, KEY_WRITE | KEY_READ, nullptr, &company,
                             &disp) == ERROR_SUCCESS) {
            ::RegCreateKeyEx(company, m_pszProfileName, 0, nullptr, 0, KEY_WRITE | KEY_READ, nullptr, &app, &disp);
        }
    } else if (::RegCreateKeyEx(HKEY_CURRENT_USER, u"Software", 0, nullptr, 0, KEY_WRITE | KEY_READ, nullptr,
                                &software, &disp) == ERROR_SUCCESS) {
        if (::RegCreateKeyEx(software, m_pszRegistryKey, 0, nullptr, 0, KEY_WRITE | KEY_READ, nullptr, &company,
                             &disp) == ERROR_SUCCESS)
            ::RegCreateKeyEx(company, m_pszProfileName, 0, nullptr, 0, KEY_WRITE | KEY_READ, nullptr, &app, &disp);
    }
    // A subkey handle stays valid after its parents are closed, so both can go here whether or not
    // the last step succeeded.
    if (software) ::RegCloseKey(software);
    if (company) ::RegCloseKey(company);
    return app;
}

// Creates the section if it is missing, so even reading a value leaves an empty section key
// behind. The caller closes the returned key.
HKEY CWinApp::GetSectionKey(LPCTSTR lpszSection)
{
    HKEY app = GetAppRegistryKey();
    if (!app) return nullptr;
    HKEY section = nullptr;
    DWORD disp = 0;
    ::RegCreateKeyEx(app, lpszSection, 0, nullptr, 0, KEY_WRITE | KEY_READ, nullptr, &section, &disp);
    ::RegCloseKey(app);
    return section;
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    if (m_pszRegistryKey) {
        HKEY key = GetSectionKey(lpszSection);
        if (!key) return static_cast<UINT>(nDefault);
        DWORD value = 0, type = 0, size = sizeof value;
        const LSTATUS st = ::RegQueryValueEx(key, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
        ::RegCloseKey(key);
        // A value of another type or size counts as absent. The default goes through UINT, so -1
        // comes back as 4294967295 and is -1 again once the caller casts it to int.
        if (st == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value) return value;
        return static_cast<UINT>(nDefault);
    }
    return ::GetPrivateProfileInt(lpszSection, lpszEntry, nDefault, m_pszProfileName);
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    if (!lpszDefault) lpszDefault = u"";
    if (m_pszRegistryKey) {
        HKEY key = GetSectionKey(lpszSection);
        if (!key) return CString(lpszDefault);
        DWORD type = 0, size = 0;
        CString result(lpszDefault);
        if (::RegQueryValueEx(key, lpszEntry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
            // The size is in bytes, and a stored string need not end in a null. The extra
            // character makes sure of one: 10 bytes give room for 5 characters plus a terminator.
            std::u16string buf(size / sizeof(WCHAR) + 1, u'\0');
            DWORD got = static_cast<DWORD>(buf.size() * sizeof(WCHAR));
            if (::RegQueryValueEx(key, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &got) ==
                ERROR_SUCCESS)
                result = buf.c_str();
        }
        ::RegCloseKey(key);
        return result;
    }
    // Grown until the value fits: a long entry is never cut short.
    std::u16string buf(4096, u'\0');
    for (;;) {
        const DWORD n = ::GetPrivateProfileString(lpszSection, lpszEntry, lpszDefault, buf.data(),
                                                  static_cast<DWORD>(buf.size()), m_pszProfileName);
        // A cut-off value fills the buffer up to its terminator. A value of 5000 characters first
        // returns 4095, and 4095 + 1 is not below 4096, so the buffer doubles to 8192; then 5001
        // is below that and the loop ends. The upper limit on the size makes sure that it ends in
        // any case.
        if (n + 1 < buf.size() || buf.size() >= (1u << 24)) {
            buf.resize(n);
            return CString(buf.c_str());
        }
        buf.assign(buf.size() * 2, u'\0');
    }
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    if (m_pszRegistryKey) {
        HKEY key = GetSectionKey(lpszSection);
        if (!key) return FALSE;
        const DWORD v = static_cast<DWORD>(nValue);
        const LSTATUS st = ::RegSetValueEx(key, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
        ::RegCloseKey(key);
        return st == ERROR_SUCCESS;
    }
    CString s;
    s.Format(u"%d", nValue);
    return ::WritePrivateProfileString(lpszSection, lpszEntry, s, m_pszProfileName);
}

// Null arguments delete: a null entry removes the whole section with all it holds, and a null
// value removes that one entry. In INI mode the nulls are passed on to WritePrivateProfileString,
// which follows the same convention.
BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    if (m_pszRegistryKey) {
        if (!lpszEntry) {  // the whole section goes
            HKEY app = GetAppRegistryKey();
            if (!app) return FALSE;
            const LSTATUS st = ::RegDeleteTree(app, lpszSection);
            ::RegCloseKey(app);
            return st == ERROR_SUCCESS;
        }
        HKEY key = GetSectionKey(lpszSection);
        if (!key) return FALSE;
        LSTATUS st;
        if (!lpszValue) st = ::RegDeleteValue(key, lpszEntry);
        else
            st = ::RegSetValueEx(key, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                                 static_cast<DWORD>((std::char_traits<char16_t>::length(lpszValue) + 1) * sizeof(WCHAR)));
        ::RegCloseKey(key);
        return st == ERROR_SUCCESS;
    }
    return ::WritePrivateProfileString(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
}

BOOL CWinApp::GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes)
{
    *ppData = nullptr;
    *pBytes = 0;
    if (m_pszRegistryKey) {
        HKEY key = GetSectionKey(lpszSection);
        if (!key) return FALSE;
        DWORD type = 0, size = 0;
        BOOL ok = FALSE;
        if (::RegQueryValueEx(key, lpszEntry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY) {
            // An empty entry still gets a one-byte block, so success in registry mode comes with a
            // non-null pointer the caller can delete, even when *pBytes is 0. In INI mode an empty
            // value returns FALSE instead.
            auto* data = new BYTE[size ? size : 1];
            if (::RegQueryValueEx(key, lpszEntry, nullptr, &type, data, &size) == ERROR_SUCCESS) {
                *ppData = data;
                *pBytes = size;
                ok = TRUE;
            } else {
                delete[] data;
            }
        }
        ::RegCloseKey(key);
        return ok;
    }
    // Two letters per byte, 'A' + low nibble then 'A' + high nibble.
    const CString s = GetProfileString(lpszSection, lpszEntry, nullptr);
    const int n = s.GetLength() / 2;
    if (n <= 0) return FALSE;
    LPCTSTR p = s;
    // The letters 'A' to 'P' stand for 0 to 15. All of them are checked before anything is
    // allocated, so a bad entry returns FALSE with *ppData still null and nothing to free.
    for (int i = 0; i < n * 2; ++i)
        if (p[i] < u'A' || p[i] > u'P') return FALSE;  // not written by WriteProfileBinary
    auto* data = new BYTE[static_cast<size_t>(n)];
    // "KD" gives 'D' - 'A' = 3 as the high half and 'K' - 'A' = 10 as the low half, so the byte is
    // 0x3A.
    for (int i = 0; i < n; ++i)
        data[i] = static_cast<BYTE>(((p[i * 2 + 1] - u'A') << 4) | (p[i * 2] - u'A'));
    *ppData = data;
    *pBytes = static_cast<UINT>(n);
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes)
{
    if (m_pszRegistryKey) {
        HKEY key = GetSectionKey(lpszSection);
        if (!key) return FALSE;
        const LSTATUS st = ::RegSetValueEx(key, lpszEntry, 0, REG_BINARY, pData, nBytes);
        ::RegCloseKey(key);
        return st == ERROR_SUCCESS;
    }
    std::u16string s;
    s.reserve(static_cast<size_t>(nBytes) * 2);
    // The low half goes first, so 0x3A is written as "KD". GetProfileBinary relies on this order;
    // changing one side alone makes stored entries read back wrong.
    for (UINT i = 0; i < nBytes; ++i) {
        s.push_back(static_cast<char16_t>(u'A' + (pData[i] & 0x0F)));
        s.push_back(static_cast<char16_t>(u'A' + ((pData[i] >> 4) & 0x0F)));
    }
    return WriteProfileString(lpszSection, lpszEntry, s.c_str());
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    // Zero leaves the current list as it is. Larger requests are cut to 16, because the message
    // map handles commands up to ID_FILE_MRU_FILE16 and a further entry could not be opened from
    // the menu.
    if (nMaxMRU != 0) {
        delete m_pRecentFileList;
        m_pRecentFileList =
            new CRecentFileList(0, u"Recent File List", u"File%d", static_cast<int>(nMaxMRU > 16 ? 16 : nMaxMRU));
        m_pRecentFileList->ReadList();
    }
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList) m_pRecentFileList->WriteList();
}

void CWinApp::LoadSysPolicies() {}

// --- Command line ---------------------------------------------------------------

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    const int n = static_cast<int>(m_arguments.size());
    for (int i = 0; i < n; ++i) {
        LPCTSTR param = m_arguments[static_cast<size_t>(i)];
        BOOL bFlag = FALSE;
        // A dash always marks a switch. A slash does so when the rest is a known switch and no
        // file has that path: "/p" becomes the flag "p", but is passed on whole as a file name if
        // a file "/p" exists.
        if (param[0] == u'-') {
            bFlag = TRUE;
            ++param;
        } else if (param[0] == u'/' && rCmdInfo.IsKnownSwitch(param + 1) &&
                   ::GetFileAttributes(param) == INVALID_FILE_ATTRIBUTES) {
            // An absolute path is a file even when it looks like a switch.
            bFlag = TRUE;
            ++param;
        }
        // The last argument is marked as such, so that the receiver can finish its work on it.
        rCmdInfo.ParseParam(param, bFlag, i == n - 1);
    }
}

// TRUE means the program should go on and run; FALSE means that it should end, either because the
// command failed or because its work is done.
BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // The command is routed first, so that a derived class's own handler for it takes
        // precedence. OnFileNew runs when nobody took the command, and success is judged by
        // whether a main window exists afterwards.
        if (!OnCmdMsg(ID_FILE_NEW, 0, nullptr, nullptr)) OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        // Set before the document is opened, so that a window shown with m_nCmdShow during opening
        // stays hidden.
        m_nCmdShow = SW_HIDE;
        if (OpenDocumentFile(rCmdInfo.m_strFileName) && m_pMainWnd)
            m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
        // FALSE even after printing succeeded: the program was started for that job alone.
        // SendMessage returns after the command has been handled, so the job is not cut off by the
        // exit.
        return FALSE;
    case CCommandLineInfo::FileDDE:
    case CCommandLineInfo::FileNothing:
        return TRUE;
    case CCommandLineInfo::AppRegister:
    case CCommandLineInfo::AppUnregister:
    default:
        return FALSE;
    }
}

// --- Documents ---------------------------------------------------------------------

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    // The manager is made with the first template. A program without templates has none, which is
    // why the other document methods check for null.
    if (!m_pDocManager) m_pDocManager = new CDocManager;
    m_pDocManager->AddDocTemplate(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    return m_pDocManager ? m_pDocManager->GetFirstDocTemplatePosition() : nullptr;
}

// Does not check for a manager. Call it with a position that came back non-null from
// GetFirstDocTemplatePosition, which proves that there is one.
CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const { return m_pDocManager->GetNextDocTemplate(pos); }

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    return m_pDocManager ? m_pDocManager->OpenDocumentFile(lpszFileName) : nullptr;
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName)
{
    if (m_pRecentFileList) m_pRecentFileList->Add(lpszPathName);
}

// With no manager there is nothing unsaved, so TRUE lets the caller go on closing.
BOOL CWinApp::SaveAllModified() { return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE; }

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    if (m_pDocManager) m_pDocManager->CloseAllDocuments(bEndSession);
}

int CWinApp::GetOpenDocumentCount() { return m_pDocManager ? m_pDocManager->GetOpenDocumentCount() : 0; }

BOOL CWinApp::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                               CDocTemplate* pTemplate)
{
    return m_pDocManager &&
           m_pDocManager->DoPromptFileName(fileName, nIDSTitle, lFlags, bOpenFileDialog, pTemplate);
}

BOOL CWinApp::OnDDECommand(LPTSTR lpszCommand)
{
    // The document manager knows the shell's requests.
    return m_pDocManager ? m_pDocManager->OnDDECommand(lpszCommand) : FALSE;
}

// This class's message map has no entry for it. A derived class maps ID_FILE_NEW here if it wants
// the standard behaviour; ProcessShellCommand calls it directly.
void CWinApp::OnFileNew()
{
    if (m_pDocManager) m_pDocManager->OnFileNew();
}

// Like OnFileNew, it is reached by a command after a derived class has mapped one to it.
void CWinApp::OnFileOpen()
{
    if (m_pDocManager) m_pDocManager->OnFileOpen();
}

BOOL CWinApp::OnOpenRecentFile(UINT nID)
{
    if (!m_pRecentFileList) return FALSE;
    const int index = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    // FALSE tells the command routing that the command was not handled here. Once a path is found
    // the result is TRUE, even if the file could not be opened.
    if (index < 0 || index >= m_pRecentFileList->GetSize() || (*m_pRecentFileList)[index].IsEmpty()) return FALSE;
    // A copy, so that the path stays valid if opening the document changes the list.
    const CString path = (*m_pRecentFileList)[index];
    if (!OpenDocumentFile(path)) m_pRecentFileList->Remove(index);  // gone: off the list
    return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    if (!m_pRecentFileList) pCmdUI->Enable(FALSE);
    else m_pRecentFileList->UpdateMenu(pCmdUI);
}

void CWinApp::OnAppExit()
{
    // Asks the main window to close and does not end the loop itself, so the window can still
    // offer to save or refuse.
    if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

// --- User interface ----------------------------------------------------------------

void CWinApp::EnableModeless(BOOL) {}

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT)
{
    HWND top = nullptr;
    CWnd* owner = CWnd::GetSafeOwner(nullptr, &top);
    // Over a popup of the main window the main window is disabled too, so
    // that the popup is active again when the box goes.
    const HWND ownerWnd = owner ? owner->m_hWnd : nullptr;
    // From here on, top is non-null just when this call is the one to disable it. A window that
    // was already disabled is left alone, so the end of the function does not enable something
    // that another modal state had turned off.
    if (!top || top == ownerWnd || !::IsWindowEnabled(top)) top = nullptr;
    if (top) ::EnableWindow(top, FALSE);
    // An icon chosen by the caller is kept. Otherwise the buttons decide: MB_YESNO gets a question
    // mark and MB_OK an exclamation mark, while types such as MB_RETRYCANCEL get none.
    if ((nType & MB_ICONMASK) == 0) {
        switch (nType & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL: nType |= MB_ICONEXCLAMATION; break;
        case MB_YESNO:
        case MB_YESNOCANCEL: nType |= MB_ICONQUESTION; break;
        default: break;
        }
    }
    EnableModeless(FALSE);
    const int result = AfxCallMessageBox(ownerWnd, lpszPrompt, m_pszAppName, nType);
    EnableModeless(TRUE);
    if (top) ::EnableWindow(top, TRUE);
    return result;
}

// A positive code begins a wait, a negative one ends it and zero refreshes it. Waits nest: two
// begins and two ends take the count through 1, 2, 1, 0, and the cursor is saved at the first
// begin and restored at the last end. Zero sets the wait cursor again during a wait, in case
// something else has changed it.
void CWinApp::DoWaitCursor(int nCode)
{
    if (nCode > 0) {
        if (m_nWaitCursorCount++ == 0) m_hcurWaitCursorRestore = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    } else if (nCode < 0) {
        if (--m_nWaitCursorCount <= 0) {
            // An extra end must not push the count below zero, or the next begin would not find 0
            // and would neither save the cursor nor show the wait cursor.
            m_nWaitCursorCount = 0;
            ::SetCursor(m_hcurWaitCursorRestore);
        }
    } else if (m_nWaitCursorCount > 0) {
        ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    }
}

// The :: is needed in these loaders, since the members of the same name hide the system functions.
HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const { return ::LoadIcon(AfxGetResourceHandle(), lpszResourceName); }
HICON CWinApp::LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCE(nIDResource)); }
HICON CWinApp::LoadStandardIcon(LPCTSTR lpszIconName) const { return ::LoadIcon(nullptr, lpszIconName); }
HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const
{
    return ::LoadCursor(AfxGetResourceHandle(), lpszResourceName);
}
HCURSOR CWinApp::LoadCursor(UINT nIDResource) const { return LoadCursor(MAKEINTRESOURCE(nIDResource)); }
HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursor(nullptr, lpszCursorName); }

void CWinApp::HideApplication()
{
    if (m_pMainWnd) m_pMainWnd->ShowWindow(SW_HIDE);
}

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd)
{
    m_dwLastHelpData = dwData;
    m_nLastHelpCmd = nCmd;
    ++m_nHelpRequests;
}

void AfxCancelModes(HWND hWndRcvr)
{
    HWND hWndCancel = ::GetFocus();
    // A combo box that is itself about to get the click handles its own list; closing it here
    // first would interfere.
    if (!hWndCancel || hWndCancel == hWndRcvr) return;
    auto isCombo = [](HWND h) {
        WCHAR name[16] = {};
        ::GetClassName(h, name, 16);
        return std::u16string_view(name) == u"ComboBox";
    };
    // The focus may be the edit inside a combo box.
    if (!isCombo(hWndCancel)) {
        HWND parent = ::GetParent(hWndCancel);
        if (!parent || parent == hWndRcvr || !isCombo(parent)) return;
        hWndCancel = parent;
    }
    // The two low style bits hold the combo box's kind. A CBS_SIMPLE box shows its list
    // permanently, so there is no drop-down to close.
    if ((::GetWindowLong(hWndCancel, GWL_STYLE) & 0x3) != CBS_SIMPLE) ::SendMessage(hWndCancel, CB_SHOWDROPDOWN, FALSE, 0);
}

namespace {
long g_oleLocks = 0;
BOOL g_oleUserCtrl = TRUE;
} // namespace

void AfxOleLockApp() { ++g_oleLocks; }
void AfxOleUnlockApp()
{
    // A surplus unlock is ignored. A negative count would keep AfxOleCanExitApp, which tests for
    // exactly 0, from allowing the exit.
    if (g_oleLocks > 0) --g_oleLocks;
}
BOOL AfxOleCanExitApp() { return g_oleLocks == 0; }
void AfxOleSetUserCtrl(BOOL bUserCtrl) { g_oleUserCtrl = bUserCtrl; }
BOOL AfxOleGetUserCtrl() { return g_oleUserCtrl; }
