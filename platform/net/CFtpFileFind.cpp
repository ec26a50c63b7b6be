/*
 * Lists a folder of an FTP server through a CFtpConnection, which must outlive the search.
 * FindFile fetches the first match ahead of time, and each FindNextFile makes the fetched match
 * current and fetches another. The folder worked out by FindFile is kept in m_strRoot, from which
 * GetFileURL builds its address.
 */
#include "platform/net/CFtpFileFind.h"

#include "platform/base/findfile.h"
#include "platform/base/handle.h"
#include "platform/net/CFtpConnection.h"

IMPLEMENT_DYNAMIC(CFtpFileFind, CFileFind)

CFtpFileFind::CFtpFileFind(CFtpConnection* pConnection, DWORD_PTR dwContext)
    : m_pConnection(pConnection), m_dwContext(dwContext)
{
}

CFtpFileFind::~CFtpFileFind() { Close(); }

void CFtpFileFind::Close()
{
    if (m_hFind) InternetCloseHandle(m_hFind);
    m_hFind = nullptr;
    // The base's search context only marks a search in progress here.
    CFileFind::Close();
}

BOOL CFtpFileFind::FindFile(LPCTSTR pstrName, DWORD dwFlags)
{
    Close();
    CString pattern = pstrName && *pstrName ? CString(pstrName) : CString(u"*");
    CString current;
    m_pConnection->GetCurrentDirectory(current);
    CString folder;
    const int slash = pattern.ReverseFind(u'/');
    if (slash < 0) folder = current;
    else if (slash == 0) folder = u"/";
    else if (pattern[0] == u'/') folder = pattern.Left(slash);
    else folder = current + (current.Right(1) == u"/" ? u"" : u"/") + pattern.Left(slash);
    // Drops a closing slash but keeps the root "/" whole.
    if (folder.GetLength() > 1 && folder.Right(1) == u"/") folder = folder.Left(folder.GetLength() - 1);
    m_strRoot = folder;
    m_pNextInfo = std::make_unique<WIN32_FIND_DATA>();
    m_hFind = FtpFindFirstFile(*m_pConnection, pattern, m_pNextInfo.get(), dwFlags, m_dwContext);
    if (!m_hFind) {
        m_pNextInfo.reset();
        return FALSE;
    }
    m_hContext = INVALID_HANDLE_VALUE;
    return TRUE;
}

BOOL CFtpFileFind::FindNextFile()
{
    if (!m_hFind) return FALSE;
    if (!m_pFoundInfo) m_pFoundInfo = std::make_unique<WIN32_FIND_DATA>();
    // The match read ahead becomes the current one, and its old buffer takes the next. The result
    // tells whether another match follows, so with a single match the first call gives FALSE
    // though its data is valid.
    std::swap(m_pFoundInfo, m_pNextInfo);
    return InternetFindNextFile(m_hFind, m_pNextInfo.get());
}

CString CFtpFileFind::GetFileURL() const
{
    CString url = u"ftp://" + m_pConnection->GetServerName();
    const INTERNET_PORT port = m_pConnection->GetPort();
    if (port != 0 && port != INTERNET_DEFAULT_FTP_PORT) {
        CString p;
        p.Format(u":%u", unsigned(port));
        url += p;
    }
    return url + (m_strRoot == u"/" ? CString() : m_strRoot) + u"/" + GetFileName();
}
