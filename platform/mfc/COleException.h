// The OLE exceptions: COleException carries a status code (m_sc);
// COleDispatchException is what an automation method throws to fail its
// call with a code, a description, a help context and a source.
#pragma once

#include "platform/mfc/CException.h"

using SCODE = LONG;

class COleException : public CException {
    DECLARE_DYNAMIC(COleException)

    COleException() = default;
    explicit COleException(SCODE sc) : m_sc(sc) {}

    // The status code an exception stands for: m_sc of an OLE exception,
    // E_OUTOFMEMORY for memory, E_NOTIMPL for not supported, E_INVALIDARG
    // for an invalid argument, E_UNEXPECTED otherwise.
    static SCODE PASCAL Process(const CException* pAnyException);

    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

    SCODE m_sc = 0;
};

class COleDispatchException : public CException {
    DECLARE_DYNAMIC(COleDispatchException)

    // A help id other than 0 becomes the help context 0x90000 + id.
    COleDispatchException(LPCTSTR lpszDescription, UINT nHelpID, WORD wCode);

    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

    WORD m_wCode;
    CString m_strDescription;
    DWORD m_dwHelpContext;
    CString m_strHelpFile;
    CString m_strSource;
    // E_UNEXPECTED when m_wCode is 0, else 0.
    SCODE m_scError;
};

[[noreturn]] void AFXAPI AfxThrowOleException(SCODE sc);
[[noreturn]] void AFXAPI AfxThrowOleDispatchException(WORD wCode, LPCTSTR lpszDescription, UINT nHelpID = 0);
// The description is string nDescriptionID; a help id of (UINT)-1 takes the
// description's id.
[[noreturn]] void AFXAPI AfxThrowOleDispatchException(WORD wCode, UINT nDescriptionID,
                                                      UINT nHelpID = static_cast<UINT>(-1));
