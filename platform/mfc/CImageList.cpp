/*
 * Manages ownership of image list handles and forwards drawing, dragging and editing to the
 * ImageList functions. The Create overloads hand their new handle to Attach, which destroys the
 * list held before. FromHandle instead keeps borrowing wrappers in a map that DeleteTempMap
 * empties. Write and Read store a list in an archive as a length followed by its serialised bytes.
 */
#include "platform/mfc/CImageList.h"

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"

#include <memory>
#include <unordered_map>

IMPLEMENT_DYNCREATE(CImageList, CObject)

namespace {
std::unordered_map<HIMAGELIST, std::unique_ptr<CImageList>>& TempLists()
{
    // One map for each thread, so no lock is needed, and DeleteTempMap clears just the calling
    // thread's wrappers.
    thread_local std::unordered_map<HIMAGELIST, std::unique_ptr<CImageList>> temp;
    return temp;
}
} // namespace

CImageList* CImageList::FromHandle(HIMAGELIST h)
{
    if (!h) return nullptr;
    auto& temp = TempLists();
    auto it = temp.find(h);
    if (it != temp.end()) return it->second.get();
    auto list = std::make_unique<CImageList>();
    // The handle is borrowed. The pointer returned is valid until this thread's DeleteTempMap.
    list->m_hImageList = h;
    CImageList* p = list.get();
    temp.emplace(h, std::move(list));
    return p;
}

void CImageList::DeleteTempMap()
{
    auto& temp = TempLists();
    for (auto& [h, list] : temp) list->m_hImageList = nullptr;  // borrowed: not destroyed
    temp.clear();
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    return Attach(ImageList_LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(nBitmapID), cx, nGrow, crMask,
                                      IMAGE_BITMAP, 0));
}

BOOL CImageList::Create(CImageList* pImageList)
{
    // The copy has its own handle, so either list can be destroyed without the other.
    return pImageList && Attach(ImageList_Duplicate(pImageList->m_hImageList));
}

BOOL CImageList::Attach(HIMAGELIST h)
{
    // A null handle, as from a failed creation, leaves the present list untouched.
    if (!h) return FALSE;
    DeleteImageList();
    m_hImageList = h;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    return h;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList) return FALSE;
    // Detach clears the member first, so the handle is not destroyed twice.
    return ImageList_Destroy(Detach());
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask)
{
    return ImageList_Add(m_hImageList, pbmImage ? static_cast<HBITMAP>(pbmImage->m_hObject) : nullptr,
                         pbmMask ? static_cast<HBITMAP>(pbmMask->m_hObject) : nullptr);
}

// Pixels of colour crMask become transparent, so no separate mask bitmap is needed.
int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    return ImageList_AddMasked(m_hImageList, pbmImage ? static_cast<HBITMAP>(pbmImage->m_hObject) : nullptr, crMask);
}

BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask)
{
    return ImageList_Replace(m_hImageList, nImage, pbmImage ? static_cast<HBITMAP>(pbmImage->m_hObject) : nullptr,
                             pbmMask ? static_cast<HBITMAP>(pbmMask->m_hObject) : nullptr);
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    return pDC && ImageList_Draw(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, nStyle);
}

BOOL CImageList::DrawEx(CDC* pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg, UINT nStyle)
{
    return pDC && ImageList_DrawEx(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, sz.cx, sz.cy, clrBk, clrFg, nStyle);
}

BOOL CImageList::DragEnter(CWnd* pWndLock, CPoint point) { return ImageList_DragEnter(AfxHwndOf(pWndLock), point.x, point.y); }
BOOL CImageList::DragLeave(CWnd* pWndLock) { return ImageList_DragLeave(AfxHwndOf(pWndLock)); }

BOOL CImageList::Write(CArchive* pArchive)
{
    if (!pArchive || !m_hImageList) return FALSE;
    const std::vector<BYTE> bytes = vesk::gdi::SaveImageList(m_hImageList);
    // Returning before the first write leaves nothing in the archive on failure.
    if (bytes.empty()) return FALSE;
    const DWORD size = static_cast<DWORD>(bytes.size());
    pArchive->Write(&size, sizeof(size));
    pArchive->Write(bytes.data(), size);
    return TRUE;
}

BOOL CImageList::Read(CArchive* pArchive)
{
    if (!pArchive) return FALSE;
    DWORD size = 0;
    // The length is checked before memory is reserved for it: zero and anything above 64 MiB
    // (67108864 bytes) are refused.
    if (pArchive->Read(&size, sizeof(size)) != sizeof(size) || size == 0 || size > (64u << 20)) return FALSE;
    std::vector<BYTE> bytes(size);
    if (pArchive->Read(bytes.data(), size) != size) return FALSE;
    HIMAGELIST h = vesk::gdi::LoadImageList(bytes.data(), bytes.size());
    if (!h) return FALSE;
    // The old list goes only after the new one has loaded, so a failed Read keeps it. The
    // archive's position has moved by then all the same.
    DeleteImageList();
    m_hImageList = h;
    return TRUE;
}
