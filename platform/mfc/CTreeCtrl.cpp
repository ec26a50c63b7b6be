/*
 * Implements the tree operations that need more than a single message: filling a TVITEM or
 * TVINSERTSTRUCT, growing a text buffer, or wrapping a returned handle in an object. Item
 * accessors share one pattern: the mask names the fields that count, TVIF_HANDLE says which item
 * is meant, and GetItem or SetItem sends the record. Items live in the control, so a handle is
 * good only until its item is deleted.
 */
#include "platform/mfc/CTreeCtrl.h"

#include "platform/mfc/AfxChildWrapper.h"
#include "platform/mfc/CEdit.h"

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

CTreeCtrl::CTreeCtrl() = default;
// Defined here, where CEdit is a complete type, because destroying the unique_ptr member needs its
// destructor.
CTreeCtrl::~CTreeCtrl() = default;

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The tree view class exists only once the common controls are set up.
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_TREEVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    return CWnd::Create(WC_TREEVIEW, nullptr, dwStyle, rect, pParentWnd, nID);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCT tis{};
    tis.hParent = hParent;
    tis.hInsertAfter = hInsertAfter;
    // With only the text flagged, the control ignores the zeroed image fields.
    tis.item.mask = TVIF_TEXT;
    tis.item.pszText = const_cast<LPTSTR>(lpszItem);
    return InsertItem(&tis);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCT tis{};
    tis.hParent = hParent;
    tis.hInsertAfter = hInsertAfter;
    tis.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    tis.item.pszText = const_cast<LPTSTR>(lpszItem);
    tis.item.iImage = nImage;
    tis.item.iSelectedImage = nSelectedImage;
    return InsertItem(&tis);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    TVITEM item{};
    item.mask = TVIF_CHILDREN | TVIF_HANDLE;
    item.hItem = hItem;
    // A failed query also reads as having no children.
    return GetItem(&item) && item.cChildren != 0;
}

// The control cuts long text to fit without saying so, so a completely filled buffer is taken as
// possibly cut and the read is repeated at twice the size. A 300-character label fills the first
// buffer with 255 characters, then fits in the 512 buffer. A label of exactly 255 costs one extra
// round too.
CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    for (int size = 256;; size *= 2) {
        std::u16string buf(static_cast<size_t>(size), u'\0');
        TVITEM item{};
        item.mask = TVIF_TEXT | TVIF_HANDLE;
        item.hItem = hItem;
        item.pszText = buf.data();
        item.cchTextMax = size;
        if (!GetItem(&item)) return CString();
        const size_t n = std::char_traits<char16_t>::length(buf.c_str());
        // One place is the terminator, hence size - 1. The cap of 1048576 ends the loop, and text
        // longer than that comes back cut.
        if (n < static_cast<size_t>(size) - 1 || size >= (1 << 20)) {
            buf.resize(n);
            return CString(std::u16string_view(buf));
        }
    }
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem)
{
    TVITEM item{};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = hItem;
    item.pszText = const_cast<LPTSTR>(lpszItem);
    return SetItem(&item);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const
{
    TVITEM item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    item.hItem = hItem;
    // On failure both output arguments keep the caller's values.
    if (!GetItem(&item)) return FALSE;
    nImage = item.iImage;
    nSelectedImage = item.iSelectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage)
{
    TVITEM item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    item.hItem = hItem;
    item.iImage = nImage;
    item.iSelectedImage = nSelectedImage;
    return SetItem(&item);
}

BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    TVITEM item{};
    item.mask = TVIF_STATE | TVIF_HANDLE;
    item.hItem = hItem;
    item.state = nState;
    // Only the bits set in nStateMask change, so unrelated states such as selection or expansion
    // survive.
    item.stateMask = nStateMask;
    return SetItem(&item);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    TVITEM item{};
    item.mask = TVIF_PARAM | TVIF_HANDLE;
    item.hItem = hItem;
    // A result of 0 can mean a failed lookup as well as a stored 0.
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    TVITEM item{};
    item.mask = TVIF_PARAM | TVIF_HANDLE;
    item.hItem = hItem;
    item.lParam = static_cast<LPARAM>(dwData);
    return SetItem(&item);
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const
{
    if (!lpRect) return FALSE;
    // The item goes in through the rectangle's first bytes.
    *reinterpret_cast<HTREEITEM*>(lpRect) = hItem;
    // The control reads the handle and then overwrites it with the coordinates. It returns FALSE
    // for an item that is not visible, so use the rectangle only on success.
    return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, static_cast<WPARAM>(bTextOnly), reinterpret_cast<LPARAM>(lpRect)));
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    TVHITTESTINFO info{};
    info.pt = pt;
    HTREEITEM h = HitTest(&info);
    if (pFlags) *pFlags = info.flags;
    return h;
}

CEdit* CTreeCtrl::EditLabel(HTREEITEM hItem)
{
    // The edit control exists only while the label is being edited, so the returned pointer should
    // not be kept. GetEditControl uses the same wrapper slot.
    return AfxChildWrapper(reinterpret_cast<HWND>(SendMessage(TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(hItem))), m_pEditWrapper);
}

CEdit* CTreeCtrl::GetEditControl() const
{
    return AfxChildWrapper(reinterpret_cast<HWND>(SendMessage(TVM_GETEDITCONTROL)), m_pEditWrapper);
}

CImageList* CTreeCtrl::GetImageList(int nImageList) const
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(nImageList))));
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    // Returns the list that was set before, or null. A null argument removes the current list. The
    // tree view does not destroy its normal or state list, so both stay the caller's to free.
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(
        TVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType), reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr))));
}
