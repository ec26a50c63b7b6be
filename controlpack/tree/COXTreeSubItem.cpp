/*
 * Starts a column record with end-ellipsis text in the system's window text colour, and gives it a
 * private copy of a font.
 */
#include "controlpack/tree/COXTreeSubItem.h"

#include "platform/gdi/wingdi.h"
#include "platform/win/winuser.h"

COXTreeSubItem::COXTreeSubItem(int col)
    : column(col), textFormat(DT_END_ELLIPSIS), textColor(::GetSysColor(COLOR_WINDOWTEXT))
{
}

BOOL COXTreeSubItem::SetFont(CFont* newFont)
{
    if (!newFont) {
        flags &= ~kFont;
        return TRUE;
    }
    LOGFONT lf{};
    const bool read = newFont->m_hObject && newFont->GetLogFont(&lf) != 0;
    // The description is read before this, because CreateFontIndirect needs an empty font object.
    font.DeleteObject();
    if (read && font.CreateFontIndirect(&lf)) {
        flags |= kFont;
        return TRUE;
    }
    flags &= ~kFont;
    return FALSE;
}
