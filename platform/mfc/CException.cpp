/*
 * Implements the framework's exceptions, the text they report and the bookkeeping behind the
 * TRY/CATCH macros. A report runs from ReportError through the virtual GetErrorMessage, for the
 * simple classes on to MessageText, and ends in the installed handler. Each TRY block pushes a
 * link on a per-thread stack. CATCH stores its exception in that link, and the link's destructor
 * deletes it unless THROW_LAST has cleared it first.
 */
#include "platform/mfc/CException.h"

#include "platform/base/utf.h"

#include <algorithm>
#include <cstdio>
#include <new>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CSimpleException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)
IMPLEMENT_DYNAMIC(CResourceException, CSimpleException)
IMPLEMENT_DYNAMIC(CUserException, CSimpleException)

namespace {

int DefaultReportError(LPCTSTR text, UINT, UINT)
{
    const std::string narrow = vesk::Utf16ToUtf8(text ? text : u"");
    std::fprintf(stderr, "%s\n", narrow.c_str());
    return IDOK;
}

// Never null, because SetReportErrorHandler puts the default in place of NULL; ReportError
// therefore calls it unchecked. One handler serves the whole process, while t_topLink is kept per
// thread.
vesk::ReportErrorHandler g_reportError = DefaultReportError;

thread_local AFX_EXCEPTION_LINK* t_topLink = nullptr;

} // namespace

namespace vesk {

ReportErrorHandler SetReportErrorHandler(ReportErrorHandler handler)
{
    ReportErrorHandler previous = g_reportError;
    g_reportError = handler ? handler : DefaultReportError;
    return previous;
}

BOOL CopyErrorText(std::u16string_view text, LPTSTR buffer, UINT maxChars)
{
    if (!buffer || maxChars == 0) return FALSE;
    // One place is kept for the NUL: with maxChars 5, "Out of memory." is cut to "Out " and the
    // call still returns TRUE.
    const std::size_t n = std::min<std::size_t>(text.size(), maxChars - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return TRUE;
}

BOOL CauseErrorText(const char16_t* const* texts, int count, int cause, const CString& fileName, LPTSTR buffer,
                    UINT maxChars)
{
    // The table needs at least two entries, since a cause outside 0 to count - 1 reads texts[1].
    CString text = cause >= 0 && cause < count ? texts[cause] : texts[1];
    text.Replace(u"%1", fileName.IsEmpty() ? CString(u"an unnamed file") : fileName);
    return CopyErrorText(text.View(), buffer, maxChars);
}

// Called for a framework exception caught where the framework swallows
// one (a constructor run by CRuntimeClass::CreateObject).
void DeleteCaughtException(CObject* exception)
{
    // A framework exception may be a shared static object, which a plain delete must not touch;
    // Delete checks m_bAutoDelete first.
    if (auto* e = dynamic_cast<CException*>(exception)) e->Delete();
    else delete exception;
}

} // namespace vesk

CException::CException() : m_bAutoDelete(TRUE) {}

CException::CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete) {}

void CException::Delete()
{
    if (m_bAutoDelete > 0) delete this;
}

BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext) *pnHelpContext = 0;
    if (lpszError && nMaxError) *lpszError = 0;
    return FALSE;
}

int CException::ReportError(UINT nType, UINT nMessageID)
{
    TCHAR text[512];
    UINT helpContext = 0;
    // The text is cut to 511 characters here. FALSE, as CUserException gives, leads on to the
    // string resource and then to the fixed text.
    if (GetErrorMessage(text, 512, &helpContext)) return g_reportError(text, nType, helpContext);
    CString fallback;
    if (nMessageID == 0 || !fallback.LoadString(nMessageID)) fallback = u"No error message is available.";
    return g_reportError(fallback, nType, helpContext);
}

BOOL CSimpleException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext) *pnHelpContext = 0;
    LPCTSTR text = MessageText();
    if (!text) {
        if (lpszError && nMaxError) *lpszError = 0;
        return FALSE;
    }
    return vesk::CopyErrorText(text, lpszError, nMaxError);
}

LPCTSTR CMemoryException::MessageText() const { return u"Out of memory."; }
LPCTSTR CNotSupportedException::MessageText() const { return u"An unsupported operation was attempted."; }
LPCTSTR CInvalidArgException::MessageText() const { return u"An invalid argument was encountered."; }
LPCTSTR CResourceException::MessageText() const { return u"A required resource was unavailable."; }
LPCTSTR CUserException::MessageText() const { return nullptr; }

void AFXAPI AfxThrowMemoryException()
{
    static CMemoryException shared(FALSE);
    throw static_cast<CMemoryException*>(&shared);
}

void AFXAPI AfxThrowNotSupportedException()
{
    static CNotSupportedException shared(FALSE);
    throw static_cast<CNotSupportedException*>(&shared);
}

void AFXAPI AfxThrowInvalidArgException()
{
    static CInvalidArgException shared(FALSE);
    throw static_cast<CInvalidArgException*>(&shared);
}

void AFXAPI AfxThrowResourceException() { throw new CResourceException; }

void AFXAPI AfxThrowUserException() { throw new CUserException; }

AFX_EXCEPTION_LINK::AFX_EXCEPTION_LINK() : m_pLinkPrev(t_topLink) { t_topLink = this; }

AFX_EXCEPTION_LINK::~AFX_EXCEPTION_LINK()
{
    // Restores the enclosing block's link, so links must end in the reverse order of their making;
    // the scopes opened by TRY see to that.
    t_topLink = m_pLinkPrev;
    if (m_pException) m_pException->Delete();
}

void AFXAPI AfxThrowLastCleanup()
{
    // THROW_LAST calls this before its rethrow. The link's destructor runs as the exception leaves
    // the block and would otherwise delete the object the outer handler is about to receive.
    if (t_topLink) t_topLink->m_pException = nullptr;
}
