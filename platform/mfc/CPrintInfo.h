// CPrintInfo: what one print job of a view knows: the print dialog and the
// printer DC it returned, the page range, the page being printed and the
// drawing rectangle of that page. The DC and the dialog belong to it.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/atltypes.h"

class CPrintDialog;

struct CPrintInfo {
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    CPrintDialog* m_pPD;
    BOOL m_bDocObject = FALSE;
    DWORD m_dwFlags = 0;
    int m_nOffsetPage = 0;
    BOOL m_bPreview = FALSE;
    BOOL m_bDirect = FALSE;  // no dialog: the default printer
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 0;
    CString m_strPageDesc;
    LPVOID m_lpUserData = nullptr;
    CRect m_rectDraw;
    int m_nJobNumber = -1;

    void SetMinPage(UINT nMinPage);
    void SetMaxPage(UINT nMaxPage);
    UINT GetMinPage() const;
    UINT GetMaxPage() const;
    UINT GetFromPage() const;
    UINT GetToPage() const;
    UINT GetOffsetPage() const { return static_cast<UINT>(m_nOffsetPage); }
};
