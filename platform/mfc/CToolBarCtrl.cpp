/*
 * Creates a toolbar window and wraps the messages that unpack sizes, need the program's resource
 * handle, or exchange image list handles for CImageList objects.
 */
#include "platform/mfc/CToolBarCtrl.h"

#include "platform/mfc/CWinApp.h"

IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)

BOOL CToolBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(TOOLBARCLASSNAME, nullptr, dwStyle, rect, pParentWnd, nID);
}

CSize CToolBarCtrl::GetButtonSize() const
{
    const LRESULT r = SendMessage(TB_GETBUTTONSIZE);
    // Width in the low word: 0x00160017 gives 23 by 22.
    return CSize(LOWORD(r), HIWORD(r));
}

int CToolBarCtrl::AddBitmap(int nNumButtons, UINT nBitmapID)
{
    TBADDBITMAP tbab{};
    // With a module handle here, nID is a bitmap resource in that module. The result is the index
    // of the first new image, or -1.
    tbab.hInst = AfxGetResourceHandle();
    tbab.nID = nBitmapID;
    return static_cast<int>(SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(nNumButtons), reinterpret_cast<LPARAM>(&tbab)));
}

int CToolBarCtrl::AddString(UINT nStringID)
{
    // A module handle as first argument makes the second a string resource id; AddStrings passes 0
    // there and sends the text itself.
    return static_cast<int>(SendMessage(TB_ADDSTRING, reinterpret_cast<WPARAM>(AfxGetResourceHandle()), nStringID));
}

namespace {
// A null object becomes a null handle, so the three setters below accept null to remove a list.
HIMAGELIST HandleOf(CImageList* p) { return p ? p->m_hImageList : nullptr; }
} // namespace

CImageList* CToolBarCtrl::SetImageList(CImageList* pImageList)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(HandleOf(pImageList)))));
}

CImageList* CToolBarCtrl::SetDisabledImageList(CImageList* pImageList)
{
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(SendMessage(TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(HandleOf(pImageList)))));
}

CImageList* CToolBarCtrl::SetHotImageList(CImageList* pImageList)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(HandleOf(pImageList)))));
}
