/*
 * Paints the pane afresh from the owner tree on each WM_PAINT and keeps no text of its own, so it
 * has to be invalidated when the focused item or its texts change. Everything is drawn into a
 * memory bitmap and copied over in one step, which is why background erasing is turned off.
 */
#include "controls/optiontree/COptionTreeInfo.h"

#include "controls/optiontree/COptionTree.h"

#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(COptionTreeInfo, CStatic)

BEGIN_MESSAGE_MAP(COptionTreeInfo, CStatic)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL COptionTreeInfo::OnEraseBkgnd(CDC*)
{
    return FALSE;
}

void COptionTreeInfo::OnPaint()
{
    CPaintDC paint(this);
    if (!m_owner) return;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty()) return;

    CDC dc;
    dc.CreateCompatibleDC(&paint);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);

    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    CRect frame = client;
    dc.DrawEdge(&frame, BDR_SUNKENOUTER, BF_RECT);
    CRect inset = client;
    inset.DeflateRect(4, 4);

    dc.SetTextColor(::GetSysColor(m_owner->IsWindowEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    dc.SetBkMode(TRANSPARENT);

    CString title, description;
    // A focused item wins over the default hint; with neither, both strings stay empty.
    if (COptionTreeItem* focused = m_owner->GetFocusedItem()) {
        title = focused->GetLabelText();
        description = focused->GetInfoText();
    } else if (m_owner->GetDefInfoText()) {
        title = u"No Item Selected";
        description = u"Select an item to see its description.";
    }

    CFont* oldFont = dc.SelectObject(COptionTree::GetBoldFont());
    CRect titleRect = inset;
    // Only measures: the bottom edge found here limits the title and is where the description
    // starts.
    dc.DrawText(title, &titleRect, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    CRect drawn = inset;
    drawn.bottom = titleRect.bottom;
    dc.DrawText(title, &drawn, DT_SINGLELINE | DT_NOPREFIX);
    dc.SelectObject(COptionTree::GetNormalFont());
    CRect text(inset.left, titleRect.bottom, inset.right, inset.bottom);
    dc.DrawText(description, &text, DT_WORDBREAK | DT_NOPREFIX);
    dc.SelectObject(oldFont);

    paint.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
    // Deselects the bitmap, which is destroyed before dc.
    dc.SelectObject(oldBitmap);
}
