// The images of menu commands: taken from the frame's toolbars, or set one
// by one from bitmaps and icons, each kept in an image list under a key.
#include "framework/menus/COXBitmapMenuOrganizer.h"

#include "framework/menus/COXImageInfo.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/imagelist.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CToolBar.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/toolbar.h"

namespace {

// The mark at the end of a key keeps a bitmap and an icon with the same name or number in separate
// image lists.
constexpr char16_t kBitmapKind = u'\x7f';
constexpr char16_t kIconKind = u'\xff80';
// Pixels of this light grey become transparent in bitmaps loaded from resources; the CBitmap
// overload takes its mask colour from the caller.
constexpr COLORREF kResourceMask = RGB(192, 192, 192);

// A resource name as itself, a numeric one or an object value as U+007F
// and its decimal number; then the kind mark.
CString ImageKey(LPCTSTR lpszName, ULONG_PTR nValue, char16_t kind)
{
    // Bitmap resource 130 gives U+007F, "130", U+007F, and an icon named "Save" gives "Save",
    // U+FF80. The value nValue counts only when there is no name.
    CString sKey;
    if (lpszName && !IS_INTRESOURCE(lpszName))
        sKey = lpszName;
    else
        sKey.Format(u"\x7f%llu", static_cast<unsigned long long>(lpszName ? reinterpret_cast<ULONG_PTR>(lpszName) : nValue));
    sKey += kind;
    return sKey;
}

} // namespace

CImageList* COXBitmapMenuOrganizer::ImageListFor(const CString& sKey, BOOL bCreate)
{
    CImageList* pList = nullptr;
    // A list found here keeps its address, so image infos that point at it stay valid, and it
    // keeps its image size, so a new size from the caller has no effect. Once it is emptied, the
    // next image added gets index 0, the index the callers store. The shared default list is
    // passed over, since emptying it would affect every command that uses it.
    if (m_mapImageList.Lookup(sKey, pList) && pList && pList != &m_DefaultImgList) {
        // Emptied and used again.
        if (pList->GetSafeHandle()) pList->SetImageCount(0);
        return pList;
    }
    if (!bCreate) return nullptr;
    pList = new CImageList;
    // The list goes into the map before it has a handle. If the caller's Create fails, the next
    // call with this key gets the same list and tries Create again.
    m_mapImageList.SetAt(sKey, pList);
    return pList;
}

COXImageInfo* COXBitmapMenuOrganizer::GetImageInfo(UINT nCommandID) const
{
    COXImageInfo* pInfo = nullptr;
    return m_mapImageInfo.Lookup(nCommandID, pInfo) ? pInfo : nullptr;
}

namespace {

void SetInfo(CMap<unsigned long, unsigned long, COXImageInfo*, COXImageInfo*>& map, UINT nID, CImageList* pList,
             int nIndex, int nHot)
{
    COXImageInfo* pInfo = nullptr;
    // An existing info is changed in place, because the item infos of wrapped menus hold pointers
    // to it. Clearing the default mark also lets a command that had only the default image accept
    // a hot image.
    if (map.Lookup(nID, pInfo) && pInfo) {
        pInfo->SetImageList(pList);
        pInfo->SetIndex(nIndex);
        pInfo->SetDefaultImage(FALSE);
        pInfo->SetHotIndex(nHot);
        return;
    }
    map.SetAt(nID, new COXImageInfo(pList, nIndex, FALSE, nHot));
}

} // namespace

BOOL COXBitmapMenuOrganizer::AutoSetMenuImages()
{
    if (!m_pFrameWnd) return FALSE;
    // The list keys start at "1" again on each call, so the old state has to go first; otherwise
    // SetAt would overwrite pointers to earlier lists.
    Empty(TRUE);
    int nNumber = 0;
    POSITION pos = m_pFrameWnd->m_listControlBars.GetHeadPosition();
    while (pos) {
        auto* pBar = static_cast<CObject*>(m_pFrameWnd->m_listControlBars.GetNext(pos));
        auto* pToolBar = DYNAMIC_DOWNCAST(CToolBar, pBar);
        if (!pToolBar || !::IsWindow(pToolBar->GetSafeHwnd())) continue;
        auto hNormal = reinterpret_cast<HIMAGELIST>(pToolBar->SendMessage(TB_GETIMAGELIST, 0, 0));
        if (!hNormal) continue;
        auto hHot = reinterpret_cast<HIMAGELIST>(pToolBar->SendMessage(TB_GETHOTIMAGELIST, 0, 0));
        auto* pList = new CImageList;
        // Working on a duplicate leaves the toolbar's own list unchanged when the hot images are
        // appended.
        if (!pList->Attach(::ImageList_Duplicate(hNormal))) {
            delete pList;
            continue;
        }
        // Has to be read before the hot images go in, because it is their offset. With 16 normal
        // images, a button with image 3 finds its hot image at 19. This relies on the hot images
        // being added in order, one for each normal image.
        const int nNormal = pList->GetImageCount();
        if (hHot) {
            const int nHot = ::ImageList_GetImageCount(hHot);
            for (int i = 0; i < nHot; i++) {
                HICON hIcon = ::ImageList_GetIcon(hHot, i, 0);
                if (!hIcon) continue;
                // Add copies the picture, so the icon made by ImageList_GetIcon can and must be
                // destroyed at once.
                pList->Add(hIcon);
                ::DestroyIcon(hIcon);
            }
        }
        CString sKey;
        sKey.Format(u"%i", ++nNumber);
        m_mapImageList.SetAt(sKey, pList);
        const int nButtons = static_cast<int>(pToolBar->SendMessage(TB_BUTTONCOUNT, 0, 0));
        for (int i = 0; i < nButtons; i++) {
            UINT nID = 0;
            UINT nStyle = 0;
            int nImage = 0;
            pToolBar->GetButtonInfo(i, nID, nStyle, nImage);
            // For a separator the image field holds its width, not an image index.
            if (nStyle & TBSTYLE_SEP) continue;
            // When several toolbars carry the same command, the last one in the list decides its
            // image.
            SetInfo(m_mapImageInfo, nID, pList, nImage, hHot ? nImage + nNormal : -1);
        }
    }
    return TRUE;
}

BOOL COXBitmapMenuOrganizer::SetMenuBitmap(UINT nCommandID, LPCTSTR pszBitmapID, int nImageWidth)
{
    if (!m_pFrameWnd) return FALSE;
    HBITMAP hBitmap = ::LoadBitmap(AfxGetResourceHandle(), pszBitmapID);
    if (!hBitmap) return FALSE;
    CBitmap bitmap;
    // The local CBitmap owns the handle and frees it on every return below.
    bitmap.Attach(hBitmap);
    BITMAP bm{};
    bitmap.GetBitmap(&bm);
    // A given width cuts a strip into images: 64 pixels at width 16 make four, of which the
    // command shows the first. Without a width the whole bitmap is one image.
    const int cx = nImageWidth > 0 ? nImageWidth : bm.bmWidth;
    CImageList* pList = ImageListFor(ImageKey(pszBitmapID, 0, kBitmapKind), TRUE);
    if (!pList->GetSafeHandle() && !pList->Create(cx, bm.bmHeight, ILC_COLOR24 | ILC_MASK, 1, 0)) return FALSE;
    if (pList->Add(&bitmap, kResourceMask) < 0) return FALSE;
    SetInfo(m_mapImageInfo, nCommandID, pList, 0, -1);
    return TRUE;
}

BOOL COXBitmapMenuOrganizer::SetMenuBitmap(UINT nCommandID, CBitmap* pBitmap, COLORREF crMask, SIZE imageSize)
{
    if (!m_pFrameWnd || !pBitmap || !pBitmap->GetSafeHandle()) return FALSE;
    // The key is made from the handle value, so setting the same bitmap again reuses its list. The
    // bitmap stays the caller's, as Add copies its pixels.
    CImageList* pList =
        ImageListFor(ImageKey(nullptr, reinterpret_cast<ULONG_PTR>(pBitmap->GetSafeHandle()), kBitmapKind), TRUE);
    if (!pList->GetSafeHandle() && !pList->Create(imageSize.cx, imageSize.cy, ILC_COLOR24 | ILC_MASK, 1, 0))
        return FALSE;
    if (pList->Add(pBitmap, crMask) < 0) return FALSE;
    SetInfo(m_mapImageInfo, nCommandID, pList, 0, -1);
    return TRUE;
}

BOOL COXBitmapMenuOrganizer::SetMenuIcon(UINT nCommandID, LPCTSTR pszIconID)
{
    if (!m_pFrameWnd) return FALSE;
    // LoadIcon returns a shared icon, which must not be destroyed here.
    HICON hIcon = ::LoadIcon(AfxGetResourceHandle(), pszIconID);
    if (!hIcon) return FALSE;
    CImageList* pList = ImageListFor(ImageKey(pszIconID, 0, kIconKind), TRUE);
    if (!pList->GetSafeHandle() &&
        !pList->Create(::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), ILC_COLOR24 | ILC_MASK, 1, 0))
        return FALSE;
    if (pList->Add(hIcon) < 0) return FALSE;
    SetInfo(m_mapImageInfo, nCommandID, pList, 0, -1);
    return TRUE;
}

BOOL COXBitmapMenuOrganizer::SetMenuIcon(UINT nCommandID, HICON hIcon, SIZE imageSize)
{
    if (!m_pFrameWnd || !hIcon) return FALSE;
    CImageList* pList = ImageListFor(ImageKey(nullptr, reinterpret_cast<ULONG_PTR>(hIcon), kIconKind), TRUE);
    if (!pList->GetSafeHandle() && !pList->Create(imageSize.cx, imageSize.cy, ILC_COLOR24 | ILC_MASK, 1, 0))
        return FALSE;
    if (pList->Add(hIcon) < 0) return FALSE;
    SetInfo(m_mapImageInfo, nCommandID, pList, 0, -1);
    return TRUE;
}

BOOL COXBitmapMenuOrganizer::SetMenuHotBitmap(UINT nCommandID, LPCTSTR pszBitmapID, int nImageWidth)
{
    COXImageInfo* pInfo = GetImageInfo(nCommandID);
    // A hot image needs a normal image of the command's own, so SetMenuBitmap, SetMenuIcon or
    // AutoSetMenuImages has to come first.
    if (!m_pFrameWnd || !pInfo || !pInfo->GetImageList() || pInfo->IsDefaultImage()) return FALSE;
    HBITMAP hBitmap = ::LoadBitmap(AfxGetResourceHandle(), pszBitmapID);
    if (!hBitmap) return FALSE;
    CBitmap bitmap;
    bitmap.Attach(hBitmap);
    BITMAP bm{};
    bitmap.GetBitmap(&bm);
    // The bitmap passes through a temporary list, which applies the mask colour and yields an
    // icon, so that SetMenuHotIcon can add it like any other. Only the first image of a strip is
    // used.
    CImageList source;
    if (!source.Create(nImageWidth > 0 ? nImageWidth : bm.bmWidth, bm.bmHeight, ILC_COLOR24 | ILC_MASK, 1, 0) ||
        source.Add(&bitmap, kResourceMask) < 0)
        return FALSE;
    HICON hIcon = source.ExtractIcon(0);
    const BOOL bOk = hIcon && SetMenuHotIcon(nCommandID, hIcon);
    // ExtractIcon made this icon for the caller, so it is destroyed whether or not it was added.
    if (hIcon) ::DestroyIcon(hIcon);
    return bOk;
}

BOOL COXBitmapMenuOrganizer::SetMenuHotIcon(UINT nCommandID, LPCTSTR pszIconID)
{
    HICON hIcon = ::LoadIcon(AfxGetResourceHandle(), pszIconID);
    return hIcon && SetMenuHotIcon(nCommandID, hIcon);
}

BOOL COXBitmapMenuOrganizer::SetMenuHotIcon(UINT nCommandID, HICON hIcon)
{
    COXImageInfo* pInfo = GetImageInfo(nCommandID);
    // The check-mark list is shared: no command's hot image goes into it.
    if (!m_pFrameWnd || !pInfo || !hIcon || !pInfo->GetImageList() || pInfo->IsDefaultImage()) return FALSE;
    // The hot image is appended to the list that holds the normal one, and only its index is
    // stored. With one image in the list, the first hot image gets index 1; a second call adds
    // another at 2, and the earlier one stays in the list.
    const int nIndex = pInfo->GetImageList()->Add(hIcon);
    if (nIndex < 0) return FALSE;
    pInfo->SetHotIndex(nIndex);
    return TRUE;
}
