// The program's automation module: its application id and the automation
// classes it serves, their registration (the "Regserver" / "Unregserver"
// switches write and remove them in the registry stand-in), the class
// objects registered with the class table for the life of the process, the
// script engines, and the profile helpers that bars and dialogs use.
//
// Here the server is in-process only: other programs cannot create its
// classes, and the registry entries only describe them.
#pragma once

#include "platform/base/CString.h"
#include "platform/com/objbase.h"

#include <vector>

// The application id of the program.
inline constexpr LPCTSTR kEditorsAppId = u"{6DE33CC2-3691-49AD-A2E8-125C983B6386}";
// The program's automation type library, which describes its classes.
inline constexpr LPCTSTR kEditorsTypeLib = u"{C44EB181-1128-11D0-A774-444553540000}";

// One class of the object map.
struct AutomationObjectEntry {
    CLSID clsid;
    CString progId;      // may be empty; a name ending in "." and a version
                         // number also has its version-independent name
    CString description; // the class key's default value
    ComCreateFunction create;
};

// The one automation module of the program (a global object).
class CEditorsModule {
public:
    // Adds a class to the object map (the subsystems that own classes do so
    // before start-up registers the class objects).
    void AddObject(AutomationObjectEntry entry);
    const std::vector<AutomationObjectEntry>& Objects() const { return objects_; }

    // HKEY_CLASSES_ROOT\AppID\{id} (default "Editors") and
    // HKEY_CLASSES_ROOT\AppID\Editors.EXE (value "AppID"); removal leaves the
    // key AppID itself in place.
    HRESULT UpdateRegistryAppId(BOOL doRegister);
    // The application id, then every class of the object map: the CLSID key
    // (description, AppID, LocalServer32, Programmable, TypeLib, ProgID and
    // VersionIndependentProgID) and the ProgID keys (description and CLSID;
    // the version-independent one also CurVer).
    HRESULT RegisterServer();
    HRESULT UnregisterServer();

    // Every class of the object map into the class table (after taking out
    // those this module put there before), stopping at the first failure
    // (whose error ends start-up).
    HRESULT RegisterClassObjects();
    // Revokes them at exit, stopping at the first failure.
    HRESULT RevokeClassObjects();

private:
    std::vector<AutomationObjectEntry> objects_;
    std::vector<DWORD> cookies_;
};

extern CEditorsModule g_editorsModule;

// The major version of the JScript engine, -1 when it is not available.
extern int g_jscriptVersion;
// The JScript engine was there at start-up.
extern int g_bJScriptLoaded;

// Makes the script engines known; sets g_jscriptVersion and g_bJScriptLoaded.
void RegisterScriptEngines();
// The major file version of a library; -1 when it has no version information.
int GetFileMajorVersion(LPCTSTR path);

// Makes the profile functions use another INI file until the returned
// previous name is set back.
CString SetProfileFileName(LPCTSTR path);
// A block of bytes from the profile: from the registry when the application
// has a registry key, else from the INI file, two letters per byte ('A' + the
// low four bits, then 'A' + the high four bits). A missing, empty or
// odd-length entry gives false. The data is new[]'d; the caller delete[]s it.
bool ReadProfileBinary(LPCTSTR section, LPCTSTR entry, LPBYTE* data, UINT* size);
