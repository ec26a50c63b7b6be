#include "platform/mfc/CInternetException.h"

IMPLEMENT_DYNAMIC(CInternetException, CException)

BOOL CInternetException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext) *pnHelpContext = 0;
    if (vesk::SystemErrorText(m_dwError, lpszError, nMaxError)) return TRUE;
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
