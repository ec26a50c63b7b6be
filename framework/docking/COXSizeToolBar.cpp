/*
 * A sizeable control bar that hosts a Windows toolbar control as a child filling nearly its whole
 * client area. The bar must be created first, because sizes, bitmap and buttons all go to the
 * child control and are refused while it has no window. Sizes come before the bitmap, whose image
 * count is taken from the image width, and buttons follow. An optional table of command ids, set
 * before creation, makes the bar customizable: a command's position in it is also its image index,
 * and the control's customize notifications are answered from it.
 */
#include "framework/docking/COXSizeToolBar.h"

#include "framework/docking/COXToolCmdUI.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/commctrl_common.h"
#include "platform/win/commctrl/tooltips.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(COXSizeToolBar, COXSizeControlBar)

BEGIN_MESSAGE_MAP(COXSizeToolBar, COXSizeControlBar)
    ON_WM_CREATE()
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnNeedText)
    ON_NOTIFY(TBN_GETBUTTONINFOW, COXSizeToolBar::kToolBarCtrlId, OnGetButtonInfo)
    ON_NOTIFY(TBN_QUERYINSERT, COXSizeToolBar::kToolBarCtrlId, OnQueryChange)
    ON_NOTIFY(TBN_QUERYDELETE, COXSizeToolBar::kToolBarCtrlId, OnQueryChange)
    ON_NOTIFY(TBN_BEGINADJUST, COXSizeToolBar::kToolBarCtrlId, OnNothing)
    ON_NOTIFY(TBN_TOOLBARCHANGE, COXSizeToolBar::kToolBarCtrlId, OnNothing)
END_MESSAGE_MAP()

namespace {

// The part of a command's string after its first '\n'; empty when the
// command has no string or the string has no second part.
bool CommandTip(UINT nID, CString& tip)
{
    // For "Open\nOpen a file" the break is at 4, so the tip is "Open a file". A string without a
    // break still returns true with an empty tip; only a missing string returns false.
    CString full;
    if (!full.LoadString(nID)) return false;
    const int nl = full.Find(u'\n');
    tip = nl >= 0 ? full.Mid(nl + 1) : CString();
    return true;
}

} // namespace

COXSizeToolBar::COXSizeToolBar(DWORD dwSizeBarStyle) : COXSizeControlBar(dwSizeBarStyle) {}
COXSizeToolBar::~COXSizeToolBar() = default;

// A null lpRect gives a bar of 192 by 33. The image size starts at 16 by 15 here, so a different
// one has to be set after this call.
BOOL COXSizeToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID, LPCRECT lpRect)
{
    const CRect rect = lpRect ? CRect(*lpRect) : CRect(0, 0, 192, 33);
    m_sizeImage = CSize(16, 15);
    return COXSizeControlBar::Create(nullptr, nullptr, dwStyle, rect, pParentWnd, nID);
}

int COXSizeToolBar::OnCreate(LPCREATESTRUCT lpcs)
{
    if (COXSizeControlBar::OnCreate(lpcs) == -1) return -1;
    // The control must not size or align itself to the parent, since OnLayoutChanged places it.
    DWORD style = WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER | TBSTYLE_TOOLTIPS |
                  TBSTYLE_WRAPABLE;
    // Read only here, so an id table set after creation does not make the control adjustable.
    if (m_pButtonIds) style |= CCS_ADJUSTABLE;
    CRect client;
    GetClientRect(&client);
    ::InitCommonControls();
    if (!m_toolBarCtrl.Create(style, client, this, kToolBarCtrlId)) return -1;
    return 0;
}

BOOL COXSizeToolBar::LoadToolBarBitmap(LPCTSTR lpszResourceName)
{
    HBITMAP loaded = ::LoadBitmap(AfxGetResourceHandle(), lpszResourceName);
    // A name not found among the application's resources is tried as a system bitmap.
    if (!loaded) loaded = ::LoadBitmap(nullptr, lpszResourceName);
    if (!loaded) return FALSE;
    m_bitmap.DeleteObject();
    m_bitmap.Attach(loaded);
    BITMAP bm{};
    m_bitmap.GetBitmap(&bm);
    // Counted by the image width, whatever size the buttons have.
    const int images = m_sizeImage.cx > 0 ? bm.bmWidth / m_sizeImage.cx : 0;
    if (images <= 0 || !m_toolBarCtrl.m_hWnd) return FALSE;
    // With a null instance, the control takes the second field as a bitmap handle instead of a
    // resource id. A bitmap 160 pixels wide with 16-pixel images adds 10 images.
    TBADDBITMAP add{nullptr, reinterpret_cast<UINT_PTR>(loaded)};
    return m_toolBarCtrl.SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(images), reinterpret_cast<LPARAM>(&add)) != -1;
}

// Each size is remembered only if the control accepts it. The image size is tried even after the
// button size fails, so FALSE can still mean that one of them changed.
BOOL COXSizeToolBar::SetSizes(CSize sizeButton, CSize sizeImage)
{
    if (!m_toolBarCtrl.m_hWnd) return FALSE;
    BOOL ok = m_toolBarCtrl.SetButtonSize(sizeButton);
    if (ok) m_sizeButton = sizeButton;
    if (m_toolBarCtrl.SetBitmapSize(sizeImage)) m_sizeImage = sizeImage;
    else ok = FALSE;
    return ok;
}

void COXSizeToolBar::SetButtonIds(const UINT* pIds, int nIds)
{
    // The pointer is kept, not the contents: the array must outlive its use by this bar. A null
    // table counts as 0 ids, which keeps the look-ups off it.
    m_pButtonIds = pIds;
    m_nButtonIds = pIds ? std::max(nIds, 0) : 0;
}

int COXSizeToolBar::FindButtonId(UINT nID) const
{
    for (int i = 0; i < m_nButtonIds; ++i)
        if (m_pButtonIds[i] == nID) return i;
    return -1;
}

// An id of 0 becomes a separator. Without an id table, images are handed out in order and
// separators use none: ids 5, 0, 7 get image 0, no image, and image 1. Numbering restarts at 0 on
// each call.
BOOL COXSizeToolBar::AddButtons(const UINT* pIds, int nIds)
{
    if (!m_toolBarCtrl.m_hWnd || !pIds || nIds <= 0) return FALSE;
    std::vector<TBBUTTON> buttons;
    int nextImage = 0;
    for (int i = 0; i < nIds; ++i) {
        TBBUTTON b{};
        if (pIds[i] == 0) {
            b.fsStyle = TBSTYLE_SEP;
        } else if (m_pButtonIds) {
            // The image follows the command's place in the table, not its place in pIds, so a
            // subset or another order still shows the right pictures.
            const int index = FindButtonId(pIds[i]);
            if (index < 0) continue;  // not among the commands this bar knows
            b.iBitmap = index;
            b.idCommand = static_cast<int>(pIds[i]);
            b.fsState = TBSTATE_ENABLED;
            b.fsStyle = TBSTYLE_BUTTON;
        } else {
            b.iBitmap = nextImage++;
            b.idCommand = static_cast<int>(pIds[i]);
            b.fsState = TBSTATE_ENABLED;
            b.fsStyle = TBSTYLE_BUTTON;
        }
        buttons.push_back(b);
    }
    const int first = m_toolBarCtrl.GetButtonCount();
    if (buttons.empty() || !m_toolBarCtrl.AddButtons(static_cast<int>(buttons.size()), buttons.data())) return FALSE;
    // Docked at a side, the bar is as wide as its first real button and a margin.
    const int count = m_toolBarCtrl.GetButtonCount();
    // Starts at the first button just added and skips separators, whose width says nothing about a
    // button's. A button 23 wide makes the bar 33 wide.
    for (int i = first; i < count; ++i) {
        TBBUTTON b{};
        if (!m_toolBarCtrl.GetButton(i, &b) || (b.fsStyle & TBSTYLE_SEP)) continue;
        CRect r;
        if (m_toolBarCtrl.GetItemRect(i, &r)) m_sizeVert.cx = r.Width() + 10;
        break;
    }
    return TRUE;
}

void COXSizeToolBar::OnLayoutChanged(int cx, int cy, BOOL bFloating, UINT nFlags)
{
    COXSizeControlBar::OnLayoutChanged(cx, cy, bFloating, nFlags);
    if (!m_toolBarCtrl.m_hWnd) return;
    // A bar of 192 by 33 gives the control 188 by 31, offset by 1 each way. The clamp keeps a very
    // small bar from yielding negative sizes.
    m_toolBarCtrl.MoveWindow(1, 1, std::max(cx - 4, 0), std::max(cy - 2, 0));
    m_toolBarCtrl.AutoSize();
}

void COXSizeToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    COXSizeControlBar::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
    if (m_toolBarCtrl.m_hWnd) {
        COXToolCmdUI state;
        state.m_pOther = &m_toolBarCtrl;
        const int count = m_toolBarCtrl.GetButtonCount();
        state.m_nIndexMax = static_cast<UINT>(count);
        // Separators carry no command to update, but they keep their index, so m_nIndex remains
        // the button's real position in the control.
        for (int i = 0; i < count; ++i) {
            TBBUTTON b{};
            if (!m_toolBarCtrl.GetButton(i, &b) || (b.fsStyle & TBSTYLE_SEP)) continue;
            state.m_nID = static_cast<UINT>(b.idCommand);
            state.m_nIndex = static_cast<UINT>(i);
            state.DoUpdate(pTarget, bDisableIfNoHndler);
        }
    }
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

BOOL COXSizeToolBar::OnNeedText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(pNMHDR);
    const UINT nID = static_cast<UINT>(pNMHDR->idFrom);
    CString tip;
    // Returning FALSE lets the notification go on to other handlers.
    if (!CommandTip(nID, tip)) return FALSE;
    // szText holds 80 characters, so 79 are copied at most and the last is left for the
    // terminator.
    const int n = std::min(tip.GetLength(), 79);
    std::copy_n(static_cast<LPCTSTR>(tip), n, info->szText);
    info->szText[n] = 0;
    info->lpszText = info->szText;
    // Raises the tooltip window above others without moving, resizing or activating it.
    if (pNMHDR->hwndFrom)
        ::SetWindowPos(pNMHDR->hwndFrom, HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    // The same command id also makes the main window show its message text while the tip is
    // requested.
    if (CWnd* main = AfxGetMainWnd(); main && ::IsWindow(main->m_hWnd)) main->SendMessage(WM_SETMESSAGESTRING, nID);
    if (pResult) *pResult = 0;
    return TRUE;
}

// The customize dialog asks for items 0, 1, 2 and so on until it gets FALSE, so the end of the id
// table ends its list of available buttons.
void COXSizeToolBar::OnGetButtonInfo(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* info = reinterpret_cast<NMTOOLBARW*>(pNMHDR);
    if (info->iItem < 0 || info->iItem >= m_nButtonIds) {
        *pResult = FALSE;
        return;
    }
    const UINT nID = m_pButtonIds[info->iItem];
    info->tbButton = TBBUTTON{};
    info->tbButton.iBitmap = info->iItem;
    info->tbButton.idCommand = static_cast<int>(nID);
    info->tbButton.fsState = TBSTATE_ENABLED;
    info->tbButton.fsStyle = TBSTYLE_BUTTON;
    CString text;
    if (!CommandTip(nID, text) || text.IsEmpty()) text = u"???";
    if (info->pszText && info->cchText > 0) {
        const int n = std::min(text.GetLength(), info->cchText - 1);
        std::copy_n(static_cast<LPCTSTR>(text), n, info->pszText);
        info->pszText[n] = 0;
    }
    *pResult = TRUE;
}

// TRUE permits the insertion or deletion the control asks about, at any position.
void COXSizeToolBar::OnQueryChange(NMHDR*, LRESULT* pResult) { *pResult = TRUE; }
void COXSizeToolBar::OnNothing(NMHDR*, LRESULT* pResult) { *pResult = 0; }
