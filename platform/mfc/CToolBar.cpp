/*
 * Runs a bar of command buttons on a toolbar control window. LoadToolBar looks up a registered
 * template, turns its ids into buttons, sets the sizes and then cuts a bitmap strip into an image
 * list. The control's window holds the buttons, and the bar reads them back by message when it
 * measures, hit-tests or updates them; the bar itself keeps the sizes and owns the image list.
 * OnUpdateCmdUI walks the buttons with a CToolCmdUI, whose changes come back through
 * GetButtonStyle and SetButtonStyle. The window has to exist before buttons are set.
 */
#include "platform/mfc/CToolBar.h"

#include "platform/gdi/icon.h"
#include "platform/gdi/imagelist.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"
#include "platform/win/commctrl/toolbar.h"

#include <algorithm>
#include <map>
#include <mutex>

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

namespace {
// In pixels. It is passed in the image field, which for a separator holds a width instead of an
// image index.
constexpr int kSeparatorWidth = 6;

// The lock and the map are function-local statics, built on first use, so a template can be
// registered from another file's static initializer in whatever order the files are initialized.
std::mutex& TemplateLock()
{
    static std::mutex m;
    return m;
}
// Callers hold TemplateLock() while they use the map.
std::map<UINT, ToolBarTemplate>& Templates()
{
    static std::map<UINT, ToolBarTemplate> t;
    return t;
}

// A toolbar button as an update handler sees it.
class CToolCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override
    {
        // Marks the enabled state as decided by a handler.
        m_bEnableChanged = TRUE;
        auto* bar = static_cast<CToolBar*>(m_pOther);
        UINT style = bar->GetButtonStyle(static_cast<int>(m_nIndex)) & ~TBBS_DISABLED;
        // A button disabled while held down must not stay pressed.
        if (!bOn) style = (style | TBBS_DISABLED) & ~TBBS_PRESSED;
        bar->SetButtonStyle(static_cast<int>(m_nIndex), style);
    }
    void SetCheck(int nCheck) override
    {
        auto* bar = static_cast<CToolBar*>(m_pOther);
        // Both marks are cleared first, so going from 2 to 1 replaces indeterminate with checked,
        // and 0 leaves neither.
        UINT style = bar->GetButtonStyle(static_cast<int>(m_nIndex)) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
        if (nCheck == 1) style |= TBBS_CHECKED;
        else if (nCheck == 2) style |= TBBS_INDETERMINATE;
        // The check style is added even when nCheck is 0, so a button turns into a check button
        // the first time a handler calls this. Later Enable calls keep the style, since they start
        // from the current one.
        bar->SetButtonStyle(static_cast<int>(m_nIndex), style | TBBS_CHECKBOX);
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    void SetText(LPCTSTR) override {}  // buttons keep their text
};
} // namespace

void RegisterToolBarTemplate(UINT id, ToolBarTemplate tmpl)
{
    std::lock_guard<std::mutex> g(TemplateLock());
    // Registering an id a second time replaces its template.
    Templates()[id] = std::move(tmpl);
}

// The lock covers only the lookup. std::map does not move its elements, so the pointer stays valid
// when other ids are registered, while registering the same id again overwrites the object it
// points to.
const ToolBarTemplate* FindToolBarTemplate(UINT id)
{
    std::lock_guard<std::mutex> g(TemplateLock());
    auto it = Templates().find(id);
    return it == Templates().end() ? nullptr : &it->second;
}

CToolBar::CToolBar()
{
    m_cxLeftBorder = m_cxRightBorder = 2;
    m_cyTopBorder = m_cyBottomBorder = 2;
}

CToolBar::~CToolBar()
{
    // The window goes first because it draws with the image list, which belongs to this object and
    // not to the control.
    if (m_hWnd) DestroyWindow();
    if (m_hImageList) ImageList_Destroy(m_hImageList);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // Hands the current borders back to CreateEx, so the constructor's 2 pixels stay; CreateEx's
    // own default would make them 0. The control style of 0 leaves the flat look off.
    return CreateEx(pParentWnd, 0, dwStyle, CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder),
                    nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID)
{
    SetBorders(&rcBorders);
    // The CBRS_ bits describe the bar, so they go to m_dwStyle and are cleared from the window
    // style, where the control would read them as styles of its own.
    m_dwStyle = dwStyle & CBRS_ALL;
    if (nID == AFX_IDW_TOOLBAR) m_dwStyle |= CBRS_HIDE_INPLACE;
    dwStyle &= ~CBRS_ALL;
    // The bar places and sizes the control itself.
    dwStyle |= CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE | dwCtrlStyle;
    if (m_dwStyle & CBRS_TOOLTIPS) dwStyle |= TBSTYLE_TOOLTIPS;
    ::InitCommonControls();
    if (!CWnd::Create(TOOLBARCLASSNAME, nullptr, dwStyle, CRect(0, 0, 0, 0), pParentWnd, nID)) return FALSE;
    // The control has to know the size of TBBUTTON before buttons are added.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    SetSizes(m_sizeButton, m_sizeImage);
    return TRUE;
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage)
{
    m_sizeButton = sizeButton;
    m_sizeImage = sizeImage;
    // Before the window exists the sizes are only stored; CreateEx calls this again with them once
    // it does.
    if (!m_hWnd) return;
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELONG(sizeImage.cx, sizeImage.cy));
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELONG(sizeButton.cx, sizeButton.cy));
    Invalidate();
}

BOOL CToolBar::LoadToolBar(UINT nIDResource)
{
    const ToolBarTemplate* tmpl = FindToolBarTemplate(nIDResource);
    if (!tmpl || tmpl->cx <= 0 || tmpl->cy <= 0) {
        ::SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return FALSE;
    }
    // Working from a copy keeps the ids and sizes steady if the template is registered again
    // during the load.
    const ToolBarTemplate copy = *tmpl;
    if (!SetButtons(copy.items.data(), static_cast<int>(copy.items.size()))) return FALSE;
    // A button is 7 pixels wider and higher than its image: 16 by 15 gives 23 by 22, the same as
    // the default members. This has to come before LoadBitmap, because SetBitmap cuts the strip by
    // m_sizeImage.
    SetSizes(CSize(copy.cx + 7, copy.cy + 7), CSize(copy.cx, copy.cy));
    // If the bitmap cannot be loaded the result is FALSE, but the new buttons and sizes are
    // already in place.
    return LoadBitmap(copy.bitmap ? copy.bitmap : nIDResource);
}

BOOL CToolBar::LoadBitmap(UINT nIDResource)
{
    auto bmp = static_cast<HBITMAP>(
        ::LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource), IMAGE_BITMAP, 0, 0, 0));
    if (!bmp) return FALSE;
    // The image list takes a copy of the pixels, so the bitmap is deleted whether or not this
    // succeeds.
    const BOOL ok = SetBitmap(bmp);
    ::DeleteObject(bmp);
    return ok;
}

BOOL CToolBar::SetBitmap(HBITMAP hbmImageWell)
{
    BITMAP info{};
    if (!hbmImageWell || !::GetObject(hbmImageWell, sizeof info, &info) || m_sizeImage.cx <= 0 || m_sizeImage.cy <= 0)
        return FALSE;
    // A strip 64 pixels wide with images 16 wide gives 4. A strip narrower than one image still
    // asks for room for 1.
    const int count = std::max<int>(1, info.bmWidth / m_sizeImage.cx);
    HIMAGELIST list = ImageList_Create(m_sizeImage.cx, m_sizeImage.cy, ILC_COLOR24 | ILC_MASK, count, 4);
    if (!list) return FALSE;
    // Classic toolbar strips are light grey where they are transparent.
    if (ImageList_AddMasked(list, hbmImageWell, RGB(192, 192, 192)) < 0) {
        ImageList_Destroy(list);
        return FALSE;
    }
    // The control gets the new list before the old one is destroyed, so it is not left with a
    // freed handle. The failures above return earlier and leave the old images in use.
    if (m_hWnd) SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list));
    if (m_hImageList) ImageList_Destroy(m_hImageList);
    m_hImageList = list;
    if (m_hWnd) Invalidate();
    return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    if (!m_hWnd || nIDCount < 0) return FALSE;
    // The remaining buttons move down after each deletion, so deleting position 0 as many times as
    // there were buttons empties the bar.
    for (int n = GetCount(); n > 0; --n) SendMessage(TB_DELETEBUTTON, 0);
    std::vector<TBBUTTON> buttons(static_cast<size_t>(nIDCount));
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        TBBUTTON& b = buttons[static_cast<size_t>(i)];
        // No text. The zero from initialization would name the first entry of the control's string
        // list.
        b.iString = -1;
        // With a null lpIDArray each slot starts as a separator, a placeholder for SetButtonInfo
        // to replace.
        const UINT id = lpIDArray ? lpIDArray[i] : ID_SEPARATOR;
        b.fsState = TBSTATE_ENABLED;
        if (id == ID_SEPARATOR) {
            b.fsStyle = TBSTYLE_SEP;
            b.iBitmap = kSeparatorWidth;
        } else {
            b.idCommand = static_cast<int>(id);
            b.fsStyle = TBSTYLE_BUTTON;
            // Only real buttons use up an image: for a button, a separator and a button the images
            // are 0 and 1, with no gap in the strip for the separator.
            b.iBitmap = image++;
        }
    }
    if (nIDCount > 0 &&
        !SendMessage(TB_ADDBUTTONS, static_cast<WPARAM>(nIDCount), reinterpret_cast<LPARAM>(buttons.data())))
        return FALSE;
    // The new buttons come without the wrap state, so a vertical bar has to set it on them again.
    ApplyOrientation();
    return TRUE;
}

// Zero without a window, which turns the loops over the buttons into no-ops.
int CToolBar::GetCount() const { return m_hWnd ? static_cast<int>(SendMessage(TB_BUTTONCOUNT)) : 0; }

// Clears *pButton before asking, so after a failure (no window or a bad position) the caller finds
// zeros in it.
BOOL CToolBar::GetButton(int nIndex, TBBUTTON* pButton) const
{
    *pButton = TBBUTTON{};
    return m_hWnd && SendMessage(TB_GETBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(pButton));
}

int CToolBar::CommandToIndex(UINT nIDFind) const
{
    return m_hWnd ? static_cast<int>(SendMessage(TB_COMMANDTOINDEX, nIDFind)) : -1;
}

UINT CToolBar::GetItemID(int nIndex) const
{
    TBBUTTON b;
    // 0 can mean a bad position or a separator made by SetButtons, which leaves idCommand at 0.
    return GetButton(nIndex, &b) ? static_cast<UINT>(b.idCommand) : 0;
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    if (!m_hWnd || !SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect)))
        ::SetRectEmpty(lpRect);
}

UINT CToolBar::GetButtonStyle(int nIndex) const
{
    TBBUTTON b;
    if (!GetButton(nIndex, &b)) return 0;
    // Flipping the enabled bit makes an ordinary button's high word 0. State 0x04 (enabled) gives
    // 0, state 0x00 gives 0x00040000 (TBBS_DISABLED), and 0x05 (enabled and checked) gives
    // 0x00010000 (TBBS_CHECKED).
    return MAKELONG(b.fsStyle, static_cast<BYTE>(b.fsState ^ TBSTATE_ENABLED));
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    TBBUTTON b;
    if (!GetButton(nIndex, &b)) return;
    const BYTE style = static_cast<BYTE>(LOWORD(nStyle));
    // The same flip in reverse: a high word of 0x0004 becomes state 0, disabled, and a high word
    // of 0 becomes 0x04, enabled.
    const BYTE state = static_cast<BYTE>(HIWORD(nStyle) ^ TBSTATE_ENABLED);
    // Unchanged buttons are left alone: every idle pass sets them all.
    if (b.fsStyle == style && b.fsState == state) return;
    TBBUTTONINFO bi{};
    bi.cbSize = sizeof bi;
    // TBIF_BYINDEX makes the message's first argument a position; without it the control would
    // take the number for a command id.
    bi.dwMask = TBIF_BYINDEX | TBIF_STYLE | TBIF_STATE;
    bi.fsStyle = style;
    bi.fsState = state;
    SendMessage(TB_SETBUTTONINFO, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&bi));
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const
{
    TBBUTTON b;
    if (!GetButton(nIndex, &b)) {
        nID = 0;
        nStyle = 0;
        iImage = 0;
        return;
    }
    nID = static_cast<UINT>(b.idCommand);
    nStyle = MAKELONG(b.fsStyle, static_cast<BYTE>(b.fsState ^ TBSTATE_ENABLED));
    iImage = b.iBitmap;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage)
{
    TBBUTTON b;
    if (!GetButton(nIndex, &b)) return;
    TBBUTTONINFO bi{};
    bi.cbSize = sizeof bi;
    bi.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_STYLE | TBIF_STATE | TBIF_IMAGE;
    bi.idCommand = static_cast<int>(nID);
    bi.fsStyle = static_cast<BYTE>(LOWORD(nStyle));
    bi.fsState = static_cast<BYTE>(HIWORD(nStyle) ^ TBSTATE_ENABLED);
    // For a separator iImage is a width, so zero or a negative value becomes 6 and a positive one
    // is kept.
    if ((bi.fsStyle & TBSTYLE_SEP) && iImage <= 0) iImage = kSeparatorWidth;
    bi.iImage = iImage;
    SendMessage(TB_SETBUTTONINFO, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&bi));
    // The state just written replaced the wrap bit along with the others, so it is worked out
    // again from the orientation.
    ApplyOrientation();
    // A wider or narrower button changes the bar's size.
    if (CFrameWnd* pFrame = GetDockingFrame()) pFrame->DelayRecalcLayout();
}

BOOL CToolBar::SetButtonText(int nIndex, LPCTSTR lpszText)
{
    TBBUTTONINFO bi{};
    bi.cbSize = sizeof bi;
    bi.dwMask = TBIF_BYINDEX | TBIF_TEXT;
    // The local string keeps the text alive while the message is handled; a null lpszText sets an
    // empty text.
    CString text = lpszText ? lpszText : u"";
    bi.pszText = const_cast<LPWSTR>(static_cast<LPCTSTR>(text));
    if (!m_hWnd || !SendMessage(TB_SETBUTTONINFO, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&bi)))
        return FALSE;
    // New text can change the button's width, and with it the bar's size.
    if (CFrameWnd* pFrame = GetDockingFrame()) pFrame->DelayRecalcLayout();
    return TRUE;
}

CString CToolBar::GetButtonText(int nIndex) const
{
    WCHAR buffer[1024] = {};
    TBBUTTONINFO bi{};
    bi.cbSize = sizeof bi;
    bi.dwMask = TBIF_BYINDEX | TBIF_TEXT;
    bi.pszText = buffer;
    bi.cchText = static_cast<int>(std::size(buffer));
    // The message answers the button's position, or -1 on failure, so 0 is a success and only
    // negative values are rejected.
    if (!m_hWnd || SendMessage(TB_GETBUTTONINFO, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&bi)) < 0)
        return CString();
    return CString(buffer);
}

void CToolBar::ApplyOrientation()
{
    // A column needs the vertical bit without the horizontal one; with both or neither the buttons
    // lie in a row.
    const bool column = (m_dwStyle & CBRS_ORIENT_VERT) && !(m_dwStyle & CBRS_ORIENT_HORZ);
    for (int i = 0, n = GetCount(); i < n; ++i) {
        TBBUTTON b;
        if (!GetButton(i, &b)) continue;
        const BYTE state = column ? static_cast<BYTE>(b.fsState | TBSTATE_WRAP) : static_cast<BYTE>(b.fsState & ~TBSTATE_WRAP);
        // Buttons that already have the right wrap bit are sent no message.
        if (state == b.fsState) continue;
        TBBUTTONINFO bi{};
        bi.cbSize = sizeof bi;
        bi.dwMask = TBIF_BYINDEX | TBIF_STATE;
        bi.fsState = state;
        SendMessage(TB_SETBUTTONINFO, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&bi));
    }
}

void CToolBar::OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle)
{
    CControlBar::OnBarStyleChange(dwOldStyle, dwNewStyle);
    // The exclusive or keeps the bits that differ, so changes to other style bits leave the
    // buttons alone.
    if ((dwOldStyle ^ dwNewStyle) & CBRS_ORIENT_ANY) ApplyOrientation();
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // A row of the buttons, or a column with each item in a row of its own.
    CSize size;
    // The control packs its button size with the height in the high word. Without a window there
    // are no buttons to count either, and only borders and stretch remain.
    const int height = m_hWnd ? HIWORD(SendMessage(TB_GETBUTTONSIZE)) : m_sizeButton.cy;
    for (int i = 0, n = GetCount(); i < n; ++i) {
        TBBUTTON b;
        if (!GetButton(i, &b) || (b.fsState & TBSTATE_HIDDEN)) continue;
        CRect r;
        GetItemRect(i, &r);
        if (bHorz) {
            // Widths add up along a row: three buttons 23 wide and a separator 6 wide make 75
            // before the borders.
            size.cx += r.Width();
            size.cy = std::max<LONG>(size.cy, height);
        } else {
            // In a column a separator takes up a row's height but does not widen the bar.
            if (!(b.fsStyle & TBSTYLE_SEP)) size.cx = std::max<LONG>(size.cx, r.Width());
            size.cy += height;
        }
    }
    CRect inside;
    CalcInsideRect(inside, bHorz);
    // The empty rectangle comes back inset by the borders and so inside out: left 2 and right -2
    // add 4 to the width.
    size.cx += inside.left - inside.right;
    size.cy += inside.top - inside.bottom;
    const CSize stretch = CControlBar::CalcFixedLayout(bStretch, bHorz);
    // Taking the larger value in each direction lets the base class stretch the bar without making
    // it smaller than its buttons.
    size.cx = std::max(size.cx, stretch.cx);
    size.cy = std::max(size.cy, stretch.cy);
    return size;
}

CSize CToolBar::CalcDynamicLayout(int, DWORD dwMode)
{
    // The docking flags decide the orientation when one is present; otherwise LM_HORZ does, and
    // without it the result is a column. The length argument has no effect.
    if (dwMode & (LM_HORZDOCK | LM_VERTDOCK)) return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZDOCK) != 0);
    return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZ) != 0);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    CToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    // The loop counts in state.m_nIndex itself, because the methods of CToolCmdUI use it to find
    // the button they change.
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        TBBUTTON b;
        if (!GetButton(static_cast<int>(state.m_nIndex), &b) || (b.fsStyle & TBSTYLE_SEP)) continue;
        state.m_nID = static_cast<UINT>(b.idCommand);
        // The toolbar's own handlers first, then its owner's.
        if (CWnd::OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr)) continue;
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
    // Controls placed on the bar as child windows are updated separately from its buttons.
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

// Returns the command id of the button under the point, not its position, or -1 where there is
// none.
INT_PTR CToolBar::OnToolHitTest(CPoint point, void*) const
{
    if (!m_hWnd) return -1;
    POINT pt = point;
    const auto hit = static_cast<int>(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&pt)));
    // The control answers a negative number over a separator or outside the buttons.
    if (hit < 0) return -1;
    TBBUTTON b;
    if (!GetButton(hit, &b) || (b.fsStyle & TBSTYLE_SEP) || b.idCommand == 0) return -1;
    CRect r;
    GetItemRect(hit, &r);
    return r.PtInRect(point) ? b.idCommand : -1;
}
