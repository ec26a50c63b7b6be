/*
 * Draws a combo box in the scheme's fonts and colours and turns Enter and selection changes into
 * messages for the parent. Owner-draw messages come back from the parent through OnChildNotify,
 * which hands them to DrawItem, MeasureItem and DeleteItem. Blocks given over through
 * SetItemDataOwned are recorded in m_owned, so that DeleteItem can tell them from other item data.
 * One brush, renewed when the system colours change, answers the colour requests.
 */
#include "mainframe/CZvComboBox.h"

#include "mainframe/MainFrameMessages.h"
#include "mainframe/SchemeItemDrawing.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/keyboard.h"

#include <cstdlib>

IMPLEMENT_DYNAMIC(CZvComboBox, CComboBox)

BEGIN_MESSAGE_MAP(CZvComboBox, CComboBox)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_SYSCOLORCHANGE()
    ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()

namespace {

// With the strings flag the box keeps its items' texts, which GetLBText reads back; without it an
// owner-drawn box keeps just a data value.
constexpr DWORD kOwnerDrawnWithStrings = CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS;

COLORREF Background() { return SchemeColor(u"background window", COLOR_WINDOW); }

} // namespace

CZvComboBox::CZvComboBox() { m_brush.CreateSolidBrush(Background()); }

CZvComboBox::~CZvComboBox()
{
    if (m_itemFont) ::DeleteObject(m_itemFont);
    // Items still in a box destroyed with its parent were deleted already;
    // what is left belongs to items the window never reported.
    for (void* p : m_owned) std::free(p);
}

BOOL CZvComboBox::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= kOwnerDrawnWithStrings;
    return CComboBox::PreCreateWindow(cs);
}

BOOL CZvComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!CComboBox::Create(dwStyle | kOwnerDrawnWithStrings, rect, pParentWnd, nID)) return FALSE;
    if (HFONT font = CreateSchemeFont(u"$controls text")) {
        m_controlsFont.Attach(font);
        SetFont(&m_controlsFont, TRUE);
    }
    // A drop-down list has no edit child, so the class name is checked before subclassing.
    if (HWND edit = ::GetWindow(m_hWnd, GW_CHILD); edit && !m_edit.m_hWnd) {
        char16_t cls[16] = {};
        ::GetClassName(edit, cls, 16);
        if (std::u16string(cls) == u"Edit") m_edit.SubclassWindow(edit);
    }
    return TRUE;
}

int CZvComboBox::SetItemDataOwned(int nIndex, void* pMalloced)
{
    const int result = SetItemDataPtr(nIndex, pMalloced);
    // On failure the block stays the caller's. Give a block to one item only: the set holds it
    // once, and the first deletion frees it.
    if (result != CB_ERR && pMalloced) m_owned.insert(pMalloced);
    return result;
}

HFONT CZvComboBox::ItemFont()
{
    // The font of the previous call is deleted here, so a returned handle lasts only until the
    // next call; making it anew follows a changed m_bUseWorkspaceFont.
    if (m_itemFont) ::DeleteObject(m_itemFont);
    m_itemFont = CreateSchemeFont(m_bUseWorkspaceFont ? u"$workspace text" : u"$controls text");
    return m_itemFont;
}

BOOL CZvComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_DRAWITEM: DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); break;
    case WM_MEASUREITEM: MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); break;
    case WM_DELETEITEM: DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)); break;
    default: return CComboBox::OnChildNotify(message, wParam, lParam, pResult);
    }
    if (pResult) *pResult = TRUE;
    return TRUE;
}

void CZvComboBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (!lpDrawItemStruct) return;
    const int index = static_cast<int>(lpDrawItemStruct->itemID);
    // An empty box can ask with itemID 0xFFFFFFFF, which becomes -1 here and draws nothing.
    if (index < 0 || index >= GetCount()) return;
    CString text;
    GetLBText(index, text);
    DrawSchemeItem(*lpDrawItemStruct, text, ItemFont());
}

void CZvComboBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    if (!lpMeasureItemStruct) return;
    CString text;
    const int index = static_cast<int>(lpMeasureItemStruct->itemID);
    // Windows asks with -1 for the selection field; the text then stays empty, but a size is still
    // measured.
    if (index >= 0 && index < GetCount()) GetLBText(index, text);
    MeasureSchemeItem(m_hWnd, text, ItemFont(), *lpMeasureItemStruct);
}

void CZvComboBox::DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct)
{
    if (!lpDeleteItemStruct) return;
    void* data = reinterpret_cast<void*>(lpDeleteItemStruct->itemData);
    // A stored number such as 7 isn't in the set: erase gives 0 and nothing is freed.
    if (m_owned.erase(data)) std::free(data);
}

BOOL CZvComboBox::PreTranslateMessage(MSG* pMsg)
{
    // Enter in the dropped list chooses its line and closes it, as in any
    // combo box; only an Enter beside the list is the parent's.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && !GetDroppedState()) {
        if (CWnd* parent = GetParent()) parent->SendMessage(UM_FORWARD_KEYDOWN, VK_RETURN, GetDlgCtrlID());
        return TRUE;
    }
    return CComboBox::PreTranslateMessage(pMsg);
}

BOOL CZvComboBox::OnEraseBkgnd(CDC* pDC)
{
    FillClientArea(m_hWnd, pDC->GetSafeHdc(), Background());
    return TRUE;
}

HBRUSH CZvComboBox::OnCtlColor(CDC* pDC, CWnd*, UINT)
{
    if (pDC) {
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(SchemeColor(u"plain text", COLOR_WINDOWTEXT));
    }
    return m_brush;
}

HBRUSH CZvComboBox::CtlColor(CDC*, UINT) { return m_brush; }

void CZvComboBox::OnSysColorChange()
{
    // The brush is replaced before the redraw, which asks for it again.
    m_brush.DeleteObject();
    m_brush.CreateSolidBrush(Background());
    Default();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

void CZvComboBox::OnSelChange()
{
    // The reflected entry ends the notification in this class, so the parent learns of the choice
    // through this message.
    if (CWnd* parent = GetParent()) parent->SendMessage(UM_INFO_COMMAND, 0, GetDlgCtrlID());
}
