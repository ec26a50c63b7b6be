/*
 * Turns OLE failures into exceptions, and exceptions back into status codes and message text. The
 * AfxThrow functions throw a pointer to a heap object; Process maps a caught exception to a status
 * code, and GetErrorMessage copies its text into the caller's buffer. COleException looks its text
 * up in the system by code, while a dispatch exception uses the description it carries.
 */
#include "platform/mfc/COleException.h"

#include "platform/base/sysinfo.h"

IMPLEMENT_DYNAMIC(COleException, CException)
IMPLEMENT_DYNAMIC(COleDispatchException, CException)

namespace {

constexpr DWORD kHelpBaseDispatch = 0x00090000;

BOOL SystemMessage(DWORD code, LPTSTR buffer, UINT maxChars)
{
    TCHAR text[512];
    // Inserts are ignored because no arguments are passed for markers such as %1; they stay in the
    // text as written.
    const DWORD n = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                  512, nullptr);
    if (n == 0) {
        if (buffer && maxChars) *buffer = 0;
        return FALSE;
    }
    return vesk::CopyErrorText(std::u16string_view(text, n), buffer, maxChars);
}

} // namespace

SCODE PASCAL COleException::Process(const CException* pAnyException)
{
    if (!pAnyException) return E_UNEXPECTED;
    if (pAnyException->IsKindOf(RUNTIME_CLASS(COleException)))
        return static_cast<const COleException*>(pAnyException)->m_sc;
    if (pAnyException->IsKindOf(RUNTIME_CLASS(CMemoryException))) return E_OUTOFMEMORY;
    if (pAnyException->IsKindOf(RUNTIME_CLASS(CNotSupportedException))) return E_NOTIMPL;
    if (pAnyException->IsKindOf(RUNTIME_CLASS(CInvalidArgException))) return E_INVALIDARG;
    // A COleDispatchException ends here too, as it derives from CException and not from
    // COleException.
    return E_UNEXPECTED;
}

BOOL COleException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext) *pnHelpContext = 0;
    return SystemMessage(static_cast<DWORD>(m_sc), lpszError, nMaxError);
}

// Help id 0x10 gives the context 0x00090010, while 0 stays 0 and means no help.
COleDispatchException::COleDispatchException(LPCTSTR lpszDescription, UINT nHelpID, WORD wCode)
    : m_wCode(wCode),
      m_strDescription(lpszDescription),
      m_dwHelpContext(nHelpID != 0 ? kHelpBaseDispatch + nHelpID : 0),
      m_scError(wCode != 0 ? S_OK : E_UNEXPECTED)
{
}

BOOL COleDispatchException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext) *pnHelpContext = m_dwHelpContext;
    // Without a description the caller's buffer is emptied, but the help context has already been
    // handed out.
    if (m_strDescription.IsEmpty()) {
        if (lpszError && nMaxError) *lpszError = 0;
        return FALSE;
    }
    return vesk::CopyErrorText(m_strDescription.View(), lpszError, nMaxError);
}

void AFXAPI AfxThrowOleException(SCODE sc) { throw new COleException(sc); }

void AFXAPI AfxThrowOleDispatchException(WORD wCode, LPCTSTR lpszDescription, UINT nHelpID)
{
    throw new COleDispatchException(lpszDescription, nHelpID, wCode);
}

void AFXAPI AfxThrowOleDispatchException(WORD wCode, UINT nDescriptionID, UINT nHelpID)
{
    CString description;
    description.LoadString(nDescriptionID);
    if (nHelpID == static_cast<UINT>(-1)) nHelpID = nDescriptionID;
    throw new COleDispatchException(description, nHelpID, wCode);
}
