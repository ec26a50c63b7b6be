// The image of one menu command: where it lies in an image list, whether it
// is the shared check mark, and the image shown while the item is selected.
// The bitmap menu organizer keeps one per command id and owns it; the image
// list belongs to the organizer too.
#pragma once

#include "platform/base/windef.h"

class CImageList;

class COXImageInfo {
public:
    COXImageInfo() = default;
    COXImageInfo(CImageList* pImageList, int nIndex, BOOL bDefaultImage = FALSE, int nHotIndex = -1)
        : m_pImageList(pImageList), m_nIndex(nIndex), m_bDefaultImage(bDefaultImage), m_nHotIndex(nHotIndex)
    {
    }

    CImageList* GetImageList() const { return m_pImageList; }
    void SetImageList(CImageList* pImageList) { m_pImageList = pImageList; }
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int nIndex) { m_nIndex = nIndex; }
    // The shared check mark: drawn only while the item is checked.
    BOOL IsDefaultImage() const { return m_bDefaultImage; }
    void SetDefaultImage(BOOL bDefault) { m_bDefaultImage = bDefault; }
    int GetHotIndex() const { return m_nHotIndex; }
    void SetHotIndex(int nHotIndex) { m_nHotIndex = nHotIndex; }
    BOOL HasHotImage() const { return m_nHotIndex >= 0; }

    // The image's size in its list; (0, 0) without a list.
    SIZE GetImageSize() const;

private:
    CImageList* m_pImageList = nullptr;
    int m_nIndex = 0;
    BOOL m_bDefaultImage = FALSE;
    int m_nHotIndex = -1;
};
