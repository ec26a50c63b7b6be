// Finding files on an FTP server: FindFile lists the pattern's folder
// ("*" in the current folder when no pattern is given) and FindNextFile
// walks the matches as CFileFind does. GetFileURL is
// "ftp://host[:port]/folder/name", the port only when it is not 21.
#pragma once

#include "platform/mfc/CFileFind.h"
#include "platform/net/wininet.h"

class CFtpConnection;

class CFtpFileFind : public CFileFind {
    DECLARE_DYNAMIC(CFtpFileFind)

    explicit CFtpFileFind(CFtpConnection* pConnection, DWORD_PTR dwContext = 1);
    ~CFtpFileFind() override;

    BOOL FindFile(LPCTSTR pstrName = nullptr, DWORD dwFlags = INTERNET_FLAG_RELOAD) override;
    BOOL FindNextFile() override;
    CString GetFileURL() const override;
    void Close();

private:
    CFtpConnection* m_pConnection;
    DWORD_PTR m_dwContext;
    HINTERNET m_hFind = nullptr;
};
