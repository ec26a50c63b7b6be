/*
 * Shows one entry of a comma-separated list beside the caret and follows the typing to choose the
 * entry. The constructor splits the list, measures the window and pushes the popup on a shared
 * stack; UM_POPUP_SHOW and UM_POPUP_HIDE pass the screen, the capture and the focus between the
 * top popup and the one beneath it. A shown popup holds the keyboard focus itself, so its key
 * handlers forward to the view and ask it to keep a caret. ClosePopup ends in deleting the object,
 * so no member may be touched after it.
 */
#include "editor/view/CAutoCompletePopup.h"

#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"
#include "editor/view/CSourceEdit.h"

#include "platform/base/wstring.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {

// The stack does not own the popups: a popup adds itself at the end of its constructor and takes
// itself out in its destructor.
std::vector<CAutoCompletePopup*>& PopupStack()
{
    static std::vector<CAutoCompletePopup*> stack;
    return stack;
}

// The editor font of the colour scheme, or a fixed-pitch default.
LOGFONTW PopupFont()
{
    // A plain-text item with an empty face name counts as having no font, so the default below is
    // used.
    if (CSyntaxColorItem* plain = SyntaxPlainText(); plain && plain->m_logFont.lfFaceName[0])
        return plain->m_logFont;
    LOGFONTW lf{};
    lf.lfHeight = -13;
    lf.lfWeight = FW_NORMAL;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    ::lstrcpyn(lf.lfFaceName, u"Monospace", LF_FACESIZE);
    return lf;
}

constexpr LPCTSTR kMore = u", ...";

} // namespace

BEGIN_MESSAGE_MAP(CAutoCompletePopup, CWnd)
    ON_MESSAGE(UM_POPUP_SHOW, OnPopupShow)
    ON_MESSAGE(UM_POPUP_HIDE, OnPopupHide)
    ON_WM_PAINT()
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_CHAR()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

const std::vector<CAutoCompletePopup*>& CAutoCompletePopup::OpenPopups() { return PopupStack(); }

void CAutoCompletePopup::CloseForView(CSourceEdit* view)
{
    // Closing a popup erases it from the stack, so the matches are copied out before the loop that
    // closes them.
    std::vector<CAutoCompletePopup*> mine;
    for (CAutoCompletePopup* popup : PopupStack())
        if (popup->m_pView == view) mine.push_back(popup);
    // The view pointers are cleared before the first close, because destroying the newest popup
    // shows the one beneath again, and OnPopupShow would then call into the view that is going
    // away.
    for (CAutoCompletePopup* popup : mine) popup->m_pView = nullptr;
    for (auto it = mine.rbegin(); it != mine.rend(); ++it) (*it)->ClosePopup();
}

CAutoCompletePopup::CAutoCompletePopup(LPCTSTR entries, CSourceEdit* view, LPCTSTR caption)
    : m_strEntries(entries ? entries : u""), m_pView(view), m_strCaption(caption ? caption : u"")
{
    // Split at every comma, keeping the spaces: an entry is shown as written.
    int start = 0;
    // "a, b" gives "a" and " b"; an empty list gives one empty entry, so there is at least one.
    for (;;) {
        const int comma = m_strEntries.Find(u',', start);
        if (comma < 0) {
            m_entries.push_back(m_strEntries.Mid(start));
            break;
        }
        m_entries.push_back(m_strEntries.Mid(start, comma - start));
        start = comma + 1;
    }

    LPCTSTR cls = AfxRegisterWndClass(0);
    // Without a window the popup stays off the stack, and ClosePopup deletes it directly.
    if (!CreateEx(0, cls, u"", WS_POPUP, 0, 0, 0, 0, view ? view->GetSafeHwnd() : nullptr, nullptr)) return;

    LOGFONTW lf = PopupFont();
    CFont font;
    font.CreateFontIndirect(&lf);
    {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(&font);
        m_margin = dc.GetTextExtent(u"_", 1);
        int widest = 0;
        for (const CString& e : m_entries) widest = std::max(widest, static_cast<int>(dc.GetTextExtent(e).cx));
        // Room for the widest entry, the five characters of the tail and six underscore widths,
        // for example 80 + 35 + 6 * 7 = 157 pixels before a caption is added.
        m_nWidth = widest + dc.GetTextExtent(kMore, 5).cx + 6 * m_margin.cx;
        if (!m_strCaption.IsEmpty()) m_nWidth += dc.GetTextExtent(m_strCaption).cx;
        TEXTMETRICW tm{};
        ::GetTextMetrics(dc.m_hDC, &tm);
        m_nHeight = tm.tmHeight + 1;
        dc.SelectObject(old);
    }
    PlacePopup();

    auto& stack = PopupStack();
    // The hide goes out before the push, while the back of the stack is still the previous popup.
    // Showing comes last because it needs the size computed above.
    if (!stack.empty()) stack.back()->SendMessage(UM_POPUP_HIDE);
    stack.push_back(this);
    SendMessage(UM_POPUP_SHOW);
}

CAutoCompletePopup::~CAutoCompletePopup()
{
    // Popups close newest first; one closed out of turn (its view went)
    // leaves the others as they are.
    auto& stack = PopupStack();
    const auto it = std::find(stack.begin(), stack.end(), this);
    if (it == stack.end()) return;
    // Must be worked out before erase, which invalidates the iterator.
    const bool newest = it + 1 == stack.end();
    stack.erase(it);
    if (newest && !stack.empty()) stack.back()->SendMessage(UM_POPUP_SHOW);
}

BOOL CAutoCompletePopup::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                                CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    return CWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
}

void CAutoCompletePopup::PlacePopup()
{
    if (!m_hWnd || !m_pView || !m_pView->GetSafeHwnd()) return;
    const int lineHeight = m_pView->GetLineHeight();
    CPoint at = m_pView->PositionToPoint(m_pView->GetSelectionStart());
    at.y += lineHeight;
    m_pView->ClientToScreen(&at);
    CRect client;
    m_pView->GetClientRect(&client);
    m_pView->ClientToScreen(&client);
    while (at.x + m_nWidth > client.right && at.x > 0) at.x -= 10;
    // Undoes the step below the line and leaves half a line of air: with line height 16, popup
    // height 17 and the caret line at 400, y goes from 416 to 375 and the popup ends at 392.
    if (at.y + m_nHeight > client.bottom) at.y -= lineHeight + lineHeight / 2 + m_nHeight;
    SetWindowPos(nullptr, at.x, at.y, m_nWidth, m_nHeight, SWP_NOACTIVATE | SWP_NOZORDER);
}

void CAutoCompletePopup::LetGo()
{
    // If another window has taken the capture since, it keeps it.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    if (m_pView && m_pView->GetSafeHwnd()) m_pView->SetCaretVisible(false);
}

void CAutoCompletePopup::ClosePopup()
{
    LetGo();
    // The window's end deletes the popup (PostNcDestroy).
    if (m_hWnd) DestroyWindow();
    else delete this;
}

void CAutoCompletePopup::PostNcDestroy() { delete this; }

LRESULT CAutoCompletePopup::OnPopupShow(WPARAM, LPARAM)
{
    PlacePopup();
    ShowWindow(SW_SHOWNA);
    SetCapture();
    SetFocus();
    // Taking the focus makes the view destroy its caret in OnKillFocus, so the request to show it
    // again has to follow SetFocus.
    if (m_pView && m_pView->GetSafeHwnd()) m_pView->SetCaretVisible(true);
    m_bHasCapture = true;
    return 0;
}

LRESULT CAutoCompletePopup::OnPopupHide(WPARAM, LPARAM)
{
    LetGo();
    ShowWindow(SW_HIDE);
    return 0;
}

void CAutoCompletePopup::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, RGB(255, 255, 128));
    CBrush black;
    black.CreateSolidBrush(RGB(0, 0, 0));
    dc.FrameRect(&r, &black);

    LOGFONTW lf = PopupFont();
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* old = dc.SelectObject(&font);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    // DT_NOPREFIX draws an ampersand as written instead of underlining the next character.
    constexpr UINT kFormat = DT_NOPREFIX | DT_WORDBREAK;
    CRect text = r;
    text.left += m_margin.cx;
    if (m_nCurrent >= 0 && m_nCurrent < GetEntryCount()) {
        if (!m_strCaption.IsEmpty()) {
            dc.DrawText(m_strCaption, &text, kFormat);
            text.left += dc.GetTextExtent(m_strCaption).cx + m_margin.cx;
        }
        CString number;
        number.Format(u"%d: ", m_nCurrent + 1);
        dc.DrawText(number, &text, kFormat);
        text.left += dc.GetTextExtent(number).cx;
        const CString& entry = m_entries[m_nCurrent];
        dc.DrawText(entry, &text, kFormat);
        if (m_nCurrent + 1 < GetEntryCount()) {
            text.left += dc.GetTextExtent(entry).cx;
            dc.DrawText(kMore, 5, &text, kFormat);
        }
    }
    dc.SelectObject(old);

    // Another window took the focus away: every key must still come here.
    if (!m_bHasCapture) {
        SetCapture();
        SetFocus();
        if (m_pView && m_pView->GetSafeHwnd()) m_pView->SetCaretVisible(true);
        m_bHasCapture = true;
    }
}

void CAutoCompletePopup::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    // OnPaint sees the cleared flag at the next paint and takes the capture and the focus back.
    m_bHasCapture = false;
}

void CAutoCompletePopup::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // These two keys end here and are not passed on to the view.
    if (nChar == VK_END || nChar == VK_ESCAPE) {
        ClosePopup();
        return;
    }
    if (m_pView) m_pView->SendMessage(WM_KEYDOWN, nChar, KeyData(nRepCnt, nFlags));
}

void CAutoCompletePopup::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_pView) m_pView->SendMessage(WM_KEYUP, nChar, KeyData(nRepCnt, nFlags));
}

void CAutoCompletePopup::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // The depth starts at 1, inside the call's own parenthesis. Typing "f(a,b),c)" goes to 2 at
    // "(", ignores the inner comma, returns to 1, moves to the next entry at the outer comma and
    // closes at 0.
    if (nChar == u'(') {
        ++m_nDepth;
    } else if (nChar == u')') {
        --m_nDepth;
    } else if (nChar == u',' && m_nDepth == 1) {
        if (m_nCurrent + 1 >= GetEntryCount()) {
            // A comma after the last entry still reaches the view, and it is sent first because
            // closing deletes this object.
            if (m_pView) m_pView->SendMessage(WM_CHAR, nChar, KeyData(nRepCnt, nFlags));
            ClosePopup();
            return;
        }
        ++m_nCurrent;
        Invalidate();
    }
    if (m_pView) m_pView->SendMessage(WM_CHAR, nChar, KeyData(nRepCnt, nFlags));
    // The caret moved with what was typed; a comma, a new line or a tab may
    // have taken it elsewhere.
    if (nChar == u',' || nChar == u'\r' || nChar == u'\t') PlacePopup();
    if (m_nDepth <= 0) ClosePopup();
}

void CAutoCompletePopup::OnLButtonDown(UINT nFlags, CPoint point)
{
    // A click on the view's text keeps the popup; any other click closes it.
    CRect client;
    GetClientRect(&client);
    // With the capture held, clicks elsewhere arrive here too, in the popup's client coordinates,
    // so a point outside the client area is a click on something else.
    if (!client.PtInRect(point) && m_pView && m_pView->GetSafeHwnd()) {
        CPoint screen = point;
        ClientToScreen(&screen);
        if (::WindowFromPoint(screen) == m_pView->GetSafeHwnd()) {
            CWnd::OnLButtonDown(nFlags, point);
            return;
        }
    }
    ClosePopup();
}
