#include "platform/mfc/COleException.h"

IMPLEMENT_DYNAMIC(COleException, CException)

SCODE PASCAL COleException::Process(const CException* pAnyException)
{
    if (!pAnyException) return E_UNEXPECTED;
    if (pAnyException->IsKindOf(RUNTIME_CLASS(COleException)))
        return static_cast<const COleException*>(pAnyException)->m_sc;
    if (pAnyException->IsKindOf(RUNTIME_CLASS(CMemoryException))) return E_OUTOFMEMORY;
    if (pAnyException->IsKindOf(RUNTIME_CLASS(CNotSupportedException))) return E_NOTIMPL;
    if (pAnyException->IsKindOf(RUNTIME_CLASS(CInvalidArgException))) return E_INVALIDARG;
    return E_UNEXPECTED;
}

BOOL COleException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext) *pnHelpContext = 0;
    return vesk::SystemErrorText(static_cast<DWORD>(m_sc), lpszError, nMaxError);
}

void AFXAPI AfxThrowOleException(SCODE sc) { throw new COleException(sc); }
