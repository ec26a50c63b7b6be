/*
 * Shows a fixed text as a row's value. It has no window and no editing of its own: DrawValueArea
 * paints m_text straight into the DC it is given.
 */
#include "controls/optiontree/COptionTreeItemStatic.h"

#include "controls/optiontree/COptionTree.h"

#include "platform/mfc/CGdiObject.h"

BOOL COptionTreeItemStatic::CreateStaticItem(DWORD options)
{
    // Nothing is created here; the owner is needed because DrawValueArea draws nothing without
    // one.
    if (!GetOwnerTree()) return FALSE;
    m_options = options;
    return TRUE;
}

void COptionTreeItemStatic::SetOption(DWORD options, BOOL set)
{
    // With options at 5, clearing 4 leaves 5 & ~4 = 1.
    if (set == 1) m_options |= options;
    else m_options &= ~options;
}

void COptionTreeItemStatic::DrawValueArea(CDC* dc, const RECT* value)
{
    if (!GetOwnerTree()) return;
    CFont* oldFont = dc->SelectObject(COptionTree::GetNormalFont());
    const COLORREF oldText = dc->SetTextColor(ValueTextColor());
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldBack = dc->SetBkColor(GetBackgroundColor());
    CRect area = *value;
    dc->DrawText(m_text, &area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // Restored because the following rows draw with the same DC.
    dc->SetBkColor(oldBack);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    dc->SelectObject(oldFont);
}
