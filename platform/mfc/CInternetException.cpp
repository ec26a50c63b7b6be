/*
 * Turns a failed internet operation into a thrown exception, and that exception's code into
 * readable text. The throwing function settles the code and stores the context before the throw,
 * so a handler finds both set. The message is then looked up from the most specific source to the
 * least: the server's own reply, the table here, the system's text, and last a line with the bare
 * number.
 */
#include "platform/mfc/CInternetException.h"

IMPLEMENT_DYNAMIC(CInternetException, CException)

BOOL CInternetException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext) *pnHelpContext = 0;
    // The internet library's own codes, which the system's table lacks.
    static const struct {
        DWORD code;
        const char16_t* text;
    } internetTexts[] = {
        {12002, u"The operation timed out"},
        {12003, u"The server returned extended information"},
        {12004, u"An internal error occurred in the internet library"},
        {12005, u"The URL is invalid"},
        {12006, u"The URL does not use a recognized protocol"},
        {12007, u"The server name or address could not be resolved"},
        {12013, u"The user name was not allowed"},
        {12014, u"The password was not allowed"},
        {12017, u"The operation was canceled"},
        {12018, u"The type of handle supplied is incorrect for this operation"},
        {12029, u"A connection with the server could not be established"},
        {12030, u"The connection with the server was terminated abnormally"},
        {12031, u"The connection with the server was reset"},
        {12111, u"The FTP operation was not completed because the session was aborted"},
        {12150, u"The requested header could not be located"},
        {12152, u"The server returned an invalid or unrecognized response"},
    };
    // Only a refused request with a stored reply ends here; with an empty reply, 12003 gets the
    // general sentence from the table.
    if (m_dwError == 12003 && !m_strServerReply.IsEmpty())
        return vesk::CopyErrorText(m_strServerReply.View(), lpszError, nMaxError);
    for (const auto& entry : internetTexts)
        if (entry.code == m_dwError) return vesk::CopyErrorText(entry.text, lpszError, nMaxError);
    if (vesk::SystemErrorText(m_dwError, lpszError, nMaxError)) return TRUE;
    CString fallback;
    // Reached when neither source knows the code, so the user still sees the number.
    fallback.Format(u"Internet error %u.", m_dwError);
    return vesk::CopyErrorText(fallback.View(), lpszError, nMaxError);
}

void AFXAPI AfxThrowInternetException(DWORD_PTR dwContext, DWORD dwError)
{
    // Read the last error before the allocation below, which could change it.
    if (dwError == 0) dwError = GetLastError();
    // Thrown by pointer from the heap, so handlers catch a pointer and the object outlives this
    // frame.
    auto* e = new CInternetException(dwError);
    e->m_dwContext = dwContext;
    throw e;
}
