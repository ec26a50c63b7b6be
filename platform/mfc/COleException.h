// The OLE exception: a status code (m_sc).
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


[[noreturn]] void AFXAPI AfxThrowOleException(SCODE sc);
