/*
 * Paints a pane from the attached tree's focused row: its label on one line and its description
 * wrapped below, or two fixed texts when no row has the focus.
 */
#include "controls/CPropTreeInfo.h"

#include "controls/CPropTree.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(CPropTreeInfo, CStatic)

BEGIN_MESSAGE_MAP(CPropTreeInfo, CStatic)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CPropTreeInfo::OnEraseBkgnd(CDC*)
{
    // OnPaint fills the whole client area once a tree is attached, so erasing first would just add
    // flicker.
    return TRUE;
}

void CPropTreeInfo::OnPaint()
{
    CPaintDC dc(this);
    // The paint DC comes before this test because constructing it validates the update region;
    // without that, WM_PAINT would keep arriving.
    if (!m_tree) return;
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    CRect frame = client;
    dc.DrawEdge(&frame, BDR_SUNKENOUTER, BF_RECT);
    CRect inset = client;
    inset.DeflateRect(4, 4);

    dc.SetTextColor(::GetSysColor(m_tree->IsWindowEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    dc.SetBkMode(TRANSPARENT);
    CPropTreeItem* focused = m_tree->GetFocusedItem();
    const CString title = focused ? focused->GetLabel() : CString(u"No Item Selected");
    const CString description = focused ? focused->GetDescription() : CString(u"Select an item to see its description");

    CFont* oldFont = dc.SelectObject(CPropTree::GetSharedFont());
    CRect measured = inset;
    // DT_CALCRECT draws nothing here; it sets measured.bottom, where the description then starts.
    dc.DrawText(title, &measured, DT_SINGLELINE | DT_CALCRECT);
    CRect line = inset;
    line.bottom = measured.bottom;
    dc.DrawText(title, &line, DT_SINGLELINE);
    CRect text(inset.left, measured.bottom, inset.right, inset.bottom);
    dc.DrawText(description, &text, DT_WORDBREAK);
    dc.SelectObject(oldFont);
}
