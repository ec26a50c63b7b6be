/*
 * Draws a list box in the scheme's colours and passes Enter to its parent. All boxes share one
 * brush, held with the colour it was made from; SharedBrush checks that colour at each request, so
 * a scheme change is picked up without a notice to the boxes. Items are drawn and measured from
 * the text the list itself holds.
 */
#include "mainframe/CZvListBox.h"

#include "mainframe/SchemeItemDrawing.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/keyboard.h"

IMPLEMENT_DYNAMIC(CZvListBox, CListBox)

BEGIN_MESSAGE_MAP(CZvListBox, CListBox)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

namespace {

COLORREF Background() { return SchemeColor(u"background window", COLOR_WINDOW); }
COLORREF PlainText() { return SchemeColor(u"plain text", COLOR_WINDOWTEXT); }

struct Shared {
    // Null means no brush has been made yet; the colour beside it counts only once there is one,
    // so the initial 0 isn't taken for black.
    HBRUSH brush = nullptr;
    COLORREF color = 0;
};

Shared& TheShared()
{
    static Shared shared;
    return shared;
}

// A brush kept with the first colour would paint the old background after
// the scheme changed.
void RenewBrush(bool always)
{
    Shared& s = TheShared();
    const COLORREF color = Background();
    if (s.brush && !always && s.color == color) return;
    // The old handle dies here for every list box, so callers ask SharedBrush each time instead of
    // keeping its result.
    if (s.brush) ::DeleteObject(s.brush);
    s.brush = ::CreateSolidBrush(color);
    s.color = color;
}

void PaintColors(CDC* pDC)
{
    if (!pDC) return;
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(PlainText());
    pDC->SetBkColor(Background());
}

} // namespace

CZvListBox::CZvListBox() { RenewBrush(false); }

CZvListBox::~CZvListBox() = default;

HBRUSH CZvListBox::SharedBrush()
{
    RenewBrush(false);
    return TheShared().brush;
}

void CZvListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (!lpDrawItemStruct) return;
    const int index = static_cast<int>(lpDrawItemStruct->itemID);
    // An itemID of 0xFFFFFFFF, as for an empty list, becomes -1 and draws nothing.
    if (index < 0 || index >= GetCount()) return;
    CString text;
    GetText(index, text);
    DrawSchemeItem(*lpDrawItemStruct, text, nullptr);
}

void CZvListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    if (!lpMeasureItemStruct) return;
    CString text;
    const int index = static_cast<int>(lpMeasureItemStruct->itemID);
    if (index >= 0 && index < GetCount()) GetText(index, text);
    MeasureSchemeItem(m_hWnd, text, nullptr, *lpMeasureItemStruct);
}

// The items' data belongs to whoever stored it.
void CZvListBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CZvListBox::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        // Posted, not sent: the parent acts after this method has returned, so it isn't run from
        // inside the list's key handling.
        if (CWnd* parent = GetParent()) parent->PostMessage(kEnterMessage, 0, VK_RETURN);
        return TRUE;
    }
    return CListBox::PreTranslateMessage(pMsg);
}

BOOL CZvListBox::OnEraseBkgnd(CDC* pDC)
{
    PaintColors(pDC);
    FillClientArea(m_hWnd, pDC->GetSafeHdc(), Background());
    return TRUE;
}

HBRUSH CZvListBox::OnCtlColor(CDC* pDC, CWnd*, UINT)
{
    PaintColors(pDC);
    const HBRUSH brush = SharedBrush();
    if (pDC) ::SelectObject(pDC->GetSafeHdc(), brush);
    return brush;
}

HBRUSH CZvListBox::CtlColor(CDC* pDC, UINT)
{
    PaintColors(pDC);
    return SharedBrush();
}

void CZvListBox::OnSysColorChange()
{
    Default();
    // Forced even if the colour is the same. With three boxes the brush is made three times, and
    // later colour requests get the last one.
    RenewBrush(true);
    Invalidate();
}
