// One HTTP request and its answer: headers, sending (whole or in pieces),
// the status and the body. Failures throw CInternetException; Read gives 0
// at the end of the body, and GetLength what has arrived and is unread
// (waiting for the first piece), so a reader that wants the whole body
// reads until Read gives 0.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/net/wininet.h"

class CHttpConnection;

class CHttpFile : public CObject {
    DECLARE_DYNAMIC(CHttpFile)

    CHttpFile(HINTERNET hFile, LPCTSTR pstrVerb, LPCTSTR pstrObject, CHttpConnection* pConnection,
              DWORD_PTR dwContext = 1);
    ~CHttpFile() override;

    BOOL AddRequestHeaders(LPCTSTR pstrHeaders, DWORD dwFlags = HTTP_ADDREQ_FLAG_ADD_IF_NEW, int dwHeadersLen = -1);
    BOOL SendRequest(LPCTSTR pstrHeaders = nullptr, DWORD dwHeadersLen = 0, LPVOID lpOptional = nullptr,
                     DWORD dwOptionalLen = 0);
    BOOL SendRequestEx(DWORD dwTotalLen, DWORD dwFlags = HSR_INITIATE, DWORD_PTR dwContext = 1);
    void Write(const void* lpBuf, UINT nCount);
    BOOL EndRequest(DWORD dwFlags = 0, LPINTERNET_BUFFERS lpBuffIn = nullptr, DWORD_PTR dwContext = 1);
    void Flush() {}

    BOOL QueryInfoStatusCode(DWORD& dwStatusCode) const;
    BOOL QueryInfo(DWORD dwInfoLevel, CString& str, LPDWORD dwIndex = nullptr) const;

    UINT Read(void* lpBuf, UINT nCount);
    // The bytes that can be read now without waiting (0 at the end).
    ULONGLONG GetLength() const;
    virtual void Close();

    const CString& GetVerb() const { return m_strVerb; }
    const CString& GetObject() const { return m_strObject; }
    operator HINTERNET() const { return m_hFile; }

protected:
    HINTERNET m_hFile;
    CString m_strVerb;
    CString m_strObject;
    CHttpConnection* m_pConnection;
    DWORD_PTR m_dwContext;
};
