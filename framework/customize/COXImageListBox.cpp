/*
 * Keeps a list box and its own image list in step, so that the user can pick an image by item.
 * Loading or adding puts images into m_imageList and appends an empty string per image, with the
 * image index as item data. DrawItem finds its image through that data, while the replace and get
 * methods use the item index directly, so both numbers must agree. WindowProc preserves this when
 * items are deleted or the content is reset. Item sizes come from InitListBox, which runs at
 * WM_CREATE or at subclassing.
 */
#include "framework/customize/COXImageListBox.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/shellapi.h"

IMPLEMENT_DYNAMIC(COXImageListBox, CListBox)

BEGIN_MESSAGE_MAP(COXImageListBox, CListBox)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

COXImageListBox::COXImageListBox(int nImageWidth, int nImageHeight)
    : m_nOrigWidth(nImageWidth), m_nOrigHeight(nImageHeight), m_clrBackground(::GetSysColor(COLOR_WINDOW)),
      m_clrHighlight(::GetSysColor(COLOR_HIGHLIGHT))
{
    // The list starts empty, with the constructor's size; SetImageList may later bring in another
    // size.
    m_imageList.Create(nImageWidth, nImageHeight, ILC_MASK | ILC_COLOR24, 0, 0);
}

COXImageListBox::~COXImageListBox() = default;

// Forces the styles the class depends on: fixed owner draw, because one height is set for all
// items, and single selection, because GetSelectedIcon asks for one current item. A control made
// from a dialog template does not pass through here, so its template has to carry these styles.
BOOL COXImageListBox::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style &= ~(LBS_MULTIPLESEL | LBS_OWNERDRAWVARIABLE);
    cs.style |= LBS_OWNERDRAWFIXED | LBS_MULTICOLUMN;
    m_bCreating = TRUE;
    return CListBox::PreCreateWindow(cs);
}

void COXImageListBox::PreSubclassWindow()
{
    CListBox::PreSubclassWindow();
    // A window made by Create is set up at its WM_CREATE; one that already
    // exists (a dialog's control) is set up now.
    if (!m_bCreating) InitListBox();
}

// Uses the size of image 0, or the constructor's size while the list is empty, and adds a quarter
// for spacing: a 32 by 32 image gets a 40 by 40 cell. DrawItem takes a tenth off each side, 4 of
// 40, which leaves exactly 32. Change both together. Without a window there is nothing to set, and
// that counts as success.
BOOL COXImageListBox::InitListBox()
{
    int cx = m_nOrigWidth;
    int cy = m_nOrigHeight;
    if (m_imageList.GetSafeHandle() && m_imageList.GetImageCount() > 0) {
        IMAGEINFO info{};
        if (m_imageList.GetImageInfo(0, &info)) {
            cx = info.rcImage.right - info.rcImage.left;
            cy = info.rcImage.bottom - info.rcImage.top;
        }
    }
    if (!::IsWindow(m_hWnd)) return TRUE;
    SetItemHeight(0, static_cast<UINT>(cy + cy / 4));
    SendMessage(LB_SETCOLUMNWIDTH, static_cast<WPARAM>(cx + cx / 4));
    return TRUE;
}

void COXImageListBox::SetBackgroundColor(COLORREF clr, BOOL bRedraw)
{
    m_clrBackground = clr;
    if (bRedraw && ::IsWindow(m_hWnd)) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

int COXImageListBox::SetImageList(CImageList* pImageList)
{
    // The old items go first, since their data refers to images about to be dropped. The explicit
    // clearing after it also covers a box without a window. Both happen before the argument is
    // checked, so a null or empty list empties the box.
    if (::IsWindow(m_hWnd)) ResetContent();
    m_imageList.SetImageCount(0);
    if (!pImageList || !pImageList->GetSafeHandle() || pImageList->GetImageCount() == 0) return 0;

    // The duplicate belongs to this box, so the caller keeps its own list and may destroy it.
    HIMAGELIST copy = ::ImageList_Duplicate(pImageList->GetSafeHandle());
    if (!copy) return 0;
    m_imageList.DeleteImageList();
    m_imageList.Attach(copy);
    // The new images may differ in size from the old ones, so the cells are measured again before
    // items are added.
    InitListBox();

    const int count = m_imageList.GetImageCount();
    if (::IsWindow(m_hWnd)) {
        for (int i = 0; i < count; ++i) {
            const int item = AddString(u"");
            if (item >= 0) SetItemData(item, static_cast<DWORD_PTR>(i));
        }
    }
    return count;
}

int COXImageListBox::AppendImageList(CImageList* pImageList)
{
    if (!m_imageList.GetSafeHandle() || m_imageList.GetImageCount() == 0) return -1;
    if (!pImageList || !pImageList->GetSafeHandle() || pImageList->GetImageCount() == 0) return -1;
    int cx = 0, cy = 0, srcCx = 0, srcCy = 0;
    m_imageList.GetIconSize(cx, cy);
    pImageList->GetIconSize(srcCx, srcCy);
    // An image list has one size for all its images, so a source of another size is refused before
    // anything is added.
    if (cx != srcCx || cy != srcCy) return -1;

    // Taken before the loop, as the index the first new item will get.
    const int first = ::IsWindow(m_hWnd) ? GetCount() : m_imageList.GetImageCount();
    const int srcCount = pImageList->GetImageCount();
    for (int i = 0; i < srcCount; ++i) {
        // Through an icon: image lists copy images only within one list.
        HICON icon = pImageList->ExtractIcon(i);
        // An image that yields no icon, or that cannot be added, is skipped; the rest still
        // follow.
        if (!icon) continue;
        const int image = m_imageList.Add(icon);
        ::DestroyIcon(icon);
        if (image < 0) continue;
        if (::IsWindow(m_hWnd)) {
            const int item = AddString(u"");
            if (item >= 0) SetItemData(item, static_cast<DWORD_PTR>(image));
        }
    }
    return first;
}

namespace {

// Adds an item for an image the list has just taken; its data is the item
// count before the addition.
int AddItemForNewImage(COXImageListBox& box, int image)
{
    // A failed addition to the image list makes no item, which keeps both sides in step.
    if (image < 0) return -1;
    // Without a window the image index is returned in place of an item index.
    if (!::IsWindow(box.GetSafeHwnd())) return image;
    const int data = box.GetCount();
    const int item = box.AddString(u"");
    // The count before the addition equals the new image's index as long as there is one item per
    // image: with 3 items, the new one gets 3.
    if (item >= 0) box.SetItemData(item, static_cast<DWORD_PTR>(data));
    return item;
}

} // namespace

int COXImageListBox::AddBitmap(CBitmap* pBitmap, CBitmap* pMask)
{
    return AddItemForNewImage(*this, m_imageList.Add(pBitmap, pMask));
}

int COXImageListBox::AddMaskedBitmap(CBitmap* pBitmap, COLORREF clrMask)
{
    return AddItemForNewImage(*this, m_imageList.Add(pBitmap, clrMask));
}

int COXImageListBox::AddIcon(HICON hIcon)
{
    return AddItemForNewImage(*this, m_imageList.Add(hIcon));
}

BOOL COXImageListBox::ReplaceBitmap(int nIndex, CBitmap* pBitmap, CBitmap* pMask)
{
    // The bound is the item count, and the same index is then used for the image list.
    if (nIndex < 0 || nIndex >= GetCount()) return FALSE;
    return m_imageList.Replace(nIndex, pBitmap, pMask);
}

BOOL COXImageListBox::ReplaceIcon(int nIndex, HICON hIcon)
{
    if (nIndex < 0 || nIndex >= GetCount()) return FALSE;
    return m_imageList.Replace(nIndex, hIcon) >= 0;
}

BOOL COXImageListBox::GetImageInfo(int nIndex, IMAGEINFO* pImageInfo) const
{
    if (nIndex < 0 || nIndex >= GetCount() || !pImageInfo) return FALSE;
    return m_imageList.GetImageInfo(nIndex, pImageInfo);
}

HICON COXImageListBox::GetIcon(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetCount()) return nullptr;
    return m_imageList.ExtractIcon(nIndex);
}

HICON COXImageListBox::GetSelectedIcon()
{
    const int sel = GetCurSel();
    return sel == LB_ERR ? nullptr : GetIcon(sel);
}

BOOL COXImageListBox::LoadIconsFromFile(LPCTSTR lpszFileName, BOOL bSmallIcons)
{
    // The wait cursor stays for the whole load, whichever way it ends.
    struct WaitCursor {
        CCmdTarget& target;
        explicit WaitCursor(CCmdTarget& t) : target(t) { target.BeginWaitCursor(); }
        // A destructor does this because the function has several early returns.
        ~WaitCursor() { target.EndWaitCursor(); }
    } wait(*this);
    CString path;
    if (lpszFileName && *lpszFileName) {
        // A missing file is refused here, before the box is touched.
        if (::GetFileAttributes(lpszFileName) == INVALID_FILE_ATTRIBUTES) return FALSE;
        path = lpszFileName;
    } else {
        TCHAR buffer[MAX_PATH + 1] = {};
        ::GetModuleFileName(nullptr, buffer, MAX_PATH);
        path = buffer;
        if (path.IsEmpty()) return FALSE;
    }

    const int cx = ::GetSystemMetrics(bSmallIcons ? SM_CXSMICON : SM_CXICON);
    const int cy = ::GetSystemMetrics(bSmallIcons ? SM_CYSMICON : SM_CYICON);
    CImageList images;
    if (!images.Create(cx, cy, ILC_MASK | ILC_COLOR24, 0, 0)) return FALSE;

    // An index of -1 with no output arrays asks only for the number of icons.
    const UINT count = ::ExtractIconEx(path, -1, nullptr, nullptr, 0);
    // A file without icons is a success that leaves the current content in place.
    if (count == 0) return TRUE;
    for (UINT i = 0; i < count; ++i) {
        HICON icon = nullptr;
        if (bSmallIcons)
            ::ExtractIconEx(path, static_cast<int>(i), nullptr, &icon, 1);
        else
            ::ExtractIconEx(path, static_cast<int>(i), &icon, nullptr, 1);
        if (!icon) continue;
        // The image list stores its own copy, so the extracted icon can be destroyed at once.
        images.Add(icon);
        ::DestroyIcon(icon);
    }
    // A file whose icons cannot be read leaves the box as it was.
    if (images.GetImageCount() == 0) return FALSE;
    // TRUE only when each counted icon arrived. If 4 of 5 could be read, the box shows those 4 and
    // the result is FALSE.
    return SetImageList(&images) == static_cast<int>(count);
}

void COXImageListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (!lpDrawItemStruct || m_imageList.GetImageCount() == 0) return;
    const int image = static_cast<int>(lpDrawItemStruct->itemData);
    // Item data outside the range of items draws nothing.
    if (image < 0 || image >= GetCount()) return;

    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    const CRect rectItem(lpDrawItemStruct->rcItem);
    CRect rectImage(rectItem);
    rectImage.DeflateRect(rectItem.Width() / 10, rectItem.Height() / 10);

    const UINT action = lpDrawItemStruct->itemAction;
    const BOOL selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    const COLORREF fill = selected ? GetHighlightColor() : GetBackgroundColor();
    if (action & (ODA_DRAWENTIRE | ODA_SELECT)) {
        // The whole cell is filled first because the image is drawn transparently over it.
        pDC->FillSolidRect(&rectItem, fill);
    } else if ((action & ODA_FOCUS) && !(lpDrawItemStruct->itemState & ODS_FOCUS)) {
        // When the focus leaves, only the cell's border is painted over in the fill colour; the
        // image is not redrawn.
        CBrush brush(fill);
        pDC->FrameRect(&rectItem, &brush);
    }
    if ((action & ODA_SELECT) && !selected) {
        // A deselected item sends the erase message, so that the handler's background applies to
        // the cell too. Clipping confines it to this item, and restoring the DC lifts the clip
        // before the image is drawn.
        const int saved = pDC->SaveDC();
        pDC->IntersectClipRect(&rectItem);
        SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(pDC->GetSafeHdc()));
        pDC->RestoreDC(saved);
    }
    if (action & (ODA_DRAWENTIRE | ODA_SELECT))
        m_imageList.Draw(pDC, image, rectImage.TopLeft(), ILD_TRANSPARENT);
}

// Fills the strip under the last item and the strip to its right, and reports the erase as done.
// An empty box is filled whole, because there is no last item to measure.
BOOL COXImageListBox::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    const int count = GetCount();
    if (count <= 0) {
        pDC->FillSolidRect(&client, GetBackgroundColor());
        return TRUE;
    }
    CRect last;
    GetItemRect(count - 1, &last);
    CRect below(client.left, last.bottom, client.right, client.bottom);
    if (!below.IsRectEmpty()) pDC->FillSolidRect(&below, GetBackgroundColor());
    CRect right(last.right, client.top, client.right, client.bottom);
    if (!right.IsRectEmpty()) pDC->FillSolidRect(&right, GetBackgroundColor());
    return TRUE;
}

LRESULT COXImageListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        // Cleared before the base class runs, which ends the creation phase that PreSubclassWindow
        // tests.
        m_bCreating = FALSE;
        const LRESULT result = CListBox::WindowProc(message, wParam, lParam);
        if (result == -1) return -1;
        return InitListBox() ? result : -1;
    }
    case WM_DESTROY:
        // Sent as a message so that it comes back through this method and clears the images while
        // the window still exists.
        SendMessage(LB_RESETCONTENT);
        return CListBox::WindowProc(message, wParam, lParam);
    case LB_DELETESTRING: {
        const LRESULT result = CListBox::WindowProc(message, wParam, lParam);
        // The base class acts first, so a refused index leaves the images untouched.
        if (result == LB_ERR) return result;
        const int deleted = static_cast<int>(wParam);
        m_imageList.Remove(deleted);
        const int count = GetCount();
        // Removing an image moves the later ones down by one, and their items' data must follow.
        // Deleting item 2 of 5 leaves the former items 3 and 4 at 2 and 3, with data 3 and 4
        // lowered to 2 and 3.
        for (int i = deleted; i < count; ++i) SetItemData(i, GetItemData(i) - 1);
        return result;
    }
    case LB_RESETCONTENT: {
        const LRESULT result = CListBox::WindowProc(message, wParam, lParam);
        m_imageList.SetImageCount(0);
        return result;
    }
    default:
        return CListBox::WindowProc(message, wParam, lParam);
    }
}
