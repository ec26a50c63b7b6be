/*
 * Asks the image list for the common size of its images, leaving (0, 0) on failure.
 */
#include "framework/menus/COXImageInfo.h"

#include "platform/mfc/CImageList.h"

SIZE COXImageInfo::GetImageSize() const
{
    SIZE size{0, 0};
    if (!m_pImageList || !m_pImageList->GetSafeHandle()) return size;
    int cx = 0;
    int cy = 0;
    if (m_pImageList->GetIconSize(cx, cy)) size = SIZE{cx, cy};
    return size;
}
