// CStatusBarCtrl: a status bar window ("msctls_statusbar32") with its parts.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/commctrl/statusbar.h"

// Forwards each call to the status bar control as a single message and keeps no copy of parts,
// texts or tips, so the getters report the control's present state. The window has to be created
// first, and SetParts comes before calls that name a part beyond the first.
class CStatusBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CStatusBarCtrl)
public:
    CStatusBarCtrl() = default;
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Part index and drawing type share wParam, so the type may use only bits above the low byte:
    // part 2 with type 0x0200 is sent as 0x0202.
    BOOL SetText(LPCTSTR lpszText, int nPane, int nType)
    {
        return static_cast<BOOL>(SendMessage(SB_SETTEXT, static_cast<WPARAM>(nPane | nType), reinterpret_cast<LPARAM>(lpszText)));
    }
    CString GetText(int nPane, int* pType = nullptr) const;
    int GetTextLength(int nPane, int* pType = nullptr) const;
    // The array holds right edges, not widths: 100, 200, -1 makes three parts, the last running to
    // the window's end.
    BOOL SetParts(int nParts, int* pWidths) { return static_cast<BOOL>(SendMessage(SB_SETPARTS, static_cast<WPARAM>(nParts), reinterpret_cast<LPARAM>(pWidths))); }
    int GetParts(int nParts, int* pParts) const { return static_cast<int>(SendMessage(SB_GETPARTS, static_cast<WPARAM>(nParts), reinterpret_cast<LPARAM>(pParts))); }
    BOOL GetBorders(int* pBorders) const { return static_cast<BOOL>(SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(pBorders))); }
    void SetMinHeight(int nMin) { SendMessage(SB_SETMINHEIGHT, static_cast<WPARAM>(nMin)); }
    BOOL SetSimple(BOOL bSimple = TRUE) { return static_cast<BOOL>(SendMessage(SB_SIMPLE, static_cast<WPARAM>(bSimple))); }
    BOOL IsSimple() const { return static_cast<BOOL>(SendMessage(SB_ISSIMPLE)); }
    BOOL GetRect(int nPane, LPRECT lpRect) const { return static_cast<BOOL>(SendMessage(SB_GETRECT, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(lpRect))); }
    BOOL SetIcon(int nPane, HICON hIcon) { return static_cast<BOOL>(SendMessage(SB_SETICON, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(hIcon))); }
    void SetTipText(int nPane, LPCTSTR pszTipText) { SendMessage(SB_SETTIPTEXT, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(pszTipText)); }
};
