// The Internet exception: the WinINet error code (m_dwError) and the
// context value of the operation that failed.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/CException.h"

class CInternetException : public CException {
    DECLARE_DYNAMIC(CInternetException)

    explicit CInternetException(DWORD dwError) : m_dwError(dwError) {}

    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

    DWORD m_dwError;
    DWORD_PTR m_dwContext = 0;
    // For a request the server refused (12003): its reply, the message.
    CString m_strServerReply;
};

// dwError 0 takes GetLastError().
[[noreturn]] void AFXAPI AfxThrowInternetException(DWORD_PTR dwContext, DWORD dwError = 0);
