// One colour element of the process-wide syntax colour scheme. Every colour
// range of every line points at one, so an element lives until the program
// ends (see SyntaxColors.h).
#pragma once

#include "platform/base/CString.h"
#include "platform/base/windef.h"
#include "platform/gdi/gdidefs.h"

class CArchive;

class CSyntaxColorItem {
public:
    // An element as made for loading: colour 0, type bits 1, not registered,
    // the editor's font.
    CSyntaxColorItem();
    CSyntaxColorItem(LPCTSTR name, LPCTSTR displayName, COLORREF color, DWORD typeBits);
    virtual ~CSyntaxColorItem() = default;

    // The element record of SyntaxColors.bin (version 5 written; 1 to 5
    // read, a later one refused with CArchiveException::badSchema).
    void Serialize(CArchive& ar);

    COLORREF m_color = 0;
    CString m_strName;
    CString m_strDisplayName;
    int m_nScriptable = 0;
    int m_nRegistered = 0;
    DWORD m_dwTypeBits = 1;
    COLORREF m_editedColor = 0;
    int m_nEditedScriptable = 0;
    LOGFONTW m_logFont{};
};
