// The two exclusion sets (commands and popups that are not recently used),
// their archive forms and their values in the profile.
//
// A stored value is checked against its own size before anything of it is
// used: a count the bytes cannot hold, a path without its terminator or a
// value cut short is refused whole, and the sets stay as they were.
#include "framework/menus/COXBitmapMenuOrganizer.h"

#include "app/shell/CEditorsModule.h"
#include "framework/menus/COXBitmapMenu.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CMemFile.h"
#include "platform/mfc/CWinApp.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A menu deeper than this is no menu anyone built; a path longer than it
// is damage.
constexpr std::size_t kMaxPathDepth = 32;
constexpr std::int32_t kPathEnd = -1;

std::int32_t ReadLE32(const BYTE* p)
{
    std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                      (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return static_cast<std::int32_t>(v);
}

// The positions from hRoot down to hTarget, outermost first.
bool FindPath(HMENU hRoot, HMENU hTarget, std::vector<int>& path, std::size_t depth = 0)
{
    if (!hRoot || depth > kMaxPathDepth) return false;
    const int count = ::GetMenuItemCount(hRoot);
    for (int i = 0; i < count; i++) {
        HMENU hSub = ::GetSubMenu(hRoot, i);
        if (!hSub) continue;
        if (hSub == hTarget || FindPath(hSub, hTarget, path, depth + 1)) {
            path.insert(path.begin(), i);
            return true;
        }
    }
    return false;
}

// The profile value as bytes; empty when there is none.
struct ProfileBytes {
    BYTE* pData = nullptr;
    UINT nSize = 0;
    ~ProfileBytes() { delete[] pData; }
};

// Stores the archive image that `write` makes under the section.
template <class Write>
BOOL WriteArchiveValue(LPCTSTR lpszSection, Write write)
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp) return FALSE;
    CMemFile file(1024);
    {
        CArchive ar(&file, CArchive::store, 4096);
        write(ar);
        ar.Close();
    }
    const UINT nSize = static_cast<UINT>(file.GetLength());
    BYTE* pData = file.Detach();
    BOOL bOk = pApp->WriteProfileBinary(lpszSection, OX_RU_CONTENTS, pData, nSize);
    std::free(pData);
    bOk = pApp->WriteProfileInt(lpszSection, OX_RU_DATA_SIZE, static_cast<int>(nSize)) && bOk;
    return bOk;
}

// Reads "RUContents" when "RUItemsDataSize" is there. Absent: TRUE with no
// bytes; present but unreadable: FALSE.
BOOL ReadArchiveValue(LPCTSTR lpszSection, ProfileBytes& bytes, BOOL& bPresent)
{
    bPresent = FALSE;
    CWinApp* pApp = AfxGetApp();
    if (!pApp) return FALSE;
    if (static_cast<int>(pApp->GetProfileInt(lpszSection, OX_RU_DATA_SIZE, -1)) == -1) return TRUE;
    bPresent = TRUE;
    if (!pApp->m_pszRegistryKey) {
        // Only the framework's own letters: 'A' plus a nibble, two a byte.
        const CString text = pApp->GetProfileString(lpszSection, OX_RU_CONTENTS, nullptr);
        for (int i = 0; i < text.GetLength(); i++)
            if (text[i] < u'A' || text[i] > u'P') return FALSE;
    }
    return ReadProfileBinary(lpszSection, OX_RU_CONTENTS, &bytes.pData, &bytes.nSize) ? TRUE : FALSE;
}

// Whether a stored command list is whole: a count and that many ids.
BOOL CommandsFit(const BYTE* pData, UINT nSize)
{
    if (!pData || nSize < 4) return FALSE;
    const auto count = static_cast<std::uint32_t>(ReadLE32(pData));
    return static_cast<std::uint64_t>(count) * 4 <= nSize - 4;
}

// Whether a stored popup list is whole: a count and that many paths, each
// ended by -1 and no deeper than a menu can be.
BOOL PopupsFit(const BYTE* pData, UINT nSize)
{
    if (!pData || nSize < 4) return FALSE;
    const auto count = static_cast<std::uint32_t>(ReadLE32(pData));
    std::size_t pos = 4;
    for (std::uint32_t n = 0; n < count; n++) {
        std::size_t depth = 0;
        for (;;) {
            if (pos + 4 > nSize) return FALSE;
            const std::int32_t v = ReadLE32(pData + pos);
            pos += 4;
            if (v == kPathEnd) break;
            if (v < 0 || ++depth > kMaxPathDepth) return FALSE;
        }
    }
    return TRUE;
}

} // namespace

BOOL COXBitmapMenuOrganizer::ExcludeCommand(int nCmdID)
{
    int nValue = 0;
    if (nCmdID == 0 || m_mapExcludedCommands.Lookup(nCmdID, nValue)) return FALSE;
    m_mapExcludedCommands.SetAt(nCmdID, 0);
    return TRUE;
}

BOOL COXBitmapMenuOrganizer::ExcludePopup(HMENU hPopupMenu)
{
    int nValue = 0;
    if (!hPopupMenu || m_mapExcludedPopups.Lookup(hPopupMenu, nValue)) return FALSE;
    m_mapExcludedPopups.SetAt(hPopupMenu, 0);
    return TRUE;
}

BOOL COXBitmapMenuOrganizer::IncludeCommand(int nCmdID) { return m_mapExcludedCommands.RemoveKey(nCmdID); }

BOOL COXBitmapMenuOrganizer::IncludePopup(HMENU hPopupMenu) { return m_mapExcludedPopups.RemoveKey(hPopupMenu); }

BOOL COXBitmapMenuOrganizer::IsRecentlyUsed(int nCmdID) const
{
    int nValue = 0;
    return !m_mapExcludedCommands.Lookup(nCmdID, nValue);
}

BOOL COXBitmapMenuOrganizer::IsPopupRecentlyUsed(HMENU hPopupMenu) const
{
    int nValue = 0;
    return !m_mapExcludedPopups.Lookup(hPopupMenu, nValue);
}

BOOL COXBitmapMenuOrganizer::IsItemRecentlyUsed(COXBitmapMenu* pMenu, int nIndex) const
{
    if (!pMenu || !::IsMenu(pMenu->m_hMenu)) return TRUE;
    if (HMENU hSub = ::GetSubMenu(pMenu->m_hMenu, nIndex)) return IsPopupRecentlyUsed(hSub);
    return IsRecentlyUsed(static_cast<int>(::GetMenuItemID(pMenu->m_hMenu, nIndex)));
}

BOOL COXBitmapMenuOrganizer::ExcludeItem(int nIndex, COXBitmapMenu* pMenu)
{
    if (!pMenu || !::IsMenu(pMenu->m_hMenu) || nIndex < 0 || nIndex >= ::GetMenuItemCount(pMenu->m_hMenu))
        return FALSE;
    if (HMENU hSub = ::GetSubMenu(pMenu->m_hMenu, nIndex)) return ExcludePopup(hSub);
    return ExcludeCommand(static_cast<int>(::GetMenuItemID(pMenu->m_hMenu, nIndex)));
}

BOOL COXBitmapMenuOrganizer::IncludeItem(int nIndex, COXBitmapMenu* pMenu)
{
    if (!pMenu || !::IsMenu(pMenu->m_hMenu) || nIndex < 0 || nIndex >= ::GetMenuItemCount(pMenu->m_hMenu))
        return FALSE;
    if (HMENU hSub = ::GetSubMenu(pMenu->m_hMenu, nIndex)) return IncludePopup(hSub);
    return IncludeCommand(static_cast<int>(::GetMenuItemID(pMenu->m_hMenu, nIndex)));
}

void COXBitmapMenuOrganizer::SaveExcludedCommands(CArchive& ar)
{
    ar << static_cast<DWORD>(m_mapExcludedCommands.GetCount());
    POSITION pos = m_mapExcludedCommands.GetStartPosition();
    while (pos) {
        int nID = 0;
        int nValue = 0;
        m_mapExcludedCommands.GetNextAssoc(pos, nID, nValue);
        ar << static_cast<LONG>(nID);
    }
}

void COXBitmapMenuOrganizer::LoadExcludedCommands(CArchive& ar)
{
    // Everything is read first: an archive that ends early throws before
    // the set changes.
    DWORD count = 0;
    ar >> count;
    std::vector<int> ids;
    ids.reserve(count < 1024 ? count : 1024);
    for (DWORD i = 0; i < count; i++) {
        LONG nID = 0;
        ar >> nID;
        ids.push_back(static_cast<int>(nID));
    }
    m_mapExcludedCommands.RemoveAll();
    for (int nID : ids) ExcludeCommand(nID);
}

void COXBitmapMenuOrganizer::SaveExcludedPopups(HMENU hRootMenu, CArchive& ar)
{
    ar << static_cast<DWORD>(m_mapExcludedPopups.GetCount());
    POSITION pos = m_mapExcludedPopups.GetStartPosition();
    while (pos) {
        HMENU hPopup = nullptr;
        int nValue = 0;
        m_mapExcludedPopups.GetNextAssoc(pos, hPopup, nValue);
        std::vector<int> path;
        if (::IsMenu(hPopup) && FindPath(hRootMenu, hPopup, path)) {
            for (int nPos : path) ar << static_cast<LONG>(nPos);
        }
        ar << static_cast<LONG>(kPathEnd);
    }
}

void COXBitmapMenuOrganizer::LoadExcludedPopups(HMENU hRootMenu, CArchive& ar)
{
    DWORD count = 0;
    ar >> count;
    std::vector<std::vector<int>> paths;
    for (DWORD i = 0; i < count; i++) {
        std::vector<int> path;
        for (;;) {
            LONG nPos = 0;
            ar >> nPos;
            if (nPos == kPathEnd) break;
            if (nPos < 0 || path.size() >= kMaxPathDepth) AfxThrowArchiveException(CArchiveException::badIndex);
            path.push_back(static_cast<int>(nPos));
        }
        paths.push_back(std::move(path));
    }
    m_mapExcludedPopups.RemoveAll();
    for (const std::vector<int>& path : paths) {
        if (path.empty()) continue;
        HMENU hMenu = hRootMenu;
        for (int nPos : path) {
            hMenu = hMenu ? ::GetSubMenu(hMenu, nPos) : nullptr;
            if (!hMenu) break;
        }
        if (hMenu) ExcludePopup(hMenu);
    }
}

BOOL COXBitmapMenuOrganizer::SaveRecentlyUsed()
{
    return WriteArchiveValue(OX_RECENTLY_USED_SECTION, [this](CArchive& ar) { SaveExcludedCommands(ar); });
}

BOOL COXBitmapMenuOrganizer::LoadRecentlyUsed()
{
    ProfileBytes bytes;
    BOOL bPresent = FALSE;
    if (!ReadArchiveValue(OX_RECENTLY_USED_SECTION, bytes, bPresent)) return FALSE;
    if (!bPresent) return TRUE;
    if (!CommandsFit(bytes.pData, bytes.nSize)) return FALSE;
    try {
        CMemFile file(bytes.pData, bytes.nSize);
        CArchive ar(&file, CArchive::load, 4096);
        LoadExcludedCommands(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

BOOL COXBitmapMenuOrganizer::SaveRecentlyUsedSubmenus(HMENU hRootMenu, LPCTSTR lpszSection)
{
    const LPCTSTR section = (lpszSection && *lpszSection) ? lpszSection : OX_RECENTLY_USED_SUBMENUS_SECTION;
    return WriteArchiveValue(section, [this, hRootMenu](CArchive& ar) { SaveExcludedPopups(hRootMenu, ar); });
}

BOOL COXBitmapMenuOrganizer::LoadRecentlyUsedSubmenus(HMENU hRootMenu, LPCTSTR lpszSection)
{
    const LPCTSTR section = (lpszSection && *lpszSection) ? lpszSection : OX_RECENTLY_USED_SUBMENUS_SECTION;
    ProfileBytes bytes;
    BOOL bPresent = FALSE;
    if (!ReadArchiveValue(section, bytes, bPresent)) return FALSE;
    if (!bPresent) return TRUE;
    if (!PopupsFit(bytes.pData, bytes.nSize)) return FALSE;
    try {
        CMemFile file(bytes.pData, bytes.nSize);
        CArchive ar(&file, CArchive::load, 4096);
        LoadExcludedPopups(hRootMenu, ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}
