/*
 * Keeps named integers and strings in a map file, reading them from an INI file instead as long as
 * a legacy path is set. Open decides between the two, and only Close ends the INI reading. The
 * write methods change the map alone, so while the legacy path is set a read does not return what
 * was just written. With no map open, writes do nothing and reads give the default or an empty
 * string.
 */
#include "mainframe/BarStateStore.h"

#include "app/shared/CXMapFile.h"
#include "app/shared/ScriptParams.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/profile.h"
#include "platform/com/oleauto.h"

#include <algorithm>
#include <vector>

namespace {
BarStateStore* g_currentStore = nullptr;
constexpr DWORD kMaxIniString = 4096;
} // namespace

BarStateStore::~BarStateStore()
{
    // Releases the map without saving it, so Close must come first if the changes are to be kept.
    if (g_currentStore == this) g_currentStore = nullptr;
    if (m_map) m_map->Release();
}

BarStateStore* BarStateStore::Current() { return g_currentStore; }

void BarStateStore::SetCurrent(BarStateStore* store) { g_currentStore = store; }

bool BarStateStore::Open(LPCTSTR name)
{
    // An open store keeps its map: a second call succeeds whatever name it is given.
    if (m_map) return true;
    m_map = OpenMapFile(name, false);
    if (!m_map) {
        // An install that kept its layout in the older INI form: it is read
        // from there until the map file has been written.
        m_map = OpenMapFile(name, true);
        if (m_map) {
            CString path = m_map->GetFileName();
            // Accepts either separator. For "C:\data\x.map" the last one is at 7, so Left(8) keeps
            // "C:\data\"; with none, -1 + 1 leaves no folder.
            const int slash = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
            m_legacyIni = path.Left(slash + 1) + u"Vesk Pro ToolBarStates.ini";
            // Nothing to carry over: the map file is the only form from now on.
            if (::GetFileAttributes(m_legacyIni) == INVALID_FILE_ATTRIBUTES) m_legacyIni.Empty();
        }
    }
    return m_map != nullptr;
}

CString BarStateStore::Key(LPCTSTR section, LPCTSTR entry)
{
    CString key = u"[";
    key += section ? section : u"";
    key += u"]";
    key += entry ? entry : u"";
    return key;
}

int BarStateStore::ReadInt(LPCTSTR section, LPCTSTR entry, int defaultValue)
{
    if (!m_legacyIni.IsEmpty())
        return static_cast<int>(::GetPrivateProfileInt(section, entry, defaultValue, m_legacyIni));
    if (!m_map) return defaultValue;
    VARIANT value;
    ::VariantInit(&value);
    int result = defaultValue;
    if (m_map->GetValue(Key(section, entry), value)) result = static_cast<int>(VariantToInt(value, defaultValue));
    ::VariantClear(&value);
    return result;
}

CString BarStateStore::ReadString(LPCTSTR section, LPCTSTR entry)
{
    if (!m_legacyIni.IsEmpty()) {
        std::vector<char16_t> buffer(kMaxIniString, 0);
        ::GetPrivateProfileString(section, entry, u"", buffer.data(), kMaxIniString, m_legacyIni);
        return CString(buffer.data());
    }
    if (!m_map) return CString();
    VARIANT value;
    ::VariantInit(&value);
    CString result;
    // A value of another type, such as an integer under the same key, reads as an empty string.
    // The text is copied before VariantClear frees it.
    if (m_map->GetValue(Key(section, entry), value) && V_VT(&value) == VT_BSTR && V_BSTR(&value))
        result = V_BSTR(&value);
    ::VariantClear(&value);
    return result;
}

void BarStateStore::WriteInt(LPCTSTR section, LPCTSTR entry, int value)
{
    if (!m_map) return;
    VARIANT v;
    ::VariantInit(&v);
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    m_map->SetVariant(Key(section, entry), v);
}

void BarStateStore::WriteString(LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    if (!m_map) return;
    VARIANT v;
    ::VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = ::SysAllocString(value ? value : u"");
    m_map->SetVariant(Key(section, entry), v);
    ::VariantClear(&v);
}

void BarStateStore::RemoveAll()
{
    if (m_map) m_map->RemoveAll();
}

void BarStateStore::Save()
{
    if (m_map) m_map->Save();
}

void BarStateStore::Close()
{
    if (!m_map) return;
    // The map is written before the INI file is deleted, so the layout is on its way to the new
    // form before the old one goes.
    Save();
    // The layout now lives in the map file: the older form is not read again.
    if (!m_legacyIni.IsEmpty()) {
        ::DeleteFile(m_legacyIni);
        m_legacyIni.Empty();
    }
    m_map->Release();
    m_map = nullptr;
}
