/*
 * Runs a number field whose text is the value itself: no separate number is stored, so each step,
 * paint and read parses the edit's text again. Arrow presses, timer ticks and the edit's step
 * messages all end in Step, which writes the new text and repaints. The edit is created in
 * OnCreate, and before that or after OnDestroy the setters do nothing and the getters report
 * FALSE. The range limits stepping only; text that is typed or set is not clamped to it.
 */
#include "controls/optiontree/COptionTreeSpinnerButton.h"

#include "controls/optiontree/COptionTree.h"
#include "controls/optiontree/NumberText.h"

#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/sysparams.h"
#include "platform/win/winuser.h"

#include <climits>
#include <limits>

IMPLEMENT_DYNAMIC(COptionTreeSpinnerButton, CWnd)

BEGIN_MESSAGE_MAP(COptionTreeSpinnerButton, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_MOVE()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_TIMER()
    ON_MESSAGE(SPM_EDITCHANGED, OnEditChanged)
    ON_MESSAGE(SPM_STEPUP, OnStepUp)
    ON_MESSAGE(SPM_STEPDOWN, OnStepDown)
END_MESSAGE_MAP()

COptionTreeSpinnerButton::~COptionTreeSpinnerButton()
{
    if (m_hWnd) DestroyWindow();
}

// Sets the mask's bits only for TRUE itself; another value, even a nonzero one, clears them.
void COptionTreeSpinnerButton::SetOption(DWORD mask, BOOL set)
{
    if (set == 1) m_options |= mask;
    else m_options &= ~mask;
}

int COptionTreeSpinnerButton::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1) return -1;
    CRect client;
    GetClientRect(&client);
    // The arrows keep the right 17 pixels: a client 100 wide leaves the edit 83. PlaceEdit repeats
    // this sum on each move and resize, so the two must agree.
    client.right -= kArrowWidth;
    m_edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, client, this, kEditId);
    m_edit.SetSel(0, 0);
    if (CFont* font = COptionTree::GetNormalFont()) m_edit.SetFont(font);
    m_edit.ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
    // Until this call the edit has no spinner to notify, so changes during its creation send
    // nothing.
    m_edit.SetOwner(this);
    // Repeat timing from the keyboard settings.
    int delay = 0;
    // The setting runs from 0 to 3 in steps of about a quarter second: 1 gives (1 + 1) * 250 = 500
    // ms, which is also the fallback.
    m_firstDelay = ::SystemParametersInfo(SPI_GETKEYBOARDDELAY, 0, &delay, 0) ? (delay + 1) * 250 : 500;
    DWORD speed = 0;
    // The speed runs from 0 to 31, a higher one meaning a shorter wait: 0 gives 400 ms and 31
    // gives 400 - 372 = 28 ms.
    m_interval = ::SystemParametersInfo(SPI_GETKEYBOARDSPEED, 0, &speed, 0) ? 400 - 12 * speed : 200;
    return 0;
}

void COptionTreeSpinnerButton::OnDestroy()
{
    if (m_edit.m_hWnd) m_edit.DestroyWindow();
    Default();
}

void COptionTreeSpinnerButton::PlaceEdit()
{
    if (!m_edit.m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    client.right -= kArrowWidth;
    m_edit.SetWindowPos(nullptr, client.left, client.top, client.Width(), client.Height(),
                        SWP_NOZORDER | SWP_SHOWWINDOW);
}

void COptionTreeSpinnerButton::OnMove(int, int)
{
    PlaceEdit();
    Default();
}

void COptionTreeSpinnerButton::OnSize(UINT, int, int)
{
    PlaceEdit();
    Default();
}

void COptionTreeSpinnerButton::SetEditDouble(double value)
{
    if (m_edit.m_hWnd) m_edit.SetWindowText(optiontree::WriteNumberText(value));
}

void COptionTreeSpinnerButton::SetEditFloat(float value)
{
    if (m_edit.m_hWnd) m_edit.SetWindowText(optiontree::WriteNumberText(value));
}

void COptionTreeSpinnerButton::SetEditInt(int value)
{
    CString text;
    text.Format(u"%d", value);
    if (m_edit.m_hWnd) m_edit.SetWindowText(text);
}

void COptionTreeSpinnerButton::SetEditLong(long value)
{
    SetEditInt(static_cast<int>(value));
}

// Goes through int, so a value above INT_MAX is shown as negative: 4294967295 appears as -1.
// GetEditDword casts the same way back and returns the original.
void COptionTreeSpinnerButton::SetEditDword(DWORD value)
{
    SetEditInt(static_cast<int>(value));
}

CString COptionTreeSpinnerButton::GetEditText() const
{
    CString text;
    if (m_edit.m_hWnd) m_edit.GetWindowText(text);
    return text;
}

BOOL COptionTreeSpinnerButton::IsNumeric(const CString& text)
{
    double unused = 0;
    return optiontree::ReadNumberText(text, unused);
}

// FALSE means only that the edit has no window. Text that is not a number gives TRUE with 0, so a
// caller that must tell the two apart has to ask IsNumeric.
BOOL COptionTreeSpinnerButton::GetEditDouble(double& value) const
{
    value = 0;
    if (!m_edit.m_hWnd) return FALSE;
    optiontree::ReadNumberText(GetEditText(), value);
    return TRUE;
}

BOOL COptionTreeSpinnerButton::GetEditFloat(float& value) const
{
    double read = 0;
    const BOOL ok = GetEditDouble(read);
    value = static_cast<float>(read);
    return ok;
}

// A fraction is cut off and a number outside int counts as unreadable: "12.9" gives 12,
// "3000000000" gives 0, both with TRUE.
BOOL COptionTreeSpinnerButton::GetEditInt(int& value) const
{
    value = 0;
    if (!m_edit.m_hWnd) return FALSE;
    long long read = 0;
    if (optiontree::ReadWholeNumberText(GetEditText(), INT_MIN, INT_MAX, read)) value = static_cast<int>(read);
    return TRUE;
}

BOOL COptionTreeSpinnerButton::GetEditLong(long& value) const
{
    int read = 0;
    const BOOL ok = GetEditInt(read);
    value = read;
    return ok;
}

BOOL COptionTreeSpinnerButton::GetEditDword(DWORD& value) const
{
    int read = 0;
    const BOOL ok = GetEditInt(read);
    value = static_cast<DWORD>(read);
    return ok;
}

double COptionTreeSpinnerButton::GetValue() const
{
    double value = 0;
    GetEditDouble(value);
    return value;
}

void COptionTreeSpinnerButton::Redraw()
{
    if (!m_hWnd) return;
    InvalidateRect(nullptr, FALSE);
    UpdateWindow();
}

void COptionTreeSpinnerButton::Step(bool up)
{
    double value = 0;
    GetEditDouble(value);
    const bool wrap = (m_options & OTREESB_WRAPAROUND) != 0;
    if (up) {
        if (wrap) SetEditDouble(value + 1 > m_upper ? m_lower : value + 1);
        else if (value + 1 <= m_upper) SetEditDouble(value + 1);
    } else {
        if (wrap) SetEditDouble(value - 1 < m_lower ? m_upper : value - 1);
        else if (value - 1 >= m_lower) SetEditDouble(value - 1);
    }
    Redraw();
}

// The arrows split the height at its integer half: in a client 100 by 21, up covers x 83 to 98 and
// y 0 to 10, down the same x and y 10 to 21. PtInRect leaves out the right and bottom edges, so no
// point belongs to both.
CRect COptionTreeSpinnerButton::GetUpRect() const
{
    CRect client;
    GetClientRect(&client);
    return CRect(client.right - kArrowWidth, client.top, client.right - 2, client.Height() / 2);
}

CRect COptionTreeSpinnerButton::GetDownRect() const
{
    CRect client;
    GetClientRect(&client);
    return CRect(client.right - kArrowWidth, client.Height() / 2, client.right - 2, client.bottom);
}

BOOL COptionTreeSpinnerButton::OnEraseBkgnd(CDC*)
{
    // Nothing is erased because OnPaint fills the client from a bitmap in one copy; erasing first
    // would flicker.
    return FALSE;
}

void COptionTreeSpinnerButton::OnPaint()
{
    // Constructed before the early returns, since it is what validates the update region; without
    // it WM_PAINT would keep coming.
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
    const double value = GetValue();
    const bool wrap = (m_options & OTREESB_WRAPAROUND) != 0;
    CRect up = GetUpRect(), down = GetDownRect();
    dc.DrawFrameControl(&up, DFC_SCROLL,
                        DFCS_SCROLLUP | (m_upPressed ? DFCS_PUSHED : 0) |
                            (!wrap && m_upper <= value ? DFCS_INACTIVE : 0));
    dc.DrawFrameControl(&down, DFC_SCROLL,
                        DFCS_SCROLLDOWN | (m_downPressed ? DFCS_PUSHED : 0) |
                            (!wrap && m_lower >= value ? DFCS_INACTIVE : 0));
    paint.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
    // The bitmap is destroyed before the DC, being declared later, and GDI cannot delete a bitmap
    // that is still selected.
    dc.SelectObject(oldBitmap);
}

void COptionTreeSpinnerButton::OnLButtonDown(UINT, CPoint point)
{
    m_upPressed = m_downPressed = FALSE;
    m_pressPoint = point;
    if (GetUpRect().PtInRect(point)) {
        m_upPressed = TRUE;
        Step(true);
    } else if (GetDownRect().PtInRect(point)) {
        m_downPressed = TRUE;
        Step(false);
    }
    Redraw();
    // The timer starts even when the press hit neither arrow; OnTimer then finds no arrow at the
    // press point and does nothing.
    KillTimer(kRepeatTimer);
    m_firstTick = TRUE;
    SetTimer(kRepeatTimer, m_firstDelay, nullptr);
    Default();
}

void COptionTreeSpinnerButton::OnTimer(UINT_PTR id)
{
    if (id != kRepeatTimer) {
        Default();
        return;
    }
    if (m_firstTick) {
        m_firstTick = FALSE;
        // Setting a timer with the same id replaces the running one, so the wait changes from the
        // first delay to the repeat interval.
        SetTimer(kRepeatTimer, m_interval, nullptr);
    }
    // Steps follow the press, wherever the pointer went since.
    if (GetUpRect().PtInRect(m_pressPoint)) Step(true);
    else if (GetDownRect().PtInRect(m_pressPoint)) Step(false);
}

void COptionTreeSpinnerButton::OnLButtonUp(UINT, CPoint)
{
    KillTimer(kRepeatTimer);
    m_upPressed = m_downPressed = FALSE;
    Redraw();
    Default();
}

LRESULT COptionTreeSpinnerButton::OnEditChanged(WPARAM, LPARAM)
{
    // The arrows are greyed by the value, so new text can change how they look.
    Redraw();
    return 0;
}

LRESULT COptionTreeSpinnerButton::OnStepUp(WPARAM, LPARAM)
{
    Step(true);
    return 0;
}

LRESULT COptionTreeSpinnerButton::OnStepDown(WPARAM, LPARAM)
{
    Step(false);
    return 0;
}
