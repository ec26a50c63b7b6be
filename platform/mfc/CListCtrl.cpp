/*
 * Wraps the list view control: each method packs its arguments into the control's structures,
 * sends one message and unpacks the reply. The items, texts and selection live in the control, not
 * in this object. The header and the label edit box are the control's own child windows, reached
 * through wrappers kept in members. Selection is walked with a position that the first call
 * creates and each further call moves on.
 */
#include "platform/mfc/CListCtrl.h"

#include "platform/mfc/AfxChildWrapper.h"
#include "platform/mfc/CEdit.h"
#include "platform/mfc/CHeaderCtrl.h"

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

CListCtrl::CListCtrl() = default;
CListCtrl::~CListCtrl() = default;

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The list view class exists only once the common controls are set up.
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    return CWnd::Create(WC_LISTVIEW, nullptr, dwStyle, rect, pParentWnd, nID);
}

// A width or subitem of -1 means "not given": its mask bit stays clear and the control ignores the
// field.
int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMN column{};
    column.mask = LVCF_TEXT | LVCF_FMT;
    // The structure also serves for reading, hence the non-const pointer; on insertion the control
    // only reads the text.
    column.pszText = const_cast<LPTSTR>(lpszColumnHeading);
    column.fmt = nFormat;
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &column);
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const
{
    return AfxChildWrapper(reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER)), m_pHeaderWrapper);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    LVITEM item{};
    // A negative nImage leaves the image bit out, so the iImage set below is ignored.
    item.mask = LVIF_TEXT | (nImage >= 0 ? LVIF_IMAGE : 0);
    item.iItem = nItem;
    item.pszText = const_cast<LPTSTR>(lpszItem);
    item.iImage = nImage;
    return InsertItem(&item);
}

// The message reports the length copied, not the length needed, so a nearly full buffer is taken
// as a cut text. With 300 characters the first pass of 256 returns 255, which is not below 255;
// the pass of 512 returns 300 and ends the loop.
CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    // Grow the buffer until the text fits.
    for (int size = 256;; size *= 2) {
        std::u16string buf(static_cast<size_t>(size), u'\0');
        LVITEM item{};
        item.iSubItem = nSubItem;
        item.pszText = buf.data();
        item.cchTextMax = size;
        const int n = static_cast<int>(SendMessage(LVM_GETITEMTEXT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
        // The size limit ends the loop at 1,048,576 characters, and a longer text comes back cut.
        if (n < size - 1 || size >= (1 << 20)) {
            buf.resize(static_cast<size_t>(n > 0 ? n : 0));
            return CString(std::u16string_view(buf));
        }
    }
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPTSTR>(lpszText);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

// Returns 0 on failure too, so a stored 0 can't be told from a bad index.
DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    LVITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    LVITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    item.lParam = static_cast<LPARAM>(dwData);
    return SetItem(&item);
}

// Only the bits set in nMask change. An index of -1 applies the change to all items.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    LVITEM item{};
    item.state = nState;
    item.stateMask = nMask;
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
    if (!lpRect) return FALSE;
    // The message reads the wanted part of the item from left, then overwrites the whole
    // rectangle.
    lpRect->left = static_cast<LONG>(nCode);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(lpRect)));
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const
{
    // On entry left carries the area code and top the subitem number. A local rectangle is used so
    // that ref keeps its old value on failure.
    RECT r{nArea, iSubItem, 0, 0};
    const BOOL ok = static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(iItem), reinterpret_cast<LPARAM>(&r)));
    if (ok) ref = r;
    return ok;
}

// A position is the item's index plus one, so that 0 means "no more".
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    const int i = GetNextItem(-1, LVNI_SELECTED);
    return reinterpret_cast<POSITION>(static_cast<INT_PTR>(i + 1));
}

// Returns the item pos stands for and moves pos to the next selected one. With items 2 and 5
// selected, pos 3 returns 2 and becomes 6; the next call returns 5 and sets pos to 0. Since pos
// holds an index, inserting or deleting items during the walk shifts what it refers to.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    const int current = static_cast<int>(reinterpret_cast<INT_PTR>(pos)) - 1;
    const int next = GetNextItem(current, LVNI_SELECTED);
    pos = reinterpret_cast<POSITION>(static_cast<INT_PTR>(next + 1));
    return current;
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    LVHITTESTINFO info{};
    info.pt = pt;
    const int i = static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    if (pFlags) *pFlags = info.flags;
    return i;
}

// Shares its wrapper slot with GetEditControl, as both speak for the one label edit box.
CEdit* CListCtrl::EditLabel(int nItem)
{
    return AfxChildWrapper(reinterpret_cast<HWND>(SendMessage(LVM_EDITLABEL, static_cast<WPARAM>(nItem))), m_pEditWrapper);
}

CEdit* CListCtrl::GetEditControl() const
{
    return AfxChildWrapper(reinterpret_cast<HWND>(SendMessage(LVM_GETEDITCONTROL)), m_pEditWrapper);
}

CImageList* CListCtrl::GetImageList(int nImageList) const
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(nImageList))));
}

// The returned list is the one that was set before. A null pImageList takes the current list away.
CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(
        LVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType), reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr))));
}
