/*
 * Turns the install path, the shell's special folders and the optional master.ini into global
 * folder paths, creating folders on the way. For data, library and projects a configured value
 * wins, then a folder beside the program, then one under the user's roots. The steps pass their
 * results on through globals, so g_installPath must be set beforehand, the shell roots must be
 * resolved before InitFolders, and the named folders registered after it. Inside InitFolders the
 * data folder comes first, because the settings file lies in it and the projects lookup reads that
 * file.
 */
#include "app/shell/StartUp.h"

#include "app/shell/AppFolders.h"
#include "app/shell/GlobalObjects.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/PathRoutines.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/handle.h"
#include "platform/base/profile.h"
#include "platform/base/shellfolders.h"
#include "platform/base/wstring.h"
#include "platform/mfc/CWinApp.h"

#include "platform/base/utf.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

CString ShellFolder(int csidl)
{
    WCHAR path[MAX_PATH] = {};
    // The flag asks for the path even when the folder does not exist yet, so a root can be named
    // before anything creates it.
    if (FAILED(::SHGetFolderPath(nullptr, csidl | CSIDL_FLAG_DONT_VERIFY, nullptr, SHGFP_TYPE_CURRENT, path)))
        return CString();
    return CString(path);
}

// True for files and folders alike; an empty path is answered without asking the file system.
bool Exists(const CString& path) { return !path.IsEmpty() && ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const CString& path)
{
    if (path.IsEmpty()) return false;
    const DWORD a = ::GetFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// A folder the program can list and write: one that exists but refuses the
// user is as useless as a missing one.
bool Usable(const CString& path)
{
    return IsFolder(path) && ::access(vesk::Utf16ToUtf8(LPCTSTR(path)).c_str(), R_OK | W_OK | X_OK) == 0;
}

void MakeFolder(const CString& path)
{
    // Reports no failure: callers that depend on the folder test it again afterwards.
    if (!path.IsEmpty() && !IsFolder(path)) CreateDirectoryPath(path);
}

// A master.ini value: used only when the file exists and the read gives text.
CString MasterValue(LPCTSTR key, LPCTSTR def = u"")
{
    WCHAR buf[MAX_PATH] = {};
    // Without a master.ini the default is returned. A key that is present but empty gives an empty
    // string, which the folder lookups treat as not configured.
    if (g_masterIniPath.IsEmpty() || !Exists(g_masterIniPath)) return CString(def);
    ::GetPrivateProfileString(u"Workspace", key, def, buf, MAX_PATH, g_masterIniPath);
    return CString(buf);
}

// A configured folder in its drive-based form without a trailing separator.
CString Configured(const CString& value, bool keepTrailing = false)
{
    CString out;
    // A path that cannot be mapped is used as it was written.
    if (!MapToDriveBasedPath(value, out)) out = value;
    if (!keepTrailing) RemoveTrailingSeparator(out);
    return out;
}

bool IsWord(const CString& value, LPCTSTR word) { return value.CompareNoCase(word) == 0; }

// A folder named by a path or by one of the three shell-folder words.
CString FromWord(const CString& value, LPCTSTR leaf)
{
    // The words choose a root and the leaf is appended: CSIDL_PERSONAL with the leaf "Library"
    // gives g_documentsRoot + "/Library". Any other text is taken as a path, and the leaf is then
    // ignored.
    if (IsWord(value, u"CSIDL_APPDATA")) return g_userAppDataRoot + u"/" + leaf;
    if (IsWord(value, u"CSIDL_COMMON_APPDATA")) return g_commonAppDataRoot + u"/" + leaf;
    if (IsWord(value, u"CSIDL_PERSONAL")) return g_documentsRoot + u"/" + leaf;
    return Configured(value);
}

void Report(const CString& text) { AfxMessageBox(text, MB_OK); }

CString Quoted(LPCTSTR head, const CString& path, LPCTSTR tail)
{
    return CString(head) + path + tail;
}

} // namespace

bool IsPortableInstall()
{
    // An unknown program folder counts as portable. The comparison below ignores letter case. With
    // the root "/usr" (n = 4), "/usr/app" has a separator at index 4 and is not portable,
    // "/usrlocal" has a letter there and is, and "/usr" itself is not.
    if (g_programFilesRoot.IsEmpty()) return true;
    const int n = g_programFilesRoot.GetLength();
    if (g_installPath.GetLength() < n) return true;
    if (g_installPath.Left(n).CompareNoCase(g_programFilesRoot) != 0) return true;
    // "/usr" does not hold "/usrlocal": the root must end at a separator.
    return g_installPath.GetLength() > n && g_installPath[n] != u'/' && g_installPath[n] != u'\\';
}

void ResolveShellFolders()
{
    g_programFilesRoot = ShellFolder(CSIDL_PROGRAM_FILES);
    const CString appData = ShellFolder(CSIDL_APPDATA);
    // The test keeps an unknown root empty; appending regardless would turn it into a folder at
    // the top of the file system.
    g_userAppDataRoot = appData.IsEmpty() ? CString() : appData + u"/Tarvex/" + kAppName;
    const CString common = ShellFolder(CSIDL_COMMON_APPDATA);
    g_commonAppDataRoot = common.IsEmpty() ? CString() : common + u"/Tarvex/" + kAppName;
    g_personalRoot = ShellFolder(CSIDL_PERSONAL);
    g_documentsRoot = g_personalRoot + u"/Tarvex";
    g_documentsProductRoot = g_documentsRoot + u"/" + kAppName;
}

bool InitFolders(CWinApp& app)
{
    // Reads g_programFilesRoot, so with the shell roots still unresolved every install would look
    // portable.
    const bool portable = IsPortableInstall();

    // master.ini: an "inifile=" switch may have named another one already.
    if (g_masterIniPath.IsEmpty()) g_masterIniPath = g_installPath + u"/Ide/master.ini";
    // Emptying the path makes each later MasterValue call return its default.
    if (!Exists(g_masterIniPath)) g_masterIniPath.Empty();

    // The data folder.
    const CString dataValue = MasterValue(u"DataPath");
    if (dataValue.IsEmpty()) {
        const CString beside = g_installPath + u"/Ide/Data";
        // A Data folder that already exists beside the program is used even by an install that is
        // not portable.
        g_dataPath = (portable || IsFolder(beside)) ? beside : g_userAppDataRoot + u"/Data";
    } else {
        g_dataPath = FromWord(dataValue, u"Data");
    }
    MakeFolder(g_dataPath);
    // Stricter than the checks of the other folders, because the settings and the log are written
    // here. The user is told only when the folder exists but refuses access; one that could not be
    // created is replaced silently.
    if (!Usable(g_dataPath)) {
        if (IsFolder(g_dataPath)) Report(Quoted(u"The Data Path, \"", g_dataPath, u"\", is not a valid path"));
        g_dataPath = g_userAppDataRoot + u"/Data";
        MakeFolder(g_dataPath);
    }

    // The settings file, made the profile; created empty when missing.
    const CString ini = g_dataPath + u"/" + kAppName + u".ini";
    // The application owns its profile name as a heap string, so the old one is freed and replaced
    // by a fresh copy. From here on the profile calls use this file, which the MyProjects lookup
    // below relies on.
    free(const_cast<LPTSTR>(app.m_pszProfileName));
    app.m_pszProfileName = _wcsdup(ini);
    if (!Exists(ini)) {
        // CREATE_NEW fails instead of truncating if another start has made the file since the
        // test, so existing settings survive.
        HANDLE h = ::CreateFile(ini, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
    g_logPath = g_dataPath + u"/Tarvex.log";
    // The log exists from the first start on, so that it can be found before
    // anything was written to it.
    if (!Exists(g_logPath)) {
        // OPEN_ALWAYS with append access leaves the contents alone if the log has appeared in the
        // meantime.
        HANDLE h = ::CreateFile(g_logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
    // The current value is passed as the default, so a missing key leaves the address unchanged.
    g_onlineUrl = MasterValue(u"OnlineUrl", g_onlineUrl);

    const CString toolsValue = MasterValue(u"ToolsPath");
    // There is no second choice for the tools folder: if it cannot be made, the check further down
    // ends the start.
    g_toolsPath = toolsValue.IsEmpty() ? g_installPath + u"/Tools" : Configured(toolsValue);
    MakeFolder(g_toolsPath);

    const CString docsValue = MasterValue(u"DocsPath");
    g_docsPath = docsValue.IsEmpty() ? g_installPath + u"/Documents" : Configured(docsValue);
    MakeFolder(g_docsPath);
    if (!IsFolder(g_docsPath)) {
        g_docsPath = g_installPath + u"/Documents";
        MakeFolder(g_docsPath);
    }

    const CString helpValue = MasterValue(u"HelpPaths");
    // The only configured value that keeps a trailing separator.
    g_helpPaths = helpValue.IsEmpty() ? CString() : Configured(helpValue, true);
    g_layoutPath.Empty();

    const CString libraryValue = MasterValue(u"LibraryPath");
    if (libraryValue.IsEmpty()) {
        const CString beside = g_installPath + u"/Library";
        if (portable || IsFolder(beside)) g_libraryPath = beside;
        else {
            // The product's own folder is taken only if it exists already; otherwise the folder
            // shared under g_documentsRoot is chosen, and created below when missing.
            g_libraryPath = g_documentsProductRoot + u"/Library";
            if (!IsFolder(g_libraryPath)) g_libraryPath = g_documentsRoot + u"/Library";
        }
    } else {
        g_libraryPath = FromWord(libraryValue, u"Library");
    }
    MakeFolder(g_libraryPath);
    if (!IsFolder(g_libraryPath)) {
        g_libraryPath = g_documentsRoot + u"/Library";
        MakeFolder(g_libraryPath);
    }

    // master.ini outranks the user's profile, which is read only when the key there is missing or
    // empty.
    CString projectsValue = MasterValue(u"MyProjectsPath");
    if (projectsValue.IsEmpty()) {
        // The old key is moved over once.
        projectsValue = app.GetProfileString(u"Preferences", u"WorkingDirectoryPath", u"");
        app.WriteProfileString(u"Preferences", u"WorkingDirectoryPath", u"");
        if (projectsValue.IsEmpty()) projectsValue = app.GetProfileString(u"Preferences", u"MyProjectsPath", u"");
    }
    // Only the personal word is recognised here, and it leads to the shared documents root; other
    // text is taken as a path.
    if (IsWord(projectsValue, u"CSIDL_PERSONAL")) g_myProjectsPath = g_documentsRoot + u"/MyProjects";
    else if (!projectsValue.IsEmpty()) g_myProjectsPath = Configured(projectsValue);
    else {
        const CString beside = g_installPath + u"/MyProjects";
        if (portable || IsFolder(beside)) g_myProjectsPath = beside;
        else {
            g_myProjectsPath = g_documentsProductRoot + u"/MyProjects";
            if (!IsFolder(g_myProjectsPath)) g_myProjectsPath = g_documentsRoot + u"/MyProjects";
        }
    }
    MakeFolder(g_myProjectsPath);
    if (!IsFolder(g_myProjectsPath)) {
        g_myProjectsPath = g_documentsRoot + u"/MyProjects";
        MakeFolder(g_myProjectsPath);
    }

    // The final checks run after all second choices were tried. Missing tools or documents end the
    // start; a missing data folder is only reported.
    if (!IsFolder(g_toolsPath)) {
        Report(Quoted(u"The Tools Path, \"", g_toolsPath, u"\", is not a valid path - Program terminating"));
        return false;
    }
    if (!IsFolder(g_docsPath)) {
        Report(Quoted(u"The Documents Path, \"", g_docsPath, u"\", is not a valid path - Program terminating"));
        return false;
    }
    if (!IsFolder(g_dataPath)) Report(Quoted(u"The Data Path, \"", g_dataPath, u"\", is not a valid path"));
    if (!g_helpPaths.IsEmpty() && !Exists(g_helpPaths)) {
        Report(Quoted(u"Warning: The HelpPaths.map path, \"", g_helpPaths, u"\", is not valid"));
        // Cleared so that later code sees no help map rather than a path that leads nowhere.
        g_helpPaths.Empty();
    }

    // These are derived last because the data and documents folders may have been replaced above.
    // The index shares the documents folder.
    g_tempPath = g_dataPath + u"/Temp";
    MakeFolder(g_tempPath);
    g_indexPath = g_docsPath;
    MakeFolder(g_indexPath);
    g_solutionPath = g_dataPath + u"/Solution";
    MakeFolder(g_solutionPath);
    return true;
}

bool InitDirectories(CWinApp& app)
{
    ResolveShellFolders();
    return InitFolders(app);
}

// Passes on the globals as they are at this moment, so it has to follow a successful
// InitDirectories.
void RegisterNamedFolders()
{
    SetNamedDirectory(u"Tools", g_toolsPath, 1);
    SetNamedDirectory(u"IDE Data", g_dataPath, 1);
    SetNamedDirectory(u"Library", g_libraryPath, 1);
    SetNamedDirectory(u"MyProjects", g_myProjectsPath, 1);
    SetNamedDirectory(u"Application", g_installPath, 1);
    SetNamedDirectory(u"Documents", g_docsPath, 1);
}
