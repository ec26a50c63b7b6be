/*
 * Shows a colour property in its row and edits it through a popup palette. The colour is held as a
 * VARIANT copied from the script object through the bridge, and GetColor converts it whenever it
 * is drawn or compared. BeginEdit creates the palette window at the first edit and then reuses it,
 * hiding it in between. A swatch click and the colour dialog both end in Choose, which stores the
 * value and commits; Escape and loss of focus commit without storing.
 */
#include "controls/CPropTreeItemColor.h"

#include "controls/CPropTree.h"
#include "controls/CPropTreeList.h"
#include "controls/CPropTreeScriptBridge.h"
#include "controls/optiontree/COptionTreeColorPopUp.h"

#include "platform/gdi/wingdi.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commdlg/commdlg.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(CPropTreeItemColor, CWnd)

BEGIN_MESSAGE_MAP(CPropTreeItemColor, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
    ON_BN_CLICKED(CPropTreeItemColor::kMoreColorsId, OnMoreColors)
END_MESSAGE_MAP()

CPropTreeItemColor::CPropTreeItemColor() : CPropTreeItem(FALSE) { VariantInit(&m_color); }

CPropTreeItemColor::~CPropTreeItemColor()
{
    // The window goes with the row: its loss of focus ends no edit.
    m_editing = FALSE;
    if (m_hWnd) DestroyWindow();
    VariantClear(&m_color);
}

COLORREF CPropTreeItemColor::GetColor() const
{
    VARIANT number;
    VariantInit(&number);
    COLORREF color = RGB(0, 0, 0);
    // Converts into a separate variant so that m_color keeps its own type. The mask drops the top
    // byte, leaving a plain RGB value.
    if (SUCCEEDED(::VariantChangeType(&number, &m_color, 0, VT_I4))) color = static_cast<COLORREF>(number.lVal) & 0xFFFFFF;
    VariantClear(&number);
    return color;
}

CString CPropTreeItemColor::ColorText(COLORREF color)
{
    CString text;
    text.Format(u"R = %d, G = %d, B = %d", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}

COLORREF CPropTreeItemColor::PaletteColor(int index)
{
    // The option tree's colour pop-up offers the same colours.
    return index >= 0 && index < kColors ? COptionTreeColorPopUp::GetPaletteColor(index) : CLR_INVALID;
}

// Inverse of the layout in OnPaint. Point (25, 10) becomes (22, 7): column 1 with remainder 4, row
// 0, so index 1. Point (18, 5) has remainder 15, which is past the 13 pixel swatch, and gives -1.
int CPropTreeItemColor::SwatchAt(POINT point)
{
    const int x = point.x - kOrigin;
    const int y = point.y - kOrigin;
    if (x < 0 || y < 0) return -1;
    const int column = x / kGrid;
    const int row = y / kGrid;
    // The gaps between the swatches belong to none.
    if (column >= kColumns || x % kGrid >= kSwatch || y % kGrid >= kSwatch) return -1;
    const int index = row * kColumns + column;
    return index < kColors ? index : -1;
}

SIZE CPropTreeItemColor::PaletteSize()
{
    // Rounds up to whole rows: 40 colours in 8 columns make 5. The size is then 145 by 118, the
    // width leaving out the gap after the last column.
    const int rows = (kColors + kColumns - 1) / kColumns;
    return SIZE{kOrigin * 2 + kColumns * kGrid - (kGrid - kSwatch), kOrigin * 2 + rows * kGrid + kButtonHeight};
}

void CPropTreeItemColor::ReadColor(IDispatch* object)
{
    CPropTreeScriptBridge* bridge = CPropTreeScriptBridge::Installed();
    if (!object || !bridge) return;
    VARIANT value = bridge->GetValue(object);
    VariantClear(&m_color);
    // A plain struct copy that hands the contents over to m_color, so the local value must not be
    // cleared. Without an object or a bridge the previous colour stays.
    m_color = value;
}

void CPropTreeItemColor::SetScriptObject(IDispatch* object)
{
    ReadColor(object);
    CPropTreeItem::SetScriptObject(object);
}

void CPropTreeItemColor::ReloadValue() { ReadColor(m_scriptObject); }

void CPropTreeItemColor::DrawValue(CDC* dc, const RECT& value)
{
    // The swatch is a square of the value's height: for a height of 20, the text starts 24 pixels
    // from the left edge.
    const int side = value.bottom - value.top;
    CRect swatch(value.left, value.top, value.left + side, value.bottom);
    dc->DrawEdge(&swatch, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    dc->FillSolidRect(&swatch, GetColor());
    CFont* oldFont = dc->SelectObject(CPropTree::GetSharedFont());
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetBkMode(TRANSPARENT);
    CRect text(value.left + side + 4, value.top, value.right, value.bottom);
    dc->DrawText(ColorText(GetColor()), &text, DT_SINGLELINE | DT_VCENTER);
    dc->SelectObject(oldFont);
}

void CPropTreeItemColor::BeginEdit()
{
    if (!m_tree || IsReadOnly()) return;
    CWnd* list = m_tree->GetListWindow();
    const SIZE size = PaletteSize();
    if (!m_hWnd) {
        LPCTSTR windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
        if (!CreateEx(WS_EX_TOOLWINDOW, windowClass, u"", WS_POPUP | WS_BORDER, CRect(0, 0, size.cx, size.cy), list, 0))
            return;
        const int top = size.cy - kButtonHeight;
        m_moreColors.Create(u"BUTTON", u"More Colors...", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                            CRect(kOrigin, top, size.cx - kOrigin, size.cy - kOrigin), this, kMoreColorsId);
        if (CFont* font = CPropTree::GetSharedFont()) m_moreColors.SetFont(font);
    }
    // The value rectangle is in the list window's coordinates, while a popup is placed in screen
    // coordinates.
    POINT below{m_valueRect.left, m_valueRect.bottom};
    ::ClientToScreen(list->m_hWnd, &below);
    SetWindowPos(nullptr, below.x, below.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    // The palette needs the focus to receive Escape, and to notice through OnKillFocus that the
    // user has gone elsewhere.
    SetFocus();
}

void CPropTreeItemColor::EndEdit()
{
    if (m_hWnd) ShowWindow(SW_HIDE);
}

void CPropTreeItemColor::Choose(COLORREF color)
{
    // Clearing first frees whatever the old value owned, such as a string, before the type is
    // overwritten.
    VariantClear(&m_color);
    m_color.vt = VT_I4;
    m_color.lVal = static_cast<LONG>(color);
    CPropTreeScriptBridge* bridge = CPropTreeScriptBridge::Installed();
    if (bridge && m_scriptObject) bridge->SetValueFromEditor(m_scriptObject, m_color, (m_tree ? m_tree->GetEditorCookie() : CPropTree::kEditorCookie), nullptr);
    // Comes after the store, so the property already holds the new colour when the tree is
    // notified.
    CommitChanges();
}

void CPropTreeItemColor::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    const COLORREF current = GetColor();
    for (int i = 0; i < kColors; ++i) {
        const int x = kOrigin + (i % kColumns) * kGrid;
        const int y = kOrigin + (i / kColumns) * kGrid;
        CRect swatch(x, y, x + kSwatch, y + kSwatch);
        // The black frame reaches 2 pixels beyond the swatch, which fits in the 5 pixel gap. It is
        // painted first so that the swatch covers its middle.
        if (PaletteColor(i) == current) {
            CRect frame = swatch;
            frame.InflateRect(2, 2);
            dc.FillSolidRect(&frame, RGB(0, 0, 0));
        }
        dc.DrawEdge(&swatch, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        dc.FillSolidRect(&swatch, PaletteColor(i));
    }
}

void CPropTreeItemColor::OnLButtonUp(UINT, CPoint point)
{
    const int index = SwatchAt(point);
    if (index >= 0) Choose(PaletteColor(index));
}

void CPropTreeItemColor::OnKeyDown(UINT key, UINT, UINT)
{
    // Nothing is stored here, but the tree still gets its item-changed notification from
    // CommitChanges.
    if (key == VK_ESCAPE) CommitChanges();
}

void CPropTreeItemColor::OnKillFocus(CWnd* next)
{
    // The palette's own button and the colour dialog keep the edit going.
    if (m_inColorDialog || (next && (next == &m_moreColors || next->m_hWnd == m_moreColors.m_hWnd))) return;
    CommitChanges();
}

void CPropTreeItemColor::OnMoreColors()
{
    // Static, so the custom colours are shared by all colour rows and last until the program ends.
    static COLORREF custom[16] = {};
    CHOOSECOLOR cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = m_hWnd;
    cc.rgbResult = GetColor();
    cc.lpCustColors = custom;
    cc.Flags = CC_FULLOPEN | CC_ANYCOLOR | CC_RGBINIT;
    // The dialog takes the focus. Without this flag OnKillFocus would end the edit at once, and
    // the later commit from Choose would return early without notifying the tree of the new
    // colour.
    m_inColorDialog = true;
    const bool chosen = ::ChooseColor(&cc) != FALSE;
    m_inColorDialog = false;
    if (chosen)
        Choose(cc.rgbResult);
    else
        CommitChanges();
}
