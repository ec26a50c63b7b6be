// The Host object of one script: its members are the script's globals. Only
// what a script file itself brings is here so far: its parameters and data
// blocks; and new Point and List objects.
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
    // A new Point; an absent or unreadable coordinate is 0.
    IDispatch* NewPoint(const VARIANT& x, const VARIANT& y);
    // A new List holding the values of the source's members (the elements
    // of a script's array); empty for anything else.
    IDispatch* NewList(const VARIANT& source);
    // A new script toolbar named `name`; the position picks its placement
    // and built-in buttons ("docked", "float", "main.find", ...). Empty when
    // the main window makes no bar.
    VARIANT NewToolBar(LPCTSTR name, const VARIANT& position);
    // A new toolbar button object of a kind ("combobox", "label", ...); empty
    // for an unknown kind.
    VARIANT NewToolBarButton(LPCTSTR kind);
    // Waits that long while the program keeps serving its windows; with
    // keepKeys the keys typed meanwhile stay for whoever reads them next.
    void Wait(long milliseconds, const VARIANT& keepKeys);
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
