// The Host object of one script: its members are the script's globals. Only
// what a script file itself brings is here so far: its parameters and data
// blocks.
#pragma once

#include "platform/mfc/afxdisp.h"

class CXScript;

class CXHost : public CCmdTarget {
    DECLARE_DYNAMIC(CXHost)
public:
    explicit CXHost(CXScript* script);
    // The script ends before its Host when a script object still holds it.
    void Detach() { m_pScript = nullptr; }

    BSTR GetType();
    // The value of a !!param line; an unknown name gives the empty string.
    BSTR GetParameter(LPCTSTR name);
    // The text of a !!data block; an unknown name gives the empty string.
    BSTR GetData(LPCTSTR name);
    // Editors and documents, through the main window (CXHostDocuments.cpp).
    // A new editor for a name: a file (made, with its folders, when it is
    // missing), a new document of the type of a bare name's extension, or
    // of the default type; with `options` it is shown and brought up.
    // TRUE when an editor window opened, else empty.
    VARIANT NewEditor(LPCTSTR path, BOOL options);
    // Saves the modified documents (with `ask`, untitled ones too); TRUE.
    BOOL SaveAll(BOOL ask);
    DECLARE_DISPATCH_MAP()

public:
    CXScript* m_pScript;
};
