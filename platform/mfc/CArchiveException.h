// The archive exception: what went wrong while storing or loading, and the
// archive's file name.
#pragma once

#include "platform/mfc/CException.h"

class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)

    enum {
        none,
        genericException,
        readOnly,   // storing into an archive that is loading
        endOfFile,  // the data ended before the value
        writeOnly,  // loading from an archive that is storing
        badIndex,   // a reference to an object or class that was not read
        badClass,   // an unknown class, or one of the wrong kind
        badSchema,  // a class stored with another schema
        bufferFull,
        generic = genericException,
    };

    explicit CArchiveException(int cause = none, LPCTSTR lpszArchiveName = nullptr);

    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

    int m_cause;
    CString m_strFileName;
};

[[noreturn]] void AFXAPI AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName = nullptr);
