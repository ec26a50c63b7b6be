/*
 * Keeps a fixed number of path slots, newest first, where an empty string marks a free slot. Add
 * and Remove shift the slots so that names stay packed towards the front; ReadList and WriteList
 * carry them from and to the profile through the application object, and do nothing without one.
 * GetDisplayName works out the text to show and leaves the stored path as it is.
 */
#include "platform/mfc/CRecentFileList.h"

#include "platform/base/wstring.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CWinApp.h"

// A size below 1 becomes 1, so slot 0 exists, which Add and UpdateMenu rely on.
CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                                 int nMaxDispLen)
    : m_nSize(nSize > 0 ? nSize : 1), m_arrNames(static_cast<size_t>(nSize > 0 ? nSize : 1)),
      m_strSectionName(lpszSection), m_strEntryFormat(lpszEntryFormat), m_nStart(nStart),
      m_nMaxDisplayLength(nMaxDispLen)
{
}

void CRecentFileList::Add(LPCTSTR lpszPathName)
{
    if (!lpszPathName || !*lpszPathName) return;
    // Without a match the last slot is given up: adding d to a, b, c gives d, a, b, while adding c
    // gives c, a, b.
    int found = m_nSize - 1;
    for (int i = 0; i < m_nSize; ++i) {
        if (::lstrcmpi(m_arrNames[static_cast<size_t>(i)], lpszPathName) == 0) {
            found = i;
            break;
        }
    }
    for (int i = found; i > 0; --i) m_arrNames[static_cast<size_t>(i)] = m_arrNames[static_cast<size_t>(i - 1)];
    m_arrNames[0] = lpszPathName;
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nSize) return;
    for (int i = nIndex; i < m_nSize - 1; ++i) m_arrNames[static_cast<size_t>(i)] = m_arrNames[static_cast<size_t>(i + 1)];
    m_arrNames[static_cast<size_t>(m_nSize - 1)].Empty();
}

void CRecentFileList::ReadList()
{
    CWinApp* app = AfxGetApp();
    if (!app) return;
    for (int i = 0; i < m_nSize; ++i) {
        CString entry;
        // Entry numbers start at 1 while slots start at 0; an entry that is absent leaves its slot
        // empty.
        entry.Format(m_strEntryFormat, i + 1);
        m_arrNames[static_cast<size_t>(i)] = app->GetProfileString(m_strSectionName, entry, u"");
    }
}

void CRecentFileList::WriteList()
{
    CWinApp* app = AfxGetApp();
    if (!app) return;
    // The section is written afresh so that removed names do not linger.
    app->WriteProfileString(m_strSectionName, nullptr, nullptr);
    for (int i = 0; i < m_nSize; ++i) {
        if (m_arrNames[static_cast<size_t>(i)].IsEmpty()) continue;
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        app->WriteProfileString(m_strSectionName, entry, m_arrNames[static_cast<size_t>(i)]);
    }
}

BOOL CRecentFileList::GetDisplayName(CString& strName, int nIndex, LPCTSTR lpszCurDir, int nCurDir,
                                     BOOL bAtLeastName) const
{
    if (nIndex < 0 || nIndex >= m_nSize || m_arrNames[static_cast<size_t>(nIndex)].IsEmpty()) return FALSE;
    std::u16string path(static_cast<LPCTSTR>(m_arrNames[static_cast<size_t>(nIndex)]));
    // The folder is dropped only for a file directly in it: with C:\docs (7 characters),
    // C:\docs\a.txt shows as a.txt, but C:\docs\old\a.txt keeps its path.
    if (lpszCurDir && nCurDir > 0 && path.size() > static_cast<size_t>(nCurDir) &&
        ::lstrcmpi(path.substr(0, static_cast<size_t>(nCurDir)).c_str(), lpszCurDir) == 0) {
        std::u16string rest = path.substr(static_cast<size_t>(nCurDir));
        if (!rest.empty() && (rest[0] == u'/' || rest[0] == u'\\')) rest.erase(0, 1);
        if (rest.find_first_of(u"/\\") == std::u16string::npos) path = rest;
    }
    if (m_nMaxDisplayLength > 0 && path.size() > static_cast<size_t>(m_nMaxDisplayLength)) {
        const size_t slash = path.find_last_of(u"/\\");
        std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
        if (bAtLeastName || name.size() <= static_cast<size_t>(m_nMaxDisplayLength)) {
            // The 4 is the length of the dots and backslash: with a limit of 20 and a name of 10
            // characters, 6 characters of the path stay and the result is exactly 20. With no room
            // for any, the name stands alone.
            const size_t keep = static_cast<size_t>(m_nMaxDisplayLength) > name.size() + 4
                                    ? static_cast<size_t>(m_nMaxDisplayLength) - name.size() - 4
                                    : 0;
            path = path.substr(0, keep) + u"...\\" + name;
            if (keep == 0) path = name;
        }
    }
    strName = path.c_str();
    return TRUE;
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_arrNames[0].IsEmpty()); }
