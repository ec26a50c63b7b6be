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
    DECLARE_DISPATCH_MAP()

public:
    CXScript* m_pScript;
};
