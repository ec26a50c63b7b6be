/*
 * Sends one HTTP request and reads its answer over a handle that the object owns. A request goes
 * out either whole through SendRequest, or in pieces through SendRequestEx, then Write, then
 * EndRequest. Only after that do the status, the headers and the body have something to give.
 */
#include "platform/net/CHttpFile.h"

#include "platform/mfc/CInternetException.h"

#include <vector>

IMPLEMENT_DYNAMIC(CHttpFile, CObject)

CHttpFile::CHttpFile(HINTERNET hFile, LPCTSTR pstrVerb, LPCTSTR pstrObject, CHttpConnection* pConnection,
                     DWORD_PTR dwContext)
    : m_hFile(hFile), m_strVerb(pstrVerb ? pstrVerb : u""), m_strObject(pstrObject ? pstrObject : u""),
      m_pConnection(pConnection), m_dwContext(dwContext) {}

CHttpFile::~CHttpFile() { Close(); }

void CHttpFile::Close() {
    if (m_hFile) InternetCloseHandle(m_hFile);
    m_hFile = nullptr;
}

BOOL CHttpFile::AddRequestHeaders(LPCTSTR pstrHeaders, DWORD dwFlags, int dwHeadersLen) {
    // The default length of -1 becomes the largest DWORD, which tells the call to count up to the
    // terminating zero.
    return HttpAddRequestHeaders(m_hFile, pstrHeaders, DWORD(dwHeadersLen), dwFlags);
}

BOOL CHttpFile::SendRequest(LPCTSTR pstrHeaders, DWORD dwHeadersLen, LPVOID lpOptional, DWORD dwOptionalLen) {
    // Headers given without a length are taken as zero-terminated text; without this the call
    // would be told they are 0 characters long.
    if (pstrHeaders && dwHeadersLen == 0) dwHeadersLen = DWORD(-1);
    if (!HttpSendRequest(m_hFile, pstrHeaders, dwHeadersLen, lpOptional, dwOptionalLen))
        AfxThrowInternetException(m_dwContext);
    return TRUE;
}

// The total is announced before any of the body, so the Write calls that follow must add up to
// dwTotalLen.
BOOL CHttpFile::SendRequestEx(DWORD dwTotalLen, DWORD dwFlags, DWORD_PTR dwContext) {
    INTERNET_BUFFERS in;
    in.dwBufferTotal = dwTotalLen;
    if (!HttpSendRequestEx(m_hFile, &in, nullptr, dwFlags, dwContext)) AfxThrowInternetException(m_dwContext);
    return TRUE;
}

void CHttpFile::Write(const void* lpBuf, UINT nCount) {
    DWORD written = 0;
    if (!InternetWriteFile(m_hFile, lpBuf, nCount, &written)) AfxThrowInternetException(m_dwContext);
}

BOOL CHttpFile::EndRequest(DWORD dwFlags, LPINTERNET_BUFFERS lpBuffIn, DWORD_PTR dwContext) {
    if (!HttpEndRequest(m_hFile, lpBuffIn, dwFlags, dwContext)) AfxThrowInternetException(m_dwContext);
    return TRUE;
}

BOOL CHttpFile::QueryInfoStatusCode(DWORD& dwStatusCode) const {
    DWORD length = sizeof dwStatusCode;
    // The number flag has the status stored as a DWORD instead of text.
    return HttpQueryInfo(m_hFile, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &dwStatusCode, &length, nullptr);
}

BOOL CHttpFile::QueryInfo(DWORD dwInfoLevel, CString& str, LPDWORD dwIndex) const {
    DWORD length = 0;
    // The call without a buffer is expected to fail for lack of room and so give the length. Any
    // other outcome, such as a header that is not there, ends with str unchanged.
    if (HttpQueryInfo(m_hFile, dwInfoLevel, nullptr, &length, dwIndex) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return FALSE;
    // The length counts bytes: 20 bytes make 10 characters, and one more keeps a terminating zero.
    std::vector<char16_t> buffer(length / sizeof(char16_t) + 1);
    if (!HttpQueryInfo(m_hFile, dwInfoLevel, buffer.data(), &length, dwIndex)) return FALSE;
    str = CString(buffer.data());
    return TRUE;
}

UINT CHttpFile::Read(void* lpBuf, UINT nCount) {
    DWORD read = 0;
    if (!InternetReadFile(m_hFile, lpBuf, nCount, &read)) AfxThrowInternetException(m_dwContext);
    // May be less than nCount before the end of the body, so callers must use this count.
    return read;
}

ULONGLONG CHttpFile::GetLength() const {
    DWORD available = 0;
    if (!InternetQueryDataAvailable(m_hFile, &available, 0, m_dwContext)) AfxThrowInternetException(m_dwContext);
    return available;
}
