// The view of the HTML designer. The editing browser view is not hosted
// yet; the view draws nothing.
#pragma once

#include "platform/mfc/CView.h"

class CXHtmlEditor : public CView {
    DECLARE_DYNCREATE(CXHtmlEditor)
public:
    CXHtmlEditor() = default;
    void OnDraw(CDC* pDC) override;

    // As a page of an editor's frame: the tab's title, the script the page
    // runs, a flag, the frame's own document and an extra text.
    void SetTabInfo(LPCTSTR title, LPCTSTR script, BOOL flag, CDocument* document, LPCTSTR extra);
    const CString& GetTabTitle() const { return m_strTabTitle; }
    CDocument* GetFrameDocument() const { return m_pFrameDocument; }

private:
    CString m_strTabTitle, m_strScript, m_strExtra;
    BOOL m_bFlag = FALSE;
    CDocument* m_pFrameDocument = nullptr;
};
