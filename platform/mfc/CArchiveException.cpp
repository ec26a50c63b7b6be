/*
 * Builds, describes and throws the archive exception; the cause number alone selects the message,
 * and the file name is passed along for it.
 */
#include "platform/mfc/CArchiveException.h"

#include <iterator>

IMPLEMENT_DYNAMIC(CArchiveException, CException)

CArchiveException::CArchiveException(int cause, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_strFileName(lpszArchiveName)
{
}

BOOL CArchiveException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext) *pnHelpContext = 0;
    // Indexed by m_cause, so the order must follow the enum in the header: endOfFile is 3 and
    // takes the fourth text.
    static const char16_t* const kTexts[] = {
        u"No error occurred.",
        u"An unexpected error occurred while reading or writing %1.",
        u"An attempt was made to write to %1 while reading it.",
        u"An attempt was made to read %1 past its end.",
        u"An attempt was made to read from %1 while writing it.",
        u"%1 has a bad format.",
        u"%1 contains an unexpected object.",
        u"%1 contains an incorrect schema.",
        u"The archive buffer of %1 is full.",
    };
    return vesk::CauseErrorText(kTexts, static_cast<int>(std::size(kTexts)), m_cause, m_strFileName, lpszError,
                                nMaxError);
}

void AFXAPI AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName)
{
    // Thrown as a pointer to a heap object, so handlers catch CArchiveException* and not a
    // reference.
    throw new CArchiveException(cause, lpszArchiveName);
}
