// The framework's exceptions: CException and the simple ones (memory, not
// supported, invalid argument, resource, user), the TRY/CATCH macros and
// the AfxThrow functions.
//
// Exceptions are thrown as pointers, as in the framework: a plain C++
// handler catches CException* (or a derived pointer) and calls e->Delete()
// when done. Inside the TRY/CATCH macros the caught exception is deleted at
// END_CATCH unless THROW_LAST() passed it on. Delete() frees only an
// exception made on the heap (the AfxThrow functions of memory, not
// supported and invalid argument throw one shared static object that
// Delete leaves alone, so that they work without memory).
//
// ReportError shows GetErrorMessage's text through the message-box hook
// (vesk::SetReportErrorHandler); until the window layer installs one, the
// text goes to standard error and the answer is IDOK.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/CString.h"

class CException : public CObject {
    DECLARE_DYNAMIC(CException)

    CException();
    explicit CException(BOOL bAutoDelete);
    ~CException() override = default;

    // Frees the exception when it was made on the heap.
    void Delete();

    // The text of the error into lpszError (nMaxError characters with the
    // NUL, cut when longer); FALSE when there is none.
    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const;
    // Shows the error text (or, without one, string nMessageID, or a
    // standard text) in a message box of type nType; returns its answer.
    virtual int ReportError(UINT nType = MB_OK, UINT nMessageID = 0);

protected:
    BOOL m_bAutoDelete;
};

// An exception whose text is fixed.
class CSimpleException : public CException {
    DECLARE_DYNAMIC(CSimpleException)

    CSimpleException() = default;
    explicit CSimpleException(BOOL bAutoDelete) : CException(bAutoDelete) {}
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

protected:
    // The text; NULL for "no text".
    virtual LPCTSTR MessageText() const { return nullptr; }
};

class CMemoryException : public CSimpleException {
    DECLARE_DYNAMIC(CMemoryException)
    CMemoryException() = default;
    explicit CMemoryException(BOOL bAutoDelete) : CSimpleException(bAutoDelete) {}

protected:
    LPCTSTR MessageText() const override;
};

class CNotSupportedException : public CSimpleException {
    DECLARE_DYNAMIC(CNotSupportedException)
    CNotSupportedException() = default;
    explicit CNotSupportedException(BOOL bAutoDelete) : CSimpleException(bAutoDelete) {}

protected:
    LPCTSTR MessageText() const override;
};

class CInvalidArgException : public CSimpleException {
    DECLARE_DYNAMIC(CInvalidArgException)
    CInvalidArgException() = default;
    explicit CInvalidArgException(BOOL bAutoDelete) : CSimpleException(bAutoDelete) {}

protected:
    LPCTSTR MessageText() const override;
};

class CResourceException : public CSimpleException {
    DECLARE_DYNAMIC(CResourceException)
    CResourceException() = default;
    explicit CResourceException(BOOL bAutoDelete) : CSimpleException(bAutoDelete) {}

protected:
    LPCTSTR MessageText() const override;
};

// Thrown to stop an operation after the user has been told why.
class CUserException : public CSimpleException {
    DECLARE_DYNAMIC(CUserException)
    CUserException() = default;
    explicit CUserException(BOOL bAutoDelete) : CSimpleException(bAutoDelete) {}

protected:
    LPCTSTR MessageText() const override;
};

[[noreturn]] void AFXAPI AfxThrowMemoryException();
[[noreturn]] void AFXAPI AfxThrowNotSupportedException();
[[noreturn]] void AFXAPI AfxThrowInvalidArgException();
[[noreturn]] void AFXAPI AfxThrowResourceException();
[[noreturn]] void AFXAPI AfxThrowUserException();

// --- TRY / CATCH ---------------------------------------------------------------
// One per TRY block: remembers the exception its CATCH took, to delete it at
// the end of the block unless THROW_LAST passed it on.
struct AFX_EXCEPTION_LINK {
    AFX_EXCEPTION_LINK();
    ~AFX_EXCEPTION_LINK();
    AFX_EXCEPTION_LINK(const AFX_EXCEPTION_LINK&) = delete;
    AFX_EXCEPTION_LINK& operator=(const AFX_EXCEPTION_LINK&) = delete;

    AFX_EXCEPTION_LINK* m_pLinkPrev;
    CException* m_pException = nullptr;
};
// Keeps the innermost CATCH's exception alive for THROW_LAST.
void AFXAPI AfxThrowLastCleanup();

#define TRY \
    { \
        AFX_EXCEPTION_LINK _afxExceptionLink; \
        try {
#define CATCH(class_name, e) \
    } \
    catch (class_name * e) \
    { \
        _afxExceptionLink.m_pException = e;
#define AND_CATCH(class_name, e) \
    } \
    catch (class_name * e) \
    { \
        _afxExceptionLink.m_pException = e;
#define END_CATCH \
    } \
    }
#define CATCH_ALL(e) \
    } \
    catch (CException * e) \
    { \
        _afxExceptionLink.m_pException = e;
#define AND_CATCH_ALL(e) AND_CATCH(CException, e)
#define END_CATCH_ALL END_CATCH
#define END_TRY \
    } \
    catch (CException * e) \
    { \
        _afxExceptionLink.m_pException = e; \
    } \
    }
#define THROW(e) throw(e)
#define THROW_LAST() \
    do { \
        AfxThrowLastCleanup(); \
        throw; \
    } while (0)

namespace vesk {
// Shows an exception's text; returns the message-box answer.
using ReportErrorHandler = int (*)(LPCTSTR text, UINT type, UINT helpContext);
// Installs the handler ReportError uses (NULL restores the default, which
// writes to standard error and answers IDOK); returns the previous one.
ReportErrorHandler SetReportErrorHandler(ReportErrorHandler handler);

// Copies text into a caller's buffer as GetErrorMessage does.
BOOL CopyErrorText(std::u16string_view text, LPTSTR buffer, UINT maxChars);
// The text of a cause (texts[cause], texts[1] for an unknown one) with %1
// replaced by the file name, into a caller's buffer.
BOOL CauseErrorText(const char16_t* const* texts, int count, int cause, const CString& fileName, LPTSTR buffer,
                    UINT maxChars);
} // namespace vesk
