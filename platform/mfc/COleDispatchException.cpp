/*
 * Carries an automation error as a description, a code and a help context, and throws it from
 * literal text or from a string resource. GetErrorMessage hands the stored text back to whoever
 * reports it.
 */
#include "platform/mfc/COleDispatchException.h"

IMPLEMENT_DYNAMIC(COleDispatchException, CException)

namespace {
constexpr DWORD kHelpBaseDispatch = 0x00090000;
} // namespace

// A help ID of 5 is stored as 0x00090005, while 0 stays 0 for no help. Without a wCode, m_scError
// supplies the error.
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
    if (m_strDescription.IsEmpty()) {
        if (lpszError && nMaxError) *lpszError = 0;
        return FALSE;
    }
    return vesk::CopyErrorText(m_strDescription.View(), lpszError, nMaxError);
}

void AFXAPI AfxThrowOleDispatchException(WORD wCode, LPCTSTR lpszDescription, UINT nHelpID)
{
    throw new COleDispatchException(lpszDescription, nHelpID, wCode);
}

void AFXAPI AfxThrowOleDispatchException(WORD wCode, UINT nDescriptionID, UINT nHelpID)
{
    CString description;
    description.LoadString(nDescriptionID);
    // An ID of -1 means the help topic shares the description's number.
    if (nHelpID == static_cast<UINT>(-1)) nHelpID = nDescriptionID;
    throw new COleDispatchException(description, nHelpID, wCode);
}
