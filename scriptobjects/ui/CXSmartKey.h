// The script object "SmartKey": one smart key of a document type (a key
// bound to a handler script). It keeps the type (types live until the
// program ends), its extension and the key's name, and works on the type's
// live binding, which it finds again at every call on the user-interface
// thread: a binding that is gone answers empty texts and false, and a
// change does nothing.
#pragma once

#include "platform/mfc/afxdisp.h"

class CEditorMultiDocTemplate;

class CXSmartKey : public CCmdTarget {
public:
    CXSmartKey(CEditorMultiDocTemplate* type, const CString& fileType, const CString& eventString);

    CEditorMultiDocTemplate* const m_pType;
    const CString m_strFileType;
    const CString m_strEventString;

    const DispatchTable* GetDispatchTable() const override;
    static const DispatchTable& GetThisDispatchTable();
};

// A new smart key object with its one reference for the caller.
IDispatch* MakeSmartKeyObject(CEditorMultiDocTemplate* type, const CString& fileType, const CString& eventString);
