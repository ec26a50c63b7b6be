/*
 * Separates motion from drawing: StepIt and SetColors only change fields and invalidate, and
 * OnPaint works the pixels out afresh from them. Neither needs a window, so both may be called
 * before one exists.
 */
#include "controls/CEZSnakeCtrl.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/afxmsg.h"

IMPLEMENT_DYNAMIC(CEZSnakeCtrl, CStatic)

BEGIN_MESSAGE_MAP(CEZSnakeCtrl, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

void CEZSnakeCtrl::SetColors(COLORREF start, COLORREF end)
{
    m_start = start;
    m_end = end;
    if (m_hWnd) Invalidate(FALSE);
}

int CEZSnakeCtrl::StepIt()
{
    m_nPos += m_nDirection;
    // The far end is tested, so positions run from 0 to 60: a step from 59 gives 60, 60 + 40
    // reaches 100, and the next step goes back to 59.
    if (m_nPos + kLength >= kMax) {
        m_nPos = kMax - kLength;
        m_nDirection = -1;
    } else if (m_nPos <= 0) {
        m_nPos = 0;
        m_nDirection = 1;
    }
    if (m_hWnd) Invalidate(FALSE);
    return m_nPos;
}

void CEZSnakeCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(255, 255, 255));
    const int width = client.Width();
    const int from = client.left + m_nPos * width / kMax;
    const int to = client.left + (m_nPos + kLength) * width / kMax;
    // One less than the pixel count, so the last column gets exactly m_end; at least 1, as mix
    // divides by it.
    const int span = to - from > 1 ? to - from - 1 : 1;
    for (int x = from; x < to; ++x) {
        const int k = x - from;
        auto mix = [&](int a, int b) { return a + (b - a) * k / span; };
        const COLORREF c = RGB(mix(GetRValue(m_start), GetRValue(m_end)), mix(GetGValue(m_start), GetGValue(m_end)),
                               mix(GetBValue(m_start), GetBValue(m_end)));
        dc.FillSolidRect(x, client.top, 1, client.Height(), c);
    }
}
