/*
 * Extends the MFC tool bar with child windows placed over buttons, row wrapping, its own
 * non-client painting and a mark on the button being customised. WindowProc gives each message to
 * the customise code first, then handles button changes, painting and idle updates. The map from
 * button index to descriptor is the central shared state: inserts, deletes and moves must go
 * through SendMessage, so that the handlers renumber it in step with the control. Layout works on
 * copies of the buttons and writes the wraps back only when a size is committed.
 */
#include "framework/toolbar/COXCoolToolBar.h"

#include "app/shared/EventScripts.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CDockContext.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/toolbar.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(COXCoolToolBar, CToolBar)

namespace {

// Pixels the gripper takes from the leading edge. CalcButtonArea adds them to the size asked for
// and OnCoolNcCalcSize takes them from the client area, so both must use the same figure.
constexpr int kGripperSpace = 7;
// A wrap width meant to be larger than the bar's content, so that WrapToolBar leaves everything on
// one row.
constexpr int kNoWidth = 32767;

bool IsSeparator(const TBBUTTON& b) { return (b.fsStyle & TBSTYLE_SEP) != 0; }
bool IsHiddenButton(const TBBUTTON& b) { return (b.fsState & TBSTATE_HIDDEN) != 0; }

// The command's string resource, or empty.
CString CommandString(UINT nID)
{
    // String resource ids are 16-bit, so 0 and larger values are turned away before the load. A
    // missing resource also gives an empty string, which callers treat as having no text.
    CString s;
    if (nID == 0 || nID > 0xFFFF || !s.LoadString(nID)) return CString();
    return s;
}

// The text of a command's item in a menu and its popups, cut before its tab.
bool FindMenuText(HMENU menu, UINT nID, CString& text)
{
    // A bad menu handle gives a count of -1, so the loop does not run and the search reports
    // nothing found.
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        // An item that opens a popup is searched through but not compared itself. The search goes
        // depth first and the first match ends it.
        if (HMENU sub = ::GetSubMenu(menu, i)) {
            if (FindMenuText(sub, nID, text)) return true;
            continue;
        }
        if (::GetMenuItemID(menu, i) != nID) continue;
        // Longer item texts are cut to 255 characters plus the terminator.
        WCHAR buffer[256] = {};
        ::GetMenuString(menu, static_cast<UINT>(i), buffer, 256, MF_BYPOSITION);
        text = buffer;
        // The part after the tab is the shortcut: "Save\tCtrl+S" gives "Save".
        const int tab = text.Find(u'\t');
        if (tab >= 0) text = text.Left(tab);
        return true;
    }
    return false;
}

// A toolbar button as an update handler sees it: the control's state is
// written only when the handler changed it, so an idle pass over unchanged
// buttons sends the control nothing.
class COXCoolToolBarCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override
    {
        // CCmdUI::DoUpdate reads this flag. Without it, a command that has an update handler but
        // no command handler would be disabled again after the handler had enabled it.
        m_bEnableChanged = TRUE;
        // The cast relies on OnUpdateCmdUI having put the bar itself in m_pOther.
        auto* bar = static_cast<COXCoolToolBar*>(m_pOther);
        const auto state = static_cast<BYTE>(bar->SendMessage(TB_GETSTATE, m_nID));
        BYTE wanted = bOn ? static_cast<BYTE>(state | TBSTATE_ENABLED) : static_cast<BYTE>(state & ~TBSTATE_ENABLED);
        if (wanted != state) bar->SendMessage(TB_SETSTATE, m_nID, MAKELONG(wanted, 0));
    }
    void SetCheck(int nCheck) override
    {
        auto* bar = static_cast<COXCoolToolBar*>(m_pOther);
        const auto state = static_cast<BYTE>(bar->SendMessage(TB_GETSTATE, m_nID));
        // Both bits are cleared first, so checked and indeterminate cannot stand together. 1 sets
        // the first, 2 the second, and other values leave the button plain.
        BYTE wanted = static_cast<BYTE>(state & ~(TBSTATE_CHECKED | TBSTATE_INDETERMINATE));
        if (nCheck == 1) wanted |= TBSTATE_CHECKED;
        else if (nCheck == 2) wanted |= TBSTATE_INDETERMINATE;
        if (wanted != state) bar->SendMessage(TB_SETSTATE, m_nID, MAKELONG(wanted, 0));
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    // Update handlers often set menu texts; ignoring them here keeps the button's own text, which
    // SetButtonTextType controls.
    void SetText(LPCTSTR) override {}
};

} // namespace

void CopyCustomButtonDescriptor(OXCUSTOMBUTTONDESCRIPTOR& dest, const OXCUSTOMBUTTONDESCRIPTOR& src)
{
    if (&dest == &src) return;
    dest = src;
}

// Copies the size, flags and image between descriptors of the same command, and leaves the id and
// the template of the target alone. The source comes first here, while CopyCustomButtonDescriptor
// takes the target first.
BOOL CopyCustomButtonSettings(const OXCUSTOMBUTTONDESCRIPTOR& src, OXCUSTOMBUTTONDESCRIPTOR& dest)
{
    if (&src != &dest && src.m_nID != dest.m_nID) return FALSE;
    dest.m_nWidth = src.m_nWidth;
    dest.m_nHeight = src.m_nHeight;
    dest.m_nFlags = src.m_nFlags;
    dest.m_nImage = src.m_nImage;
    return TRUE;
}

// Reads width, height, flags and image in the order WriteCustomButtonSettings stores them. The
// order is the whole format, so a change in one needs the same change in the other.
void ReadCustomButtonSettings(CArchive& ar, OXCUSTOMBUTTONDESCRIPTOR& descriptor)
{
    if (!ar.IsLoading()) AfxThrowArchiveException(CArchiveException::readOnly);
    // The values go through a local array, so an archive exception halfway leaves the descriptor
    // as it was.
    int values[4] = {};
    for (int& v : values) ar >> v;
    descriptor.m_nWidth = values[0];
    descriptor.m_nHeight = values[1];
    descriptor.m_nFlags = values[2];
    descriptor.m_nImage = values[3];
}

void WriteCustomButtonSettings(const OXCUSTOMBUTTONDESCRIPTOR& descriptor, CArchive& ar)
{
    if (!ar.IsStoring()) AfxThrowArchiveException(CArchiveException::writeOnly);
    ar << descriptor.m_nWidth << descriptor.m_nHeight << descriptor.m_nFlags << descriptor.m_nImage;
}

BEGIN_MESSAGE_MAP(COXCoolToolBar, CToolBar)
    ON_NOTIFY_REFLECT_EX(NM_CUSTOMDRAW, OnCoolCustomDraw)
    ON_NOTIFY_REFLECT_EX(TBN_BEGINDRAG, OnCustomizeNotify)
    ON_NOTIFY_REFLECT_EX(TBN_ENDDRAG, OnCustomizeNotify)
    ON_NOTIFY_REFLECT_EX(TBN_QUERYINSERT, OnCustomizeNotify)
    ON_NOTIFY_REFLECT_EX(TBN_QUERYDELETE, OnCustomizeNotify)
    ON_NOTIFY_REFLECT_EX(TBN_TOOLBARCHANGE, OnCustomizeNotify)
    ON_NOTIFY_REFLECT_EX(TBN_GETBUTTONINFOW, OnCustomizeNotify)
END_MESSAGE_MAP()

COXCoolToolBar::COXCoolToolBar()
    : m_clrDefaultText(::GetSysColor(COLOR_BTNTEXT)), m_clrHotText(::GetSysColor(COLOR_BTNTEXT))
{
    // Measured from the screen's device context, so no window is needed yet. WM_SETTINGCHANGE
    // measures it again.
    m_nDropDownArrowWidth = CalcDropDownArrowWidth();
}

COXCoolToolBar::~COXCoolToolBar()
{
    // The custom buttons' objects are their owners'.
    m_mapCustomButtons.clear();
}

// Measures the drop-down arrow as the width of a Marlett glyph at the height of a menu check mark.
// In that symbol font the character 6 is the down arrow. With no device context the width is 0,
// and drop-down buttons then get no additional space in the layout.
int COXCoolToolBar::CalcDropDownArrowWidth() const
{
    HDC dc = ::GetDC(nullptr);
    if (!dc) return 0;
    LOGFONT lf{};
    lf.lfHeight = ::GetSystemMetrics(SM_CYMENUCHECK);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SYMBOL_CHARSET;
    const char16_t face[] = u"Marlett";
    // The array's end includes the terminating null, so the face name is complete.
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    HFONT font = ::CreateFontIndirect(&lf);
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    SIZE size{};
    const WCHAR six = u'6';
    ::GetTextExtentPoint32(dc, &six, 1, &size);
    // A font still selected into a device context must not be deleted, so the old one goes back
    // first.
    if (old) ::SelectObject(dc, old);
    if (font) ::DeleteObject(font);
    ::ReleaseDC(nullptr, dc);
    return static_cast<int>(size.cx);
}

BOOL COXCoolToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // WS_CLIPCHILDREN keeps the bar's own painting off the custom windows lying on it.
    if (!CToolBar::Create(pParentWnd, dwStyle | WS_CLIPCHILDREN, nID)) return FALSE;
    ModifyStyle(0, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT);
    SetBorders(0, 0, 0, 0);
    SendMessage(TB_SETEXTENDEDSTYLE, 0, SendMessage(TB_GETEXTENDEDSTYLE) | TBSTYLE_EX_DRAWDDARROWS);
    // Arrows are switched on here whatever was set before, so a caller who wants none must call
    // SetDropDownArrows after Create.
    m_bDropDownArrow = TRUE;
    // On a document's frame the bar paints its own background.
    if (pParentWnd && pParentWnd->IsKindOf(RUNTIME_CLASS(CMDIChildWnd))) ModifyStyle(TBSTYLE_TRANSPARENT, 0);
    // TB_ADDSTRING takes a list of strings closed by one more null, hence two characters for a
    // single entry.
    const WCHAR none[2] = {0, 0};
    SendMessage(TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(none));
    // Drags over the bar come to it as the drop target's messages.
    m_dropTarget.Register(this);
    return TRUE;
}

// --- Helpers ------------------------------------------------------------------------

BOOL COXCoolToolBar::IsCustomButton(int nIndex) const { return m_mapCustomButtons.count(nIndex) != 0; }

// Null stands both for an ordinary button and for a custom button without a template. A window
// object may come back whose handle is no longer valid, so callers test it with IsWindow.
CWnd* COXCoolToolBar::GetCustomButtonWindow(int nIndex) const
{
    auto it = m_mapCustomButtons.find(nIndex);
    if (it == m_mapCustomButtons.end() || !it->second.m_pCBTemplate) return nullptr;
    return it->second.m_pCBTemplate->GetButtonWindow();
}

BOOL COXCoolToolBar::IsFlat() const { return m_hWnd && (SendMessage(TB_GETSTYLE) & TBSTYLE_FLAT) != 0; }

BOOL COXCoolToolBar::SetButtonsWidth(int nMin, int nMax)
{
    // The limits are remembered only once the control has accepted them, so the members do not run
    // ahead of what it uses.
    if (!m_hWnd || !SendMessage(TB_SETBUTTONWIDTH, 0, MAKELONG(nMin, nMax))) return FALSE;
    m_nMinButtonWidth = nMin;
    m_nMaxButtonWidth = nMax;
    return TRUE;
}

void COXCoolToolBar::UpdateButtonSizes()
{
    // The control's current button size is fed back through SetSizes, so that the MFC side holds
    // the same figure before the control sizes itself again.
    const auto size = static_cast<DWORD>(SendMessage(TB_GETBUTTONSIZE));
    SetSizes(CSize(LOWORD(size), HIWORD(size)), m_sizeImage);
    SendMessage(TB_AUTOSIZE);
}

// The pointer leads into the map. Inserting, deleting or moving a button rebuilds the map, so do
// not keep the pointer across such a call.
OXCUSTOMBUTTONDESCRIPTOR* COXCoolToolBar::GetCustomButton(int nIndex)
{
    auto it = m_mapCustomButtons.find(nIndex);
    return it == m_mapCustomButtons.end() ? nullptr : &it->second;
}

void COXCoolToolBar::SetCustomButton(int nIndex, const OXCUSTOMBUTTONDESCRIPTOR& descriptor)
{
    // Replaces whatever stood at this index and moves no window; PositionCustomButton does that at
    // the next reposition.
    m_mapCustomButtons[nIndex] = descriptor;
}

// Asks the control through DefWindowProc, so the request does not pass through this class's
// WindowProc and the customise code there. The button is zeroed first, so after a failure it reads
// as a visible plain button with command 0.
BOOL COXCoolToolBar::GetControlButton(int nIndex, TBBUTTON* pButton) const
{
    *pButton = TBBUTTON{};
    return m_hWnd && const_cast<COXCoolToolBar*>(this)->DefWindowProc(TB_GETBUTTON, static_cast<WPARAM>(nIndex),
                                                                       reinterpret_cast<LPARAM>(pButton));
}

// --- Texts ----------------------------------------------------------------------------

void COXCoolToolBar::SetButtonTextType(int nType)
{
    m_nTextType = nType;
    // Type 3 leaves the present texts alone. The others rewrite them below: 0 takes the first line
    // of the command's string, 1 what follows that line, 2 the menu text, and anything else
    // becomes 4, which blanks them.
    if (nType == 3) return;
    const int count = GetCount();
    HMENU menu = nullptr;
    // Without a main window or a menu, type 2 finds nothing and the buttons end up with empty
    // texts.
    if (nType == 2 && AfxGetMainWnd()) menu = ::GetMenu(AfxGetMainWnd()->m_hWnd);
    for (int i = 0; i < count; ++i) {
        const UINT id = GetItemID(i);
        if (id > 0xFFFF) continue;
        if (m_nTextType != 0 && m_nTextType != 1 && m_nTextType != 2) m_nTextType = 4;
        CString text;
        const CString resource = CommandString(id);
        // For a resource "Open a file\nOpen", type 0 gives "Open a file" and type 1 gives "Open".
        // With no line break, type 0 takes the whole string and type 1 nothing.
        const int lf = resource.Find(u'\n');
        switch (m_nTextType) {
        case 0: text = lf >= 0 ? resource.Left(lf) : resource; break;
        case 1: text = lf >= 0 ? resource.Mid(lf + 1) : CString(); break;
        case 2:
            if (menu) FindMenuText(menu, id, text);
            break;
        default: break;
        }
        SetButtonText(i, text);
    }
}

void COXCoolToolBar::SetDropDownArrows(BOOL bOn)
{
    if (m_hWnd) {
        DWORD ex = static_cast<DWORD>(SendMessage(TB_GETEXTENDEDSTYLE));
        ex = bOn ? (ex | TBSTYLE_EX_DRAWDDARROWS) : (ex & ~TBSTYLE_EX_DRAWDDARROWS);
        SendMessage(TB_SETEXTENDEDSTYLE, 0, ex);
    }
    // Kept for GetDropDownArrows to answer with while there is no window; with one, the control's
    // own style is what counts.
    m_bDropDownArrow = bOn;
}

BOOL COXCoolToolBar::GetDropDownArrows() const
{
    return m_hWnd ? (SendMessage(TB_GETEXTENDEDSTYLE) & TBSTYLE_EX_DRAWDDARROWS) != 0 : m_bDropDownArrow;
}

// Takes the second line of the command's string: "Open a file\nOpen\nMore" gives "Open". A string
// of one line gives no tooltip.
CString COXCoolToolBar::GetButtonTooltip(int nIndex) const
{
    const CString resource = CommandString(GetItemID(nIndex));
    const int lf = resource.Find(u'\n');
    if (lf < 0) return CString();
    CString tip = resource.Mid(lf + 1);
    const int next = tip.Find(u'\n');
    return next >= 0 ? tip.Left(next) : tip;
}

CString COXCoolToolBar::GetRememberedText(UINT nID) const
{
    auto it = m_mapRememberedText.find(nID);
    return it == m_mapRememberedText.end() ? CString() : it->second;
}

// --- Customised button and notifications ------------------------------------------------

int COXCoolToolBar::SetCustomizedButton(int nIndex)
{
    const int old = m_nCustomizedButton;
    // Set before the redraws below, because custom drawing reads this member to decide which
    // button gets the mark. The old button then loses its mark and the new one gains it.
    m_nCustomizedButton = nIndex;
    // Choosing the same button again sends no notification and repaints nothing.
    if (old == nIndex) return old;
    // The old index may be -1 for none; RedrawButton ignores indices outside the bar.
    RedrawButton(old);
    if (nIndex != -1) {
        const UINT id = GetItemID(nIndex);
        const auto state = static_cast<BYTE>(SendMessage(TB_GETSTATE, id));
        // Releasing a pressed button makes the control repaint it, so the explicit redraw is
        // needed only when the state stays as it was.
        if (state & TBSTATE_PRESSED)
            SendMessage(TB_SETSTATE, id, MAKELONG(static_cast<BYTE>(state & ~TBSTATE_PRESSED), 0));
        else
            RedrawButton(nIndex);
    }
    SendCustomizeNotify(ID_OXCUSTTB_SELCHANGED);
    return old;
}

LRESULT COXCoolToolBar::SendCustomizeNotify(UINT nCommand, LPARAM lParam)
{
    // The window registered for notifications wins while it still exists; otherwise the bar's
    // parent is told. With neither, the answer is 0, the same as from a receiver that returns 0.
    HWND receiver = m_hWndNotify && ::IsWindow(m_hWndNotify) ? m_hWndNotify : (m_hWnd ? ::GetParent(m_hWnd) : nullptr);
    if (!receiver) return 0;
    // The structure lives on the stack for the length of the synchronous SendMessage, so a
    // receiver must copy what it wants to keep.
    NMCTBCUSTOMIZE nm{};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = OXCTBN_CUSTOMIZECMD;
    nm.nCustomizeEventID = nCommand;
    nm.lParam = lParam;
    return ::SendMessage(receiver, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// --- Redraw ---------------------------------------------------------------------------

void COXCoolToolBar::RedrawToolBar(BOOL bRecalcLayout, BOOL bRecalcNonClient)
{
    // While the lock is set, callers can change several buttons without a relayout after each.
    // Whoever clears it must ask for the redraw, as OnDeleteButton does.
    if (m_bLayoutLock || !m_hWnd) return;
    // Done before the visibility test, so a hidden bar also has its windows in place when it is
    // shown.
    RepositionCustomButtons(0, -1);
    if (!(GetStyle() & WS_VISIBLE)) return;
    constexpr UINT kFrameChange = SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    if (bRecalcLayout) {
        if (CFrameWnd* frame = GetParentFrame()) {
            // While this is set, WM_ERASEBKGND reports the background as done, so the bar does not
            // flash as the frame lays out its bars.
            m_bFrameRelayout = TRUE;
            frame->RecalcLayout(TRUE);
            m_bFrameRelayout = FALSE;
            // Each button is painted at once and its rectangle then validated, so the next paint
            // message does not draw it a second time.
            for (int i = 0, n = GetCount(); i < n; ++i) {
                RedrawButton(i);
                CRect r;
                GetItemRect(i, &r);
                ValidateRect(&r);
            }
        }
        if (bRecalcNonClient) SetWindowPos(nullptr, 0, 0, 0, 0, kFrameChange);
        return;
    }
    if (bRecalcNonClient) SetWindowPos(nullptr, 0, 0, 0, 0, kFrameChange);
    else RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
}

void COXCoolToolBar::RedrawButton(int nIndex)
{
    if (!m_hWnd || nIndex < 0 || nIndex >= GetCount()) return;
    CRect r;
    GetItemRect(nIndex, &r);
    RedrawWindow(&r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // The bar clips its children, so repainting the button's rectangle does not reach the custom
    // window on top; it is repainted on its own.
    if (CWnd* w = GetCustomButtonWindow(nIndex)) {
        if (::IsWindow(w->m_hWnd)) w->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

void COXCoolToolBar::RefreshCustomButtons(int)
{
    // Acts at once, unlike MarkForRelayout, which leaves the work to the next idle update. Without
    // custom windows neither does anything.
    if (!m_mapCustomButtons.empty()) RedrawToolBar(TRUE, TRUE);
}

void COXCoolToolBar::MarkForRelayout(DWORD)
{
    // Bit 0 asks the WM_IDLEUPDATECMDUI case in WindowProc for a full redraw. Setting it several
    // times before then still costs one redraw.
    if (!m_mapCustomButtons.empty()) m_dwPending |= 1;
}

// --- Custom windows -------------------------------------------------------------------

void COXCoolToolBar::PositionCustomButton(int nIndex)
{
    auto it = m_mapCustomButtons.find(nIndex);
    if (it == m_mapCustomButtons.end()) return;
    const OXCUSTOMBUTTONDESCRIPTOR& d = it->second;
    CWnd* window = d.m_pCBTemplate ? d.m_pCBTemplate->GetButtonWindow() : nullptr;
    if (!window || !::IsWindow(window->m_hWnd)) return;
    // Noted before any button changes, to be compared with the style at the end.
    const BOOL visible = (GetStyle() & WS_VISIBLE) != 0;
    // One bit for each docking state: 1 vertical, 2 horizontal, 4 floating. The descriptor's flags
    // are a mask of these, so 6 shows the window when horizontal or floating and hides it when
    // vertical. CalcLayout uses the same codes and must stay in step.
    const int state = IsFloating() ? 4 : IsHorizontal() ? 2 : 1;
    const BOOL allowed = d.m_nFlags == 7 || (d.m_nFlags & state) != 0;
    TBBUTTON b;
    GetControlButton(nIndex, &b);
    const UINT id = static_cast<UINT>(window->GetDlgCtrlID());
    if (allowed) {
        // The placeholder is a separator, whose iBitmap is its width in pixels, and it carries the
        // child's id as its command. That nonzero command is how WrapToolBar and CalcLayout tell
        // it from a plain separator. It is written only when it differs, which saves needless
        // repaints.
        if (!IsSeparator(b) || b.iBitmap != d.m_nWidth) SetButtonInfo(nIndex, id, TBBS_SEPARATOR, d.m_nWidth);
        CRect item;
        GetItemRect(nIndex, &item);
        // Two pixels stay free on either side of the window.
        CRect r(item.left + 2, item.top, item.right - 2, item.bottom);
        if (d.m_nHeight > 0) {
            // A lower window is centred: height 16 in an item of 22 starts 3 pixels down. A taller
            // one starts at the item's top and reaches below it. A height of 0 or less fills the
            // item.
            if (d.m_nHeight < item.Height()) r.top = item.top + (item.Height() - d.m_nHeight) / 2;
            r.bottom = r.top + d.m_nHeight;
        }
        window->MoveWindow(&r, visible);
        window->ShowWindow(SW_SHOWNA);
    } else {
        // Where the window is not allowed, an image button with the same command takes its place.
        // The test skips a button that was already converted.
        if (IsSeparator(b) || static_cast<UINT>(b.idCommand) != id) {
            SetButtonInfo(nIndex, id, TBBS_BUTTON, d.m_nImage);
            TBBUTTONINFO bi{};
            bi.cbSize = sizeof bi;
            bi.dwMask = TBIF_BYINDEX | TBIF_STYLE;
            // Stands in when the control does not report the button's present style; otherwise
            // autosize is added to the bits already there.
            BYTE style = TBSTYLE_AUTOSIZE;
            if (SendMessage(TB_GETBUTTONINFOW, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&bi)) >= 0)
                style = static_cast<BYTE>(bi.fsStyle | TBSTYLE_AUTOSIZE);
            bi.fsStyle = style;
            SendMessage(TB_SETBUTTONINFOW, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&bi));
        }
        window->ShowWindow(SW_HIDE);
    }
    // Changing buttons may have shown the bar; it keeps the visibility it had.
    if (((GetStyle() & WS_VISIBLE) != 0) != (visible != 0)) {
        // Only the style bit is put back. ShowWindow would send messages and repaint.
        const LONG style = ::GetWindowLong(m_hWnd, GWL_STYLE);
        ::SetWindowLong(m_hWnd, GWL_STYLE, visible ? (style | WS_VISIBLE) : (style & ~WS_VISIBLE));
    }
}

void COXCoolToolBar::RepositionCustomButtons(int nFirst, int nLast)
{
    if (m_mapCustomButtons.empty()) return;
    // A last index of -1 means up to the last button.
    if (nLast == -1) nLast = GetCount() - 1;
    // The indices are gathered first because positioning changes buttons and sends messages, and
    // the map should not be walked meanwhile. PositionCustomButton looks each one up again and
    // skips any that has gone.
    std::vector<int> indices;
    for (const auto& [index, d] : m_mapCustomButtons)
        if (index >= nFirst && index <= nLast) indices.push_back(index);
    for (int index : indices) PositionCustomButton(index);
}

// --- Button list bookkeeping -----------------------------------------------------------

LRESULT COXCoolToolBar::OnInsertButton(WPARAM wParam, LPARAM lParam)
{
    const int before = GetCount();
    const LRESULT result = DefWindowProc(TB_INSERTBUTTONA, wParam, lParam);
    if (result) {
        int at = static_cast<int>(wParam);
        // The control appends when the index lies past the end, so the bookkeeping needs the real
        // position: with 5 buttons, -1 becomes 5.
        if (at < 0 || at > before) at = before;
        // Drops the repaint the control asked for; RedrawToolBar below paints once the indices are
        // right again.
        ValidateRect(nullptr);
        if (m_nCustomizedButton >= at) SetCustomizedButton(m_nCustomizedButton + 1);
        if (m_nDerivedItem >= at) ++m_nDerivedItem;
        std::map<int, OXCUSTOMBUTTONDESCRIPTOR> moved;
        // Windows at or behind the new button move up by one: after an insert at 2, key 3 becomes
        // 4 and key 1 stays. Building a second map avoids overwriting a neighbour not yet moved.
        for (auto& [index, d] : m_mapCustomButtons) moved[index >= at ? index + 1 : index] = d;
        m_mapCustomButtons.swap(moved);
    }
    RedrawToolBar(TRUE, TRUE);
    return result;
}

LRESULT COXCoolToolBar::OnDeleteButton(WPARAM wParam, LPARAM lParam)
{
    const int at = static_cast<int>(wParam);
    const int before = GetCount();
    const LRESULT result = DefWindowProc(TB_DELETEBUTTON, wParam, lParam);
    // A refused delete leaves the control unchanged, so no index may be shifted.
    if (!result) return result;
    ValidateRect(nullptr);
    auto gone = m_mapCustomButtons.find(at);
    if (gone != m_mapCustomButtons.end()) {
        // The template is told while its descriptor is still in the map. The erase below drops the
        // descriptor only; the object belongs to its owner.
        if (gone->second.m_pCBTemplate) gone->second.m_pCBTemplate->OnButtonRemoved();
        m_mapCustomButtons.erase(gone);
    }
    std::map<int, OXCUSTOMBUTTONDESCRIPTOR> moved;
    for (auto& [index, d] : m_mapCustomButtons) moved[index > at ? index - 1 : index] = d;
    m_mapCustomButtons.swap(moved);
    // A chosen button behind the deleted one is still the same button, so its index falls
    // silently. If the chosen button itself went, the choice becomes -1 and the receiver is told.
    if (m_nCustomizedButton > at) {
        --m_nCustomizedButton;
    } else if (m_nCustomizedButton == at) {
        m_nCustomizedButton = -1;
        RedrawButton(at);
        SendCustomizeNotify(ID_OXCUSTTB_SELCHANGED);
    }
    if (m_nDerivedItem > at) --m_nDerivedItem;
    else if (m_nDerivedItem == at) m_nDerivedItem = -1;

    // A separator left at either end goes too; a custom window's placeholder
    // is a button and stops the removal.
    auto strayAt = [this](int index) {
        TBBUTTON b;
        return GetControlButton(index, &b) && IsSeparator(b) && !IsCustomButton(index);
    };
    // The nested delete below comes back into this method. The lock holds off its redraw, so the
    // bar is laid out once, at the end, and the earlier lock value is put back rather than
    // cleared.
    const BOOL lock = m_bLayoutLock;
    m_bLayoutLock = TRUE;
    const int count = GetCount();
    // Deleting the last of button, separator, button leaves the separator at the end: at is 2,
    // before is 3, and index 1 is removed too. The nested call checks its own end in turn, so a
    // run of separators goes one by one until a button stops it.
    if (at == before - 1 && count > 0 && strayAt(count - 1)) SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(count - 1));
    else if (at == 0 && count > 0 && strayAt(0)) SendMessage(TB_DELETEBUTTON, 0);
    m_bLayoutLock = lock;
    RedrawToolBar(TRUE, TRUE);
    return result;
}

LRESULT COXCoolToolBar::OnMoveButton(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = DefWindowProc(TB_MOVEBUTTON, wParam, lParam);
    const int from = static_cast<int>(wParam), to = static_cast<int>(lParam);
    if (!result || from == to) return result;
    const int lo = std::min(from, to), hi = std::max(from, to);
    std::map<int, OXCUSTOMBUTTONDESCRIPTOR> moved;
    for (auto& [index, d] : m_mapCustomButtons) {
        // The moved entry takes the target index and those between close the gap. A move from 1 to
        // 3 turns 1 into 3, 2 into 1 and 3 into 2; entries outside the range keep their keys.
        int target = index;
        if (index == from) target = to;
        else if (index >= lo && index <= hi) target = from < to ? index - 1 : index + 1;
        moved[target] = d;
    }
    m_mapCustomButtons.swap(moved);
    // Buttons outside the range keep their indices, so only the windows between the two positions
    // are placed again.
    RepositionCustomButtons(lo, hi);
    return result;
}

BOOL COXCoolToolBar::MoveButton(int nFrom, int nTo)
{
    if (!SendMessage(TB_MOVEBUTTON, static_cast<WPARAM>(nFrom), static_cast<LPARAM>(nTo))) return FALSE;
    // The message above has already run OnMoveButton, so the map is renumbered and nTo is the
    // moved button's own entry.
    if (IsCustomButton(nTo) && !m_bLayoutLock) {
        RepositionCustomButtons(0, -1);
        if (GetStyle() & WS_VISIBLE)
            SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    return TRUE;
}

// Sent as a message so that OnDeleteButton runs and keeps the map and the chosen index right.
void COXCoolToolBar::DeleteButton(int nIndex) { SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(nIndex)); }

// Writes one laid-out button back to the control, doing as little as the difference allows. It
// sets the button through DefWindowProc, so the customise code does not see these internal
// changes.
void COXCoolToolBar::ReplaceButton(int nIndex, const TBBUTTON& button)
{
    TBBUTTON current;
    if (!GetControlButton(nIndex, &current)) return;
    TBBUTTON wanted = button;
    // CalcLayout hands over the state with the enabled bit inverted. Inverting it again restores
    // it: 0x04 was turned into 0x00 and becomes 0x04 here. Any other caller must pass the bit
    // inverted as well.
    wanted.fsState ^= TBSTATE_ENABLED;
    std::fill(std::begin(wanted.bReserved), std::end(wanted.bReserved), BYTE(0));
    std::fill(std::begin(current.bReserved), std::end(current.bReserved), BYTE(0));
    if (current.iBitmap == wanted.iBitmap && current.idCommand == wanted.idCommand &&
        current.fsState == wanted.fsState && current.fsStyle == wanted.fsStyle && current.dwData == wanted.dwData &&
        current.iString == wanted.iString)
        return;
    // Only the state bits changed (a row wrap, mostly): set them in place.
    if (current.iBitmap == wanted.iBitmap && current.idCommand == wanted.idCommand &&
        current.fsStyle == wanted.fsStyle && current.dwData == wanted.dwData && current.iString == wanted.iString) {
        TBBUTTONINFO bi{};
        bi.cbSize = sizeof bi;
        bi.dwMask = TBIF_BYINDEX | TBIF_STATE;
        bi.fsState = wanted.fsState;
        DefWindowProc(TB_SETBUTTONINFOW, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&bi));
        return;
    }
    TBBUTTONINFO bi{};
    bi.cbSize = sizeof bi;
    bi.dwMask = TBIF_BYINDEX | TBIF_STATE | TBIF_STYLE | TBIF_IMAGE | TBIF_COMMAND | TBIF_LPARAM;
    bi.idCommand = wanted.idCommand;
    bi.iImage = wanted.iBitmap;
    bi.fsState = wanted.fsState;
    bi.fsStyle = wanted.fsStyle;
    bi.lParam = wanted.dwData;
    DefWindowProc(TB_SETBUTTONINFOW, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&bi));
    CRect r;
    GetItemRect(nIndex, &r);
    // Turning a button into a separator or back changes its width and shifts those behind it, so
    // the whole bar is repainted; otherwise the button's own rectangle is enough.
    InvalidateRect(IsSeparator(current) != IsSeparator(wanted) ? nullptr : &r, FALSE);
}

// --- Layout ---------------------------------------------------------------------------

CSize COXCoolToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // A length of -1 means that no length was given, so CalcLayout picks one from the bar's style
    // and mode.
    return CalcLayout((bStretch ? LM_STRETCH : 0) | (bHorz ? LM_HORZ : 0), -1);
}

CSize COXCoolToolBar::CalcDynamicLayout(int nLength, DWORD dwMode)
{
    if (nLength == -1 && !(dwMode & (LM_MRUWIDTH | LM_COMMIT)) && (dwMode & (LM_HORZDOCK | LM_VERTDOCK))) {
        // The dock bar places the bar at this size: the control's rows must
        // be the ones measured.
        m_bCommitDocked = TRUE;
        const CSize size = CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZDOCK) != 0);
        m_bCommitDocked = FALSE;
        return size;
    }
    return CalcLayout(dwMode, nLength);
}

// Walks the buttons as they are wrapped in pData and returns the space they cover, without
// borders. The wrap bits must be set beforehand by WrapToolBar or come from the control.
CSize COXCoolToolBar::CalcSize(TBBUTTON* pData, int nCount)
{
    // The control measures every button to answer: ask once.
    const auto buttonSize = static_cast<DWORD>(SendMessage(TB_GETBUTTONSIZE));
    const int height = HIWORD(buttonSize);
    CPoint cur(0, 0);
    CSize size(0, 0);
    const BOOL flat = IsFlat();
    for (int i = 0; i < nCount; ++i) {
        const TBBUTTON& b = pData[i];
        // For a separator iBitmap is its width in a row, and also the gap below the row when it
        // ends one. Bars that are not flat use two thirds of it: 8 gives 5.
        int gap = b.iBitmap;
        if (!flat) gap = 2 * gap / 3;
        if (IsHiddenButton(b)) continue;
        int width = LOWORD(buttonSize);
        if (IsSeparator(b)) {
            width = b.iBitmap;
        } else {
            if (b.fsStyle & TBSTYLE_AUTOSIZE) {
                // An autosize button's width comes from the control's present layout, so pData
                // must have the same order as the control's buttons.
                CRect r;
                GetItemRect(i, &r);
                width = r.Width();
            }
            // Room for the arrow is added to fixed-width buttons; an autosize rectangle already
            // comes from the control with its full width.
            if ((b.fsStyle & TBSTYLE_DROPDOWN) && !(b.fsStyle & TBSTYLE_AUTOSIZE) && GetDropDownArrows())
                width += m_nDropDownArrowWidth;
        }
        // A separator that ends a row adds height but no width. On a flat bar, two buttons of 23
        // by 22, a wrapped separator of 8 and a third button give 46 wide: the second row starts
        // at 22 + 8 = 30, and the height is 52.
        if (IsSeparator(b) && (b.fsState & TBSTATE_WRAP)) {
            size.cy = std::max<LONG>(size.cy, cur.y + height + gap);
        } else {
            size.cx = std::max<LONG>(size.cx, cur.x + width);
            size.cy = std::max<LONG>(size.cy, cur.y + height);
        }
        cur.x += width;
        if (b.fsState & TBSTATE_WRAP) {
            cur.x = 0;
            cur.y += height;
            if (IsSeparator(b)) cur.y += gap;
        }
    }
    size.cx += m_nIndent;
    return size;
}

// Breaks the buttons into rows no wider than nWidth where it can, setting the wrap bit on the last
// item of each row, and returns the number of rows. It changes pData only, so callers can try
// several widths before anything reaches the control.
int COXCoolToolBar::WrapToolBar(TBBUTTON* pData, int nCount, int nWidth)
{
    const int buttonWidth = LOWORD(SendMessage(TB_GETBUTTONSIZE));
    auto itemWidth = [&](int i) {
        const TBBUTTON& b = pData[i];
        if (IsSeparator(b)) return b.iBitmap;
        int width = buttonWidth;
        if (b.fsStyle & TBSTYLE_AUTOSIZE) {
            CRect r;
            GetItemRect(i, &r);
            width = r.Width();
        }
        if ((b.fsStyle & TBSTYLE_DROPDOWN) && !(b.fsStyle & TBSTYLE_AUTOSIZE) && GetDropDownArrows())
            width += m_nDropDownArrowWidth;
        return width;
    };
    int rows = 1;
    int x = 0;
    for (int i = 0; i < nCount; ++i) {
        // Old wraps are cleared as the walk reaches them. Wraps already set in this pass lie
        // behind it and stop the backward searches, so a break cannot fall into a finished row.
        pData[i].fsState &= static_cast<BYTE>(~TBSTATE_WRAP);
        if (IsHiddenButton(pData[i])) continue;
        const int w = itemWidth(i);
        if (x + w <= nWidth) {
            x += w;
            continue;
        }
        // At width 60, with two buttons of 23, a separator of 8 and two more buttons, the third
        // button would end at 77. The search goes back to the separator and wraps there, and the
        // walk resumes behind it with x at 0, giving two rows.
        int found = -1;
        // A plain separator first...
        for (int j = i; j >= 0 && !(pData[j].fsState & TBSTATE_WRAP); --j) {
            if (IsSeparator(pData[j]) && pData[j].idCommand == 0 && !IsHiddenButton(pData[j])) {
                found = j;
                break;
            }
        }
        // ...else any item but a window's placeholder.
        if (found < 0) {
            // Starts one before the item that does not fit, so that item opens the next row.
            for (int j = i - 1; j >= 0 && !(pData[j].fsState & TBSTATE_WRAP); --j) {
                if (!IsHiddenButton(pData[j]) && !(IsSeparator(pData[j]) && pData[j].idCommand != 0)) {
                    found = j;
                    break;
                }
            }
        }
        if (found >= 0) {
            pData[found].fsState |= TBSTATE_WRAP;
            ++rows;
            // The walk goes back to the break, and the items behind it are measured again as part
            // of the new row.
            i = found;
            x = 0;
        } else {
            // With no place to break, as for a single item wider than the row, the item stays and
            // sticks out. The walk still moves on, so even a width of 0 comes to an end.
            x += w;
        }
    }
    return rows;
}

// Wraps pData to a wanted length, which is a width when bVert is false and a height when it is
// true. Either way the wraps left in pData are the result.
void COXCoolToolBar::SizeToolBar(TBBUTTON* pData, int nCount, int nLength, BOOL bVert)
{
    if (!bVert) {
        const int target = WrapToolBar(pData, nCount, nLength);
        // If a width of 0 gives as many rows, no narrower width can change the count and the
        // search is skipped.
        if (WrapToolBar(pData, nCount, 0) != target && nLength > 0) {
            int lo = 0, hi = nLength;
            // Halving looks for the least width that still gives the target number of rows. The
            // upper bound gives that number and the lower one does not, so the search ends with
            // the bounds one apart.
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                if (WrapToolBar(pData, nCount, mid) == target) {
                    hi = mid;
                } else if (lo == mid) {
                    // The last trial was at the lower bound, which has the wrong number of rows,
                    // so the rows are set again from the upper one.
                    WrapToolBar(pData, nCount, hi);
                    break;
                } else {
                    lo = mid;
                }
            }
        }
        // A last pass at the width the rows really cover.
        WrapToolBar(pData, nCount, CalcSize(pData, nCount).cx);
        return;
    }
    // The narrowest and the one-row layouts bound the search. A wrap width halfway between them is
    // tried, and the bound on its side replaced, until the height matches or nothing changes any
    // more.
    WrapToolBar(pData, nCount, 0);
    CSize smallest = CalcSize(pData, nCount);
    WrapToolBar(pData, nCount, kNoWidth);
    CSize largest = CalcSize(pData, nCount);
    while (smallest.cx < largest.cx) {
        WrapToolBar(pData, nCount, (smallest.cx + largest.cx) / 2);
        const CSize size = CalcSize(pData, nCount);
        if (nLength < size.cy) {
            // The trial fell back on the narrow bound, which is too high for the wanted length, so
            // the wider bound is taken.
            if (size == smallest) {
                WrapToolBar(pData, nCount, largest.cx);
                break;
            }
            smallest = size;
        } else if (nLength > size.cy) {
            // The trial gave the wide bound again, and its wraps are already in pData.
            if (size == largest) break;
            largest = size;
        } else {
            break;
        }
    }
}

void COXCoolToolBar::CalcButtonArea(CRect& rect, BOOL bHorz) const
{
    // Layout passes in an empty rectangle, so taking the edges off leaves a negative size: a
    // gripper alone moves left to 7 and the width is -7. The icon, extra and gripper shares must
    // match those in OnCoolNcCalcSize, or the client area will not fit the buttons.
    CalcInsideRect(rect, bHorz);
    if (m_hIcon) {
        if (bHorz) rect.left += ::GetSystemMetrics(SM_CXSMICON) + 2;
        else rect.top += ::GetSystemMetrics(SM_CYSMICON) + 2;
    }
    CRect extra(0, 0, 0, 0);
    GetExtraBorders(extra, bHorz ? 2 : 0);
    rect.left += extra.left;
    rect.top += extra.top;
    rect.right -= extra.right;
    rect.bottom -= extra.bottom;
    if (m_bGripper) {
        if (bHorz) rect.left += kGripperSpace;
        else rect.top += kGripperSpace;
    }
}

CSize COXCoolToolBar::CalcLayout(DWORD dwMode, int nLength)
{
    CSize size(0, 0);
    const int count = GetCount();
    if (count > 0) {
        std::vector<TBBUTTON> data(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            GetControlButton(i, &data[static_cast<size_t>(i)]);
            // The enabled bit is carried inverted through the layout; ReplaceButton turns it back
            // before writing.
            data[static_cast<size_t>(i)].fsState ^= TBSTATE_ENABLED;
        }
        // Custom windows not shown in this docking state stand as image buttons.
        // A docked bar's frame asks for the fixed layout, without a docking
        // flag: the bar's own state answers then, as its windows are placed.
        const int state = (dwMode & LM_HORZDOCK)                                   ? 2
                          : (dwMode & LM_VERTDOCK)                                 ? 1
                          : (m_dwStyle & CBRS_FLOATING) || (dwMode & LM_MRUWIDTH) ? 4
                          : (dwMode & LM_HORZ)                                     ? 2
                                                                                   : 1;
        // Keeps the real data of the buttons altered for measuring, so that a commit can write
        // them back with no more than their new wraps.
        std::map<int, TBBUTTON> saved;
        for (const auto& [index, d] : m_mapCustomButtons) {
            // A flag for the present state means the window is shown, so its placeholder is
            // measured as it stands.
            if (index >= count || (d.m_nFlags & state)) continue;
            TBBUTTON& b = data[static_cast<size_t>(index)];
            saved[index] = b;
            b.fsStyle &= static_cast<BYTE>(~TBSTYLE_SEP);
            b.iBitmap = d.m_nImage;
        }
        // A fixed-size bar keeps the wraps the control already has and is merely measured.
        if (!(m_dwStyle & CBRS_SIZE_FIXED)) {
            int length;
            BOOL vert = FALSE;
            // A bar without dynamic sizing has two shapes: one row when horizontal, and a wrap
            // width of 0 when vertical.
            if (!(m_dwStyle & CBRS_SIZE_DYNAMIC)) {
                length = (dwMode & LM_HORZ) ? kNoWidth : 0;
            } else if (dwMode & LM_MRUWIDTH) {
                length = m_nMRUWidth;
            } else if (dwMode & LM_HORZDOCK) {
                length = kNoWidth;
            } else if (dwMode & LM_VERTDOCK) {
                length = 0;
            } else if (nLength != -1) {
                CRect area(0, 0, 0, 0);
                CalcButtonArea(area, (dwMode & LM_HORZ) != 0);
                vert = (dwMode & LM_LENGTHY) != 0;
                // The caller's length covers the whole bar. The area's size is negative by the
                // width of the edges, so adding it leaves the length for the buttons: 200 with
                // edges of 7 gives 193.
                length = nLength + (vert ? area.Height() : area.Width());
            } else if (m_dwStyle & CBRS_FLOATING) {
                length = m_nMRUWidth;
            } else {
                length = (dwMode & LM_HORZ) ? kNoWidth : 0;
            }
            SizeToolBar(data.data(), count, length, vert);
        }
        size = CalcSize(data.data(), count);
        // Without a commit nothing reaches the control, so the frame can ask for sizes during a
        // drag without side effects.
        if ((dwMode & LM_COMMIT) || m_bCommitDocked) {
            struct Placeholder {
                int index;
                UINT id;
                CRect rect;
            };
            // The placeholders' screen rectangles are taken before the rows change, to tell
            // afterwards how far each window has to move.
            std::vector<Placeholder> windows;
            for (int i = 0; i < count; ++i) {
                const TBBUTTON& b = data[static_cast<size_t>(i)];
                if (!IsSeparator(b) || b.idCommand == 0) continue;
                CRect r;
                GetItemRect(i, &r);
                ClientToScreen(&r);
                windows.push_back({i, static_cast<UINT>(b.idCommand), r});
            }
            // Remembered on a commit alone, so trial sizes do not replace the width a floating bar
            // returns to.
            if ((m_dwStyle & CBRS_FLOATING) && (m_dwStyle & CBRS_SIZE_DYNAMIC)) m_nMRUWidth = size.cx;
            for (int i = 0; i < count; ++i) {
                TBBUTTON b = data[static_cast<size_t>(i)];
                auto it = saved.find(i);
                if (it != saved.end()) {
                    // Measuring decides the row breaks and nothing else; style, image and the
                    // other state bits come from the saved button.
                    const BYTE wrap = b.fsState & TBSTATE_WRAP;
                    b = it->second;
                    b.fsState = static_cast<BYTE>((b.fsState & ~TBSTATE_WRAP) | wrap);
                }
                ReplaceButton(i, b);
            }
            for (const Placeholder& p : windows) {
                HWND child = ::GetDlgItem(m_hWnd, static_cast<int>(p.id));
                if (!child) continue;
                CRect now;
                GetItemRect(p.index, &now);
                ClientToScreen(&now);
                CRect win;
                ::GetWindowRect(child, &win);
                // The window keeps its offset from its placeholder: when the item's left goes from
                // 100 to 40, a window at 102 goes to 42. Child positions are relative to the bar,
                // hence the conversion afterwards.
                CPoint origin(now.left + (win.left - p.rect.left), now.top + (win.top - p.rect.top));
                ScreenToClient(&origin);
                ::SetWindowPos(child, nullptr, origin.x, origin.y, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
    } else {
        const auto buttons = static_cast<DWORD>(SendMessage(TB_GETBUTTONSIZE));
        const int w = LOWORD(buttons), h = HIWORD(buttons);
        // An empty bar keeps half a button's length so that it can still be seen and gripped:
        // buttons of 23 by 22 give 11 by 22 when horizontal and 23 by 11 when vertical.
        size = (dwMode & LM_HORZ) ? CSize(w / 2, h) : CSize(w, h / 2);
    }
    CRect area(0, 0, 0, 0);
    CalcButtonArea(area, (dwMode & LM_HORZ) != 0);
    // The area's width is negative, so subtracting it adds the edges to the size.
    size.cx -= area.Width();
    size.cy -= area.Height();
    // The base class supplies the lower limit, which for a stretched bar is the very large length
    // that fills the dock row.
    const CSize least = CControlBar::CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZ) != 0);
    size.cx = std::max(size.cx, least.cx);
    size.cy = std::max(size.cy, least.cy);
    return size;
}

// --- Drawing --------------------------------------------------------------------------

void COXCoolToolBar::DrawGripperBars(CDC* pDC, CRect& rect)
{
    // Draws two raised bars of 3 pixels side by side at the leading edge, and moves that edge of
    // rect past them so that the icon comes next. A floating bar has a caption to drag by and gets
    // none.
    if (m_dwStyle & CBRS_FLOATING) return;
    const COLORREF hi = ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW);
    CRect r = rect;
    if (IsHorizontal()) {
        r.DeflateRect(1, 1);
        r.OffsetRect(0, 1);
        if (HasDockContext()) {
            r.left += 2;
            r.bottom -= 2;
        } else if (m_dwStyle & CBRS_BORDER_BOTTOM) {
            r.top -= 2;
            r.bottom -= 2;
        }
        r.right = r.left + 3;
        pDC->Draw3dRect(&r, hi, shadow);
        r.OffsetRect(3, 0);
        pDC->Draw3dRect(&r, hi, shadow);
        // With a dock context and a rectangle starting at 0, the bars cover 3 to 6 and 6 to 9, so
        // what follows starts at 10.
        rect.left = r.right + 1;
    } else {
        r.right -= 2;
        r.top += 1;
        r.bottom -= 1;
        r.OffsetRect(0, 1);
        if (HasDockContext()) r.left += 2;
        else r.right += 2;
        r.bottom = r.top + 3;
        pDC->Draw3dRect(&r, hi, shadow);
        r.OffsetRect(0, 3);
        pDC->Draw3dRect(&r, hi, shadow);
        rect.top = r.bottom + 1;
    }
}

void COXCoolToolBar::DrawSeparatorLine(CDC* pDC, const CRect& rect)
{
    // Wider separators are left blank.
    if (rect.Width() > 8) return;
    const COLORREF hi = ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW);
    if (IsHorizontal()) {
        const int x = (rect.left + rect.right) / 2;
        // A box two pixels wide has its left column in the shadow colour and its right one in the
        // highlight, which gives an etched line.
        pDC->Draw3dRect(CRect(x - 1, rect.top, x + 1, rect.bottom), shadow, hi);
    } else {
        const int w = LOWORD(SendMessage(TB_GETBUTTONSIZE));
        // Comes to two pixels below the bottom edge: 40 gives 85 / 2 = 42. The line runs one
        // button's width to the left of the rectangle.
        const int y = (2 * rect.bottom + 5) / 2;
        pDC->Draw3dRect(CRect(rect.left - w, y - 1, rect.left, y + 1), shadow, hi);
    }
}

void COXCoolToolBar::DrawBarIcon(CDC* pDC, CRect& rect)
{
    if (!m_hIcon) return;
    const int cx = ::GetSystemMetrics(SM_CXSMICON), cy = ::GetSystemMetrics(SM_CYSMICON);
    if (IsHorizontal()) {
        // A left edge of 0 means no gripper was drawn before it, so the icon starts 5 pixels in.
        const int left = rect.left ? rect.left : 5;
        // Kept in window coordinates and centred across the bar: a height of 26 and an icon of 16
        // leave 5 pixels above it.
        m_rectIcon = CRect(left, (rect.Height() - cy) / 2, left + cx, (rect.Height() - cy) / 2 + cy);
        rect.left = m_rectIcon.right + 1;
    } else {
        const int top = rect.top ? rect.top : 5;
        m_rectIcon = CRect((rect.Width() - cx) / 2, top, (rect.Width() - cx) / 2 + cx, top + cy);
        rect.top = m_rectIcon.bottom + 1;
    }
    ::DrawIconEx(pDC->GetSafeHdc(), m_rectIcon.left, m_rectIcon.top, m_hIcon, cx, cy, 0, nullptr, DI_NORMAL);
}

void COXCoolToolBar::DrawDragRect(CDC* pDC, const CRect& rect)
{
    // A dithered band just inside the button, inverted, so that drawing it
    // twice takes it away again; the button's own edges stay within the bar.
    pDC->DrawDragRect(&rect, CSize(2, 2), nullptr, CSize(0, 0));
}

// Leaves the rectangle alone, and callers pass in zeros, so this class reserves nothing more.
// Edges reserved here count in both CalcButtonArea and OnCoolNcCalcSize, and DrawExtraNonClient is
// where they get painted.
void COXCoolToolBar::GetExtraBorders(CRect&, DWORD) const {}

void COXCoolToolBar::DrawExtraNonClient(CDC*, const CRect&) {}

void COXCoolToolBar::OnCoolNcCalcSize(NCCALCSIZE_PARAMS* lpncsp)
{
    // Refers to the same rectangle the base call below shrinks, so the later lines go on from its
    // result. It lies at the start of the structure, so this also works when the message carries a
    // plain RECT.
    RECT& r = lpncsp->rgrc[0];
    const BOOL horz = IsHorizontal();
    CControlBar::OnNcCalcSize(TRUE, lpncsp);
    if (IsFlat() && m_bGripper && !(m_dwStyle & CBRS_FLOATING)) {
        if (horz) r.left += kGripperSpace;
        else r.top += kGripperSpace;
    }
    if (m_hIcon) {
        if (horz) r.left += ::GetSystemMetrics(SM_CXSMICON) + 2;
        else r.top += ::GetSystemMetrics(SM_CYSMICON) + 2;
    }
    CRect extra(0, 0, 0, 0);
    GetExtraBorders(extra, horz ? 2 : 0);
    r.left += extra.left;
    r.top += extra.top;
    r.right -= extra.right;
    r.bottom -= extra.bottom;
    // A bar smaller than its edges gets an empty client area instead of an inverted one.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
}

void COXCoolToolBar::OnCoolNcPaint()
{
    // Borders and the face around the buttons first, then what lies on it.
    EraseNonClient();
    HDC hdc = ::GetWindowDC(m_hWnd);
    if (!hdc) return;
    CDC* pDC = CDC::FromHandle(hdc);
    CRect window;
    GetWindowRect(&window);
    // A window device context has its origin at the window's corner, so the screen position is
    // taken off.
    window.OffsetRect(-window.left, -window.top);
    // The order matters: the gripper and then the icon each move the rectangle's leading edge, so
    // the next part is drawn behind them.
    if (IsFlat() && m_bGripper) DrawGripperBars(pDC, window);
    if (m_hIcon) DrawBarIcon(pDC, window);
    DrawExtraNonClient(pDC, window);
    ::ReleaseDC(m_hWnd, hdc);
}

BOOL COXCoolToolBar::OnCoolCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* cd = reinterpret_cast<NMTBCUSTOMDRAW*>(pNMHDR);
    // The frame may take any stage over.
    CWnd* receiver = (m_dwStyle & CBRS_FLOATING) ? GetTopLevelParent() : GetParentFrame();
    if (!receiver || !::IsWindow(receiver->m_hWnd)) return TRUE;
    NMCTBCUSTOMDRAW forward{};
    forward.hdr.hwndFrom = pNMHDR->hwndFrom;
    forward.hdr.idFrom = pNMHDR->idFrom;
    forward.hdr.code = OXCTBN_CUSTOMDRAW;
    forward.pCustomDraw = cd;
    forward.nResult = 0;
    // The receiver sees this as its default. By clearing it, it takes the stage over, and its
    // nResult goes back to the control in place of the drawing below.
    forward.bContinue = TRUE;
    receiver->SendMessage(WM_NOTIFY, pNMHDR->idFrom, reinterpret_cast<LPARAM>(&forward));
    if (!forward.bContinue) {
        *pResult = forward.nResult;
        return TRUE;
    }
    LRESULT result = CDRF_DODEFAULT;
    switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        // A custom window's placeholder is a separator, so its mark is drawn here rather than in
        // the item stage, which leaves custom buttons out.
        if (m_nCustomizedButton >= 0 && IsCustomButton(m_nCustomizedButton)) {
            CRect r;
            GetItemRect(m_nCustomizedButton, &r);
            DrawDragRect(CDC::FromHandle(cd->nmcd.hdc), r);
        }
        // Without these flags the control would send no item stages, and the text colours and the
        // mark would not be drawn.
        result = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        break;
    case CDDS_ITEMPREPAINT: {
        result = CDRF_NOTIFYPOSTPAINT;
        if (SendMessage(TB_ISBUTTONHIDDEN, static_cast<WPARAM>(cd->nmcd.dwItemSpec))) break;
        if (IsFlat()) {
            // The control's own colour is replaced only when the bar's differs from the system's
            // present one; a separate hot colour then overrides it under the mouse.
            if (m_clrDefaultText != ::GetSysColor(COLOR_BTNTEXT)) cd->clrText = m_clrDefaultText;
            if ((cd->nmcd.uItemState & CDIS_HOT) && m_clrHotText != m_clrDefaultText) cd->clrText = m_clrHotText;
        }
        break;
    }
    case CDDS_ITEMPOSTPAINT: {
        const int index = CommandToIndex(static_cast<UINT>(cd->nmcd.dwItemSpec));
        // Drawn after the item so that the button does not paint over its own mark.
        if (index >= 0 && index == m_nCustomizedButton && !IsCustomButton(index)) {
            CRect r;
            GetItemRect(index, &r);
            DrawDragRect(CDC::FromHandle(cd->nmcd.hdc), r);
        }
        break;
    }
    default: break;
    }
    *pResult = result;
    return TRUE;
}

// --- Command update -------------------------------------------------------------------

void COXCoolToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    if (!(GetStyle() & WS_VISIBLE)) return;
    COXCoolToolBarCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        TBBUTTON b;
        if (!GetControlButton(static_cast<int>(state.m_nIndex), &b)) continue;
        // Plain separators have no command. A custom window's placeholder is a separator too, but
        // it carries the window's command and is updated.
        if (IsSeparator(b) && !IsCustomButton(static_cast<int>(state.m_nIndex))) continue;
        state.m_nID = static_cast<UINT>(b.idCommand);
        // The bar's own message map is asked first; a command it handles is not passed on to the
        // target.
        if (CWnd::OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr)) continue;
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
    // The loop covers the control's buttons; the child windows on the bar are updated here.
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

// --- Messages -------------------------------------------------------------------------

LRESULT COXCoolToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT customized = 0;
    // The customise code sees every message first and can end its handling, including the button
    // messages below.
    if (OnCustomizeMessage(message, wParam, lParam, customized)) return customized;
    const BOOL customizing = m_bCustomizeMode && IsCustomizable(TRUE);
    switch (message) {
    case TB_INSERTBUTTONA: return OnInsertButton(wParam, lParam);
    case TB_DELETEBUTTON: return OnDeleteButton(wParam, lParam);
    case TB_MOVEBUTTON: return OnMoveButton(wParam, lParam);
    case UM_COOLTOOLBAR_RECALC:
        // Under the layout lock the request is dropped, since the holder of the lock lays the bar
        // out when done.
        if (!m_bLayoutLock) {
            RepositionCustomButtons(0, -1);
            if (GetStyle() & WS_VISIBLE)
                SetWindowPos(nullptr, 0, 0, 0, 0,
                             SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        return 0;
    case WM_NCCALCSIZE:
        OnCoolNcCalcSize(reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
        return 0;
    case WM_NCPAINT:
        OnCoolNcPaint();
        return 0;
    case WM_ERASEBKGND: {
        // Answering TRUE says the background is done. The second flag stops an erase that arrives
        // while the base class is still handling one.
        if (m_bFrameRelayout || m_bErasing) return TRUE;
        m_bErasing = TRUE;
        const LRESULT result = CToolBar::WindowProc(message, wParam, lParam);
        m_bErasing = FALSE;
        return result;
    }
    case WM_WINDOWPOSCHANGED: {
        if (m_pDockContext) m_pDockContext->m_bDragging = FALSE;
        const LRESULT result = CToolBar::WindowProc(message, wParam, lParam);
        const int floating = (m_dwStyle & CBRS_FLOATING) ? 1 : 0;
        const DWORD side = m_dwStyle & CBRS_ALIGN_ANY;
        // A change between docked and floating is acted on at once, a change of side at the next
        // idle update. The first leaves the remembered side alone, so a side that changed with it
        // is noticed at the next position message.
        if (floating != m_nLastFloating) {
            m_nLastFloating = floating;
            RefreshCustomButtons(floating);
        } else if (side != m_dwLastDockSide) {
            m_dwLastDockSide = side;
            MarkForRelayout(side);
        }
        return result;
    }
    case WM_SETTINGCHANGE:
        // Fonts and metrics may have changed, and the redraw's layout needs the new arrow width.
        m_nDropDownArrowWidth = CalcDropDownArrowWidth();
        RedrawToolBar(TRUE, FALSE);
        break;
    case WM_IDLEUPDATECMDUI:
        // A hidden bar returns before the pending bit is cleared, so the relayout waits until it
        // is visible.
        if (!(GetStyle() & WS_VISIBLE)) return 0;
        if (m_dwPending & 1) RedrawToolBar(TRUE, TRUE);
        m_dwPending = 0;
        break;
    case WM_RBUTTONDOWN:
        if (!customizing) {
            // The tool bars' event script first; what it answers does not matter.
            RunEventScript(EventScript::ShowToolBars, nullptr, nullptr);
            // The script may have destroyed the bar, in which case the base class must not be
            // called.
            if (!::IsWindow(m_hWnd)) return 0;
        }
        break;
    case WM_LBUTTONUP:
        if (!customizing) {
            const LRESULT result = CToolBar::WindowProc(message, wParam, lParam);
            // The click's command has run by now, so the buttons are brought up to date at once
            // instead of at the next idle time. The command may have closed the window, hence the
            // test.
            if (::IsWindow(m_hWnd)) SendMessage(WM_IDLEUPDATECMDUI, TRUE);
            return result;
        }
        // While customising, the release is swallowed, so the base class does not turn it into a
        // command.
        return 0;
    default: break;
    }
    return CToolBar::WindowProc(message, wParam, lParam);
}
