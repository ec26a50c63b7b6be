// One owner-drawn menu item: its image and its whole text, the shortcut
// part after a tab character. The item's data points to it; the bitmap menu
// that converted the item owns it.
#pragma once

#include "platform/base/CString.h"

class COXImageInfo;

class COXItemInfo {
public:
    COXItemInfo(COXImageInfo* pImageInfo, LPCTSTR lpszText) : m_pImageInfo(pImageInfo), m_strText(lpszText) {}

    COXImageInfo* GetImageInfo() const { return m_pImageInfo; }
    void SetImageInfo(COXImageInfo* pImageInfo) { m_pImageInfo = pImageInfo; }
    CString GetText() const { return m_strText; }
    void SetText(LPCTSTR lpszText) { m_strText = lpszText; }

private:
    COXImageInfo* m_pImageInfo = nullptr;
    CString m_strText;
};
