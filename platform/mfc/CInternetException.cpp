#include "platform/mfc/CInternetException.h"

#include "platform/base/sysinfo.h"

IMPLEMENT_DYNAMIC(CInternetException, CException)

BOOL CInternetException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext) *pnHelpContext = 0;
    TCHAR text[512];
    const DWORD n = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, m_dwError, 0,
                                  text, 512, nullptr);
    if (n != 0) return vesk::CopyErrorText(std::u16string_view(text, n), lpszError, nMaxError);
    CString fallback;
    fallback.Format(u"Internet error %u.", m_dwError);
    return vesk::CopyErrorText(fallback.View(), lpszError, nMaxError);
}

void AFXAPI AfxThrowInternetException(DWORD_PTR dwContext, DWORD dwError)
{
    if (dwError == 0) dwError = GetLastError();
    auto* e = new CInternetException(dwError);
    e->m_dwContext = dwContext;
    throw e;
}
