// CView: a window that shows a document, child of a frame.
//
// A view is created by its frame with the document in the CCreateContext
// and adds itself to the document on WM_CREATE; it deletes itself after its
// window is gone. Commands it does not handle go on to its document.
#pragma once

#include "platform/mfc/CCreateContext.h"
#include "platform/mfc/CWnd.h"

class CDocument;
class COleDataObject;
struct CPrintInfo;
using DROPEFFECT = DWORD;

#define ON_MESSAGE_VOID(message, memberFxn) \
    AFX_MSG_ENTRY(message, AfxSig_msg, self_->memberFxn(); AFX_SET_RESULT(0); return TRUE;),

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    virtual BOOL IsSelected(const CObject*) const { return FALSE; }
    CFrameWnd* EnsureParentFrame() const { return GetParentFrame(); }

    virtual void OnDraw(CDC* pDC) = 0;
    // With print information: called for every page before and after
    // StartPage; by default a document of unknown length prints one page.
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    virtual void OnActivateFrame(UINT, CFrameWnd*) {}
    BOOL IsTopParentActive() const;

    // A drag over the view, from a COleDropTarget registered for it. The
    // answers are the effect the view would apply; the defaults refuse.
    virtual DROPEFFECT OnDragEnter(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual void OnDragLeave();
    virtual BOOL OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
    // Tried before OnDrop: an answer other than (DROPEFFECT)-1 is the drop's.
    virtual DROPEFFECT OnDropEx(COleDataObject* pDataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                                CPoint point);
    virtual DROPEFFECT OnDragScroll(DWORD dwKeyState, CPoint point);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = 0) override;
    // A pane of a splitter without bars of its own uses the splitter's
    // shared bar of its row (SB_VERT) or column (SB_HORZ).
    CScrollBar* GetScrollBarCtrl(int bar) const override;

    CDocument* m_pDocument = nullptr;

    // Printing: OnPreparePrinting (which calls DoPreparePrinting for the
    // dialog), OnBeginPrinting, then for every page OnPrepareDC and OnPrint,
    // then OnEndPrinting.
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    BOOL DoPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);

protected:
    // ID_FILE_PRINT and ID_FILE_PRINT_DIRECT (no dialog) for the views that
    // map them: the whole print job over the printer the dialog chose.
    afx_msg void OnFilePrint();
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    // ID_WINDOW_SPLIT: the keyboard split of the splitter the view is a pane of.
    afx_msg BOOL OnSplitCmd(UINT nID);
    afx_msg void OnUpdateSplitCmd(CCmdUI* pCmdUI);

    friend class CDocument;
    DECLARE_MESSAGE_MAP()
};
