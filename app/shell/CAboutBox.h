// The about box of Help/About: the program's icon, the version text and the
// credits of the libraries the program stands on.
#pragma once

#include "platform/win/winuser.h"

class CAboutBox {
public:
    static constexpr UINT kResource = 512;
    static constexpr int kCreditsControl = 1327;

    explicit CAboutBox(HWND owner) : m_hOwner(owner) {}
    // Shows the box modally; IDOK or IDCANCEL.
    INT_PTR DoModal();

    LPCTSTR m_credits = nullptr;

private:
    HWND m_hOwner;
};
