/*
 * Registers the program's automation classes and helps with script engines and the profile.
 * Classes are first collected through AddObject. RegisterServer and UnregisterServer write or
 * remove their registry keys, while RegisterClassObjects puts the same list into the class table
 * and keeps a cookie per class for RevokeClassObjects. A class added later is not served until
 * RegisterClassObjects runs again. The free functions at the end work on the application object or
 * on globals, not on the module.
 */
#include "app/shell/CEditorsModule.h"

#include "platform/base/module.h"
#include "platform/base/fileops.h"
#include "platform/base/registry.h"
#include "platform/base/wstring.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CWinApp.h"
#include "platform/script/ScriptEngines.h"

#include <cstdlib>
#include <cwchar>
#include <memory>

CEditorsModule g_editorsModule;
int g_jscriptVersion = -1;
int g_bJScriptLoaded = 0;

namespace {

// The JScript the layer provides reports this version to its scripts.
constexpr int kJScriptMajorVersion = 5;

// The text form with braces takes 38 characters and a terminator, so it fits the buffer.
CString GuidText(REFCLSID clsid)
{
    OLECHAR text[64] = {};
    StringFromGUID2(clsid, text, 64);
    return text;
}

// Wraps a registry error so that callers can test it with FAILED: status 5 becomes 0x80070005.
HRESULT FromStatus(LSTATUS status)
{
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(status));
}

// Creates the key (a path under HKEY_CLASSES_ROOT) and sets one string value
// (null name: the default value).
HRESULT SetClassesValue(const CString& keyPath, LPCTSTR name, const CString& value)
{
    HKEY key = nullptr;
    // Missing parent keys are created along the way, so callers can name a nested path without
    // making its upper keys first.
    LSTATUS s = ::RegCreateKeyEx(HKEY_CLASSES_ROOT, keyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (s != ERROR_SUCCESS) return FromStatus(s);
    // The size is in bytes and includes the terminator: "Editors" has 7 characters, which gives (7
    // + 1) * 2 = 16.
    s = ::RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()),
                        static_cast<DWORD>((value.GetLength() + 1) * sizeof(TCHAR)));
    ::RegCloseKey(key);
    return FromStatus(s);
}

// A key that does not exist counts as removed, so unregistering succeeds even when nothing was
// registered.
HRESULT DeleteClassesTree(const CString& keyPath)
{
    const LSTATUS s = ::RegDeleteTree(HKEY_CLASSES_ROOT, keyPath);
    if (s == ERROR_SUCCESS || s == ERROR_FILE_NOT_FOUND) {
        ::RegDeleteKey(HKEY_CLASSES_ROOT, keyPath);
        return S_OK;
    }
    return FromStatus(s);
}

CString ServerPath()
{
    // A null module means the running executable.
    WCHAR path[MAX_PATH] = {};
    ::GetModuleFileName(nullptr, path, MAX_PATH);
    return path;
}

// "Name.Class.1" without its version ("Name.Class"); empty for a name
// without one.
CString VersionIndependent(const CString& progId)
{
    const int dot = progId.ReverseFind(u'.');
    // Refuses a name with no dot, with its only dot in front, or with nothing after the last dot.
    // The loop then refuses a last part that is not all digits, so "Name.Class" gives an empty
    // result.
    if (dot <= 0 || dot == progId.GetLength() - 1) return CString();
    for (int i = dot + 1; i < progId.GetLength(); ++i)
        if (progId[i] < u'0' || progId[i] > u'9') return CString();
    return progId.Left(dot);
}

// Serves the versioned and the version-independent name alike; the CLSID subkey is what leads from
// the name to the class.
HRESULT SetProgIdKey(const CString& progId, const AutomationObjectEntry& o)
{
    HRESULT hr = SetClassesValue(progId, nullptr, o.description);
    if (SUCCEEDED(hr)) hr = SetClassesValue(progId + u"\\CLSID", nullptr, GuidText(o.clsid));
    return hr;
}

} // namespace

void CEditorsModule::AddObject(AutomationObjectEntry entry) { objects_.push_back(std::move(entry)); }

HRESULT CEditorsModule::UpdateRegistryAppId(BOOL doRegister)
{
    const CString idKey = CString(u"AppID\\") + kEditorsAppId;
    const CString exeKey = u"AppID\\Editors.EXE";
    if (!doRegister) {
        HRESULT hr = DeleteClassesTree(idKey);
        // The second key is removed even if the first removal failed; the first error is the one
        // returned.
        const HRESULT hr2 = DeleteClassesTree(exeKey);
        return FAILED(hr) ? hr : hr2;
    }
    HRESULT hr = SetClassesValue(idKey, nullptr, u"Editors");
    if (SUCCEEDED(hr)) hr = SetClassesValue(exeKey, u"AppID", kEditorsAppId);
    return hr;
}

// Stops at the first failure and returns it. Keys written up to then stay in place;
// UnregisterServer removes them.
HRESULT CEditorsModule::RegisterServer()
{
    HRESULT hr = UpdateRegistryAppId(TRUE);
    const CString server = ServerPath();
    for (const auto& o : objects_) {
        if (FAILED(hr)) break;
        const CString clsidKey = u"CLSID\\" + GuidText(o.clsid);
        hr = SetClassesValue(clsidKey, nullptr, o.description);
        if (SUCCEEDED(hr)) hr = SetClassesValue(clsidKey, u"AppID", kEditorsAppId);
        // The quotes keep a path with spaces in one piece when the value is read as a command
        // line.
        if (SUCCEEDED(hr)) hr = SetClassesValue(clsidKey + u"\\LocalServer32", nullptr, u"\"" + server + u"\"");
        if (SUCCEEDED(hr)) hr = SetClassesValue(clsidKey + u"\\Programmable", nullptr, u"");
        if (SUCCEEDED(hr)) hr = SetClassesValue(clsidKey + u"\\TypeLib", nullptr, kEditorsTypeLib);
        if (SUCCEEDED(hr) && !o.progId.IsEmpty()) {
            hr = SetClassesValue(clsidKey + u"\\ProgID", nullptr, o.progId);
            if (SUCCEEDED(hr)) hr = SetProgIdKey(o.progId, o);
            const CString independent = VersionIndependent(o.progId);
            // For "Name.Class.1" this also writes the keys of "Name.Class", whose CurVer leads
            // back to the versioned name.
            if (SUCCEEDED(hr) && !independent.IsEmpty()) {
                hr = SetClassesValue(clsidKey + u"\\VersionIndependentProgID", nullptr, independent);
                if (SUCCEEDED(hr)) hr = SetProgIdKey(independent, o);
                if (SUCCEEDED(hr)) hr = SetClassesValue(independent + u"\\CurVer", nullptr, o.progId);
            }
        }
    }
    return hr;
}

// Unlike RegisterServer, this carries on after a failure so that as much as possible is removed,
// and returns the first error it met.
HRESULT CEditorsModule::UnregisterServer()
{
    HRESULT hr = UpdateRegistryAppId(FALSE);
    for (const auto& o : objects_) {
        const HRESULT h = DeleteClassesTree(u"CLSID\\" + GuidText(o.clsid));
        if (SUCCEEDED(hr)) hr = h;
        for (const CString& name : {o.progId, VersionIndependent(o.progId)}) {
            // Names may be empty, and an empty path would stand for HKEY_CLASSES_ROOT itself, so
            // they must not reach DeleteClassesTree.
            if (name.IsEmpty()) continue;
            const HRESULT p = DeleteClassesTree(name);
            if (SUCCEEDED(hr)) hr = p;
        }
    }
    return hr;
}

HRESULT CEditorsModule::RegisterClassObjects()
{
    // The class table serves every registered class to any number of
    // clients, as a multiple-use class object does. A second start-up in
    // the same process replaces the registrations of the first.
    if (const HRESULT hr = RevokeClassObjects(); FAILED(hr)) return hr;
    for (const auto& o : objects_) {
        DWORD cookie = 0;
        const HRESULT hr = ComRegisterClass(o.clsid, o.progId.IsEmpty() ? nullptr : o.progId.GetString(), o.create,
                                            &cookie);
        // Classes registered before the failure stay in the table, and their cookies are kept, so
        // RevokeClassObjects can still take them out.
        if (FAILED(hr)) return hr;
        cookies_.push_back(cookie);
    }
    return S_OK;
}

HRESULT CEditorsModule::RevokeClassObjects()
{
    while (!cookies_.empty()) {
        const HRESULT hr = ComRevokeClass(cookies_.front());
        if (FAILED(hr)) return hr;
        // A cookie is dropped only after its class is revoked, so a call after a failure resumes
        // at the one that failed.
        cookies_.erase(cookies_.begin());
    }
    return S_OK;
}

void RegisterScriptEngines()
{
    IActiveScript* engine = nullptr;
    if (SUCCEEDED(CreateScriptEngine(u"JScript", &engine)) && engine) {
        // The engine was created only to see whether it can be; it is released at once.
        engine->Release();
        g_jscriptVersion = kJScriptMajorVersion;
        g_bJScriptLoaded = 1;
    } else {
        g_jscriptVersion = -1;
        g_bJScriptLoaded = 0;
    }
}

int GetFileMajorVersion(LPCTSTR)
{
    // Libraries here carry no version resource.
    return -1;
}

CString SetProfileFileName(LPCTSTR path)
{
    CWinApp* app = AfxGetApp();
    if (!app) return CString();
    // The old name must be copied before it is freed. Since free and _wcsdup handle it,
    // m_pszProfileName always has to hold memory from the C heap or null.
    CString previous = app->m_pszProfileName ? app->m_pszProfileName : u"";
    free(const_cast<LPTSTR>(app->m_pszProfileName));
    app->m_pszProfileName = path ? _wcsdup(path) : nullptr;
    return previous;
}

bool ReadProfileBinary(LPCTSTR section, LPCTSTR entry, LPBYTE* data, UINT* size)
{
    // Without both outputs nothing is touched; otherwise they are cleared first, so every later
    // failure leaves null and 0.
    if (!data || !size) return false;
    *data = nullptr;
    *size = 0;
    CWinApp* app = AfxGetApp();
    if (!app) return false;
    if (app->m_pszRegistryKey) return app->GetProfileBinary(section, entry, data, size) != FALSE;
    const CString text = app->GetProfileString(section, entry, nullptr);
    const int length = text.GetLength();
    if (length == 0 || length % 2) return false;
    const UINT count = static_cast<UINT>(length / 2);
    // Only 'A' to 'P' can stand for a nibble: text that a hand or another
    // program left there is refused whole rather than read as wrapped bytes
    // that a loader might take for a valid saved state.
    std::unique_ptr<BYTE[]> bytes(new BYTE[count]);
    for (UINT i = 0; i < count; ++i) {
        const int low = text[static_cast<int>(2 * i)] - u'A';
        const int high = text[static_cast<int>(2 * i + 1)] - u'A';
        if (low < 0 || low > 15 || high < 0 || high > 15) return false;
        // The low half comes first in the text: "CB" gives low 2 and high 1, so the byte is 1 * 16
        // + 2 = 18.
        bytes[i] = static_cast<BYTE>(high * 16 + low);
    }
    *data = bytes.release();
    *size = count;
    return true;
}
