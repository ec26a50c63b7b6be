#include "app/shell/InvertedMask.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/CGdiObject.h"

bool CreateInvertedMask(CBitmap& mask, CBitmap& source)
{
    BITMAP info{};
    if (!source.GetSafeHandle() || !source.GetBitmap(&info)) return false;
    mask.DeleteObject();
    if (!mask.CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, nullptr)) return false;

    CDC from, to;
    from.CreateCompatibleDC(nullptr);
    to.CreateCompatibleDC(nullptr);
    CBitmap* oldFrom = from.SelectObject(&source);
    CBitmap* oldTo = to.SelectObject(&mask);
    // Copying colour to monochrome turns the background colour (black) into
    // white and everything else into black; inverting the copy sets the bits
    // where the source is not black.
    const COLORREF oldBack = from.SetBkColor(RGB(0, 0, 0));
    to.BitBlt(0, 0, info.bmWidth, info.bmHeight, &from, 0, 0, NOTSRCCOPY);
    from.SetBkColor(oldBack);
    to.SelectObject(oldTo);
    from.SelectObject(oldFrom);
    return true;
}
