// Exceptions: ownership through the TRY/CATCH macros and plain handlers,
// causes from system errors, texts and the report hook; diagnostics.
#include "platform/base/utf.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CFileException.h"
#include "platform/mfc/CInternetException.h"
#include "platform/mfc/COleDispatchException.h"
#include "platform/mfc/COleException.h"
#include "platform/mfc/diagnostics.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// Counts the exceptions of this kind alive.
class CCountedException : public CException {
public:
    // Raised here and lowered in the destructor, so the tests can tell from outside whether a
    // handler or macro has deleted the exception.
    CCountedException() { ++alive; }
    ~CCountedException() override { --alive; }
    static int alive;
};
// Shared by the whole program. The checks compare it with plain 0 and 1, so an exception left
// undeleted in one step upsets the steps after it.
int CCountedException::alive = 0;

// Fetches the text through a fixed buffer and returns it as UTF-8. "(none)" stands for a refusal
// by GetErrorMessage, so a test can tell a missing text from a real one.
std::string Message(const CException& e)
{
    TCHAR buffer[256];
    if (!e.GetErrorMessage(buffer, 256)) return "(none)";
    return vesk::Utf16ToUtf8(buffer);
}

} // namespace

TEST(CExceptionMacros, CatchDeletesUnlessThrowLast)
{
    bool caught = false;
    TRY {
        THROW(new CCountedException);
    }
    CATCH(CCountedException, e) {
        // The result is carried out of the handler, so the check after END_CATCH also proves that
        // the handler ran.
        caught = e->IsKindOf(RUNTIME_CLASS(CException));
        // Inside the handler the exception still exists; the deletion comes at END_CATCH, so e
        // must not be used beyond it.
        EXPECT_EQ(CCountedException::alive, 1);
    }
    END_CATCH
    EXPECT_TRUE(caught);
    EXPECT_EQ(CCountedException::alive, 0) << "deleted at END_CATCH";

    // THROW_LAST hands the same exception on; the plain handler deletes it.
    CException* outer = nullptr;
    // The plain try stands outside the macro block to receive what THROW_LAST passes on.
    try {
        TRY {
            THROW(new CCountedException);
        }
        // This type is tried first and must not match, which leaves the exception to the catch-all
        // below.
        AND_CATCH(CMemoryException, e) {
            ADD_FAILURE() << "wrong handler";
            (void)e;
        }
        AND_CATCH_ALL(e) {
            THROW_LAST();
        }
        END_CATCH_ALL
    } catch (CException* e) {
        // Keeps the pointer past both handlers so that the count can be read once END_CATCH_ALL
        // has run. From here on this test owns the exception.
        outer = e;
    }
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(CCountedException::alive, 1) << "THROW_LAST kept it alive";
    outer->Delete();
    EXPECT_EQ(CCountedException::alive, 0);

    // An exception of a type no CATCH names passes through untouched.
    try {
        TRY {
            AfxThrowArchiveException(CArchiveException::badIndex);
        }
        CATCH(CFileException, e) {
            ADD_FAILURE() << "wrong handler";
            (void)e;
        }
        END_CATCH
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::badIndex);
        e->Delete();
    }
}

TEST(CExceptionMacros, SharedExceptionsSurviveDelete)
{
    // Two rounds are needed: had Delete in the first one destroyed the shared object, the second
    // throw would hand out a dead one.
    for (int i = 0; i < 2; ++i) {
        try {
            AfxThrowMemoryException();
        } catch (CMemoryException* e) {
            EXPECT_EQ(Message(*e), "Out of memory.");
            e->Delete(); // a static object: Delete leaves it
        }
    }
    try {
        AfxThrowNotSupportedException();
    } catch (CException* e) {
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CNotSupportedException)));
        e->Delete();
    }
    try {
        // A false condition makes ENSURE throw CInvalidArgException, so the next line is reached
        // only if it did not.
        ENSURE(1 + 1 == 3);
        ADD_FAILURE() << "ENSURE passed a false condition";
    } catch (CInvalidArgException* e) {
        e->Delete();
    }
}

TEST(CFileExceptionCauses, FromSystemErrorsAndErrno)
{
    // Several system codes fold into one cause: both disk-full codes give diskFull, and an
    // existing file gives accessDenied. Zero means no error and gives none.
    const struct {
        LONG os;
        int cause;
    } os[] = {
        {0, CFileException::none},
        {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
        {ERROR_PATH_NOT_FOUND, CFileException::badPath},
        {ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles},
        {ERROR_ACCESS_DENIED, CFileException::accessDenied},
        {ERROR_INVALID_HANDLE, CFileException::fileNotFound},
        {ERROR_CURRENT_DIRECTORY, CFileException::removeCurrentDir},
        {ERROR_DIR_NOT_EMPTY, CFileException::removeCurrentDir},
        {ERROR_NEGATIVE_SEEK, CFileException::badSeek},
        {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
        {ERROR_LOCK_VIOLATION, CFileException::lockViolation},
        {ERROR_HANDLE_EOF, CFileException::endOfFile},
        {ERROR_HANDLE_DISK_FULL, CFileException::diskFull},
        {ERROR_DISK_FULL, CFileException::diskFull},
        {ERROR_ALREADY_EXISTS, CFileException::accessDenied},
        {ERROR_FILE_EXISTS, CFileException::accessDenied},
        {ERROR_INVALID_NAME, CFileException::badPath},
        {ERROR_FILENAME_EXCED_RANGE, CFileException::badPath},
        {ERROR_NOT_READY, CFileException::hardIO},
        {ERROR_BROKEN_PIPE, CFileException::genericException},
    };
    for (const auto& c : os) {
        SCOPED_TRACE(c.os);
        EXPECT_EQ(CFileException::OsErrorToException(c.os), c.cause);
    }
    // The errno table is not a mirror of the one above: EEXIST gives genericException, while
    // ERROR_FILE_EXISTS gives accessDenied.
    const struct {
        int error;
        int cause;
    } errnos[] = {
        {EACCES, CFileException::accessDenied}, {EPERM, CFileException::accessDenied},
        {EBADF, CFileException::invalidFile},   {EDEADLK, CFileException::sharingViolation},
        {EMFILE, CFileException::tooManyOpenFiles}, {ENOENT, CFileException::fileNotFound},
        {ENOSPC, CFileException::diskFull},     {EIO, CFileException::hardIO},
        {EEXIST, CFileException::genericException},
    };
    for (const auto& c : errnos) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(CFileException::ErrnoToException(c.error), c.cause);
    }

    try {
        CFileException::ThrowOsError(ERROR_SHARING_VIOLATION, u"/x/a.txt");
    } catch (CFileException* e) {
        // The exception carries both the translated cause and the raw system code, since the
        // translation loses detail. The file name also has to appear in the message.
        EXPECT_EQ(e->m_cause, CFileException::sharingViolation);
        EXPECT_EQ(e->m_lOsError, static_cast<LONG>(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(e->m_strFileName, u"/x/a.txt");
        EXPECT_NE(Message(*e).find("/x/a.txt"), std::string::npos);
        e->Delete();
    }
    // Zero is success for both calls. If either threw, the exception would leave the test body and
    // fail the test.
    CFileException::ThrowOsError(0); // nothing to throw
    CFileException::ThrowErrno(0);
}

TEST(CExceptionReport, GoesThroughTheHandler)
{
    // Static because the handler below captures nothing and can still write to these.
    static std::string shown;
    static UINT shownType = 0;
    // The handler that was in place is kept so that it can be put back at the end; this one
    // answers IDCANCEL instead of showing a box.
    auto previous = vesk::SetReportErrorHandler([](LPCTSTR text, UINT type, UINT) {
        shown = vesk::Utf16ToUtf8(text);
        shownType = type;
        return IDCANCEL;
    });
    CArchiveException bad(CArchiveException::badSchema, u"doc.pxv");
    // The handler's answer comes back as the result of ReportError, and the type flags reach the
    // handler unchanged.
    EXPECT_EQ(bad.ReportError(MB_OKCANCEL), IDCANCEL);
    EXPECT_NE(shown.find("doc.pxv"), std::string::npos);
    EXPECT_EQ(shownType, MB_OKCANCEL);

    CUserException user; // no text of its own: the standard one
    user.ReportError();
    EXPECT_EQ(shown, "No error message is available.");
    // Without this, later reports in the same program would still go to the lambda above.
    vesk::SetReportErrorHandler(previous);
}

TEST(COleExceptions, CodesAndFields)
{
    try {
        AfxThrowOleDispatchException(1001, u"Bad argument", 7);
    } catch (COleDispatchException* e) {
        EXPECT_EQ(e->m_wCode, 1001);
        EXPECT_EQ(e->m_strDescription, u"Bad argument");
        // A help id other than zero gets 9 in its high word: 7 becomes 0x90007. An id of 0 stays
        // 0, as the second exception shows.
        EXPECT_EQ(e->m_dwHelpContext, 0x90007u);
        EXPECT_EQ(e->m_scError, S_OK);
        EXPECT_TRUE(e->m_strSource.IsEmpty());
        EXPECT_EQ(Message(*e), "Bad argument");
        e->Delete();
    }
    // With a code of 0 the exception has no number of its own to report, so m_scError becomes
    // E_UNEXPECTED instead of the S_OK seen above.
    COleDispatchException noCode(u"x", 0, 0);
    EXPECT_EQ(noCode.m_scError, E_UNEXPECTED);
    EXPECT_EQ(noCode.m_dwHelpContext, 0u);

    COleException ole(E_NOTIMPL);
    CMemoryException memory;
    CUserException user;
    // Process turns an exception into a result code: an OLE exception gives its own, a memory
    // exception E_OUTOFMEMORY, and the user exception here E_UNEXPECTED. These objects live on the
    // stack, so nothing calls Delete on them.
    EXPECT_EQ(COleException::Process(&ole), E_NOTIMPL);
    EXPECT_NE(Message(ole), "(none)") << "the system's text for the code";
    EXPECT_EQ(COleException::Process(&memory), E_OUTOFMEMORY);
    EXPECT_EQ(COleException::Process(&user), E_UNEXPECTED);

    try {
        // The context comes first and the error second, the reverse of the order in which the
        // fields are checked.
        AfxThrowInternetException(42, 12029);
    } catch (CInternetException* e) {
        EXPECT_EQ(e->m_dwError, 12029u);
        EXPECT_EQ(e->m_dwContext, 42u);
        EXPECT_NE(Message(*e), "(none)");
        e->Delete();
    }
}

TEST(Diagnostics, AssertLogsAndGoesOn)
{
    // Other tests may already have raised the count, so the checks are made against this starting
    // value.
    const long before = vesk::AssertionFailures();
    int evaluated = 0;
    ASSERT(++evaluated == 1);
    // The condition is evaluated once even though it fails: evaluated goes from 1 to 2, 2 is not
    // 5, one failure is counted and the test runs on.
    VERIFY(++evaluated == 5);
    EXPECT_EQ(evaluated, 2);
    EXPECT_EQ(vesk::AssertionFailures(), before + 1);
    // A null object counts as a failed assertion. The cast gives the macro a typed pointer.
    ASSERT_VALID(static_cast<CObject*>(nullptr));
    EXPECT_EQ(vesk::AssertionFailures(), before + 2);
    // Nothing is compared here; the two lines show that wide and narrow formats are both accepted.
    TRACE(u"value %d\n", 3);
    TRACE("narrow %s\n", "text");
}
