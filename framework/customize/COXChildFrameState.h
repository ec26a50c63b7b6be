// One MDI child frame as a workspace keeps it: its placement, the path of
// the document it shows, the run-time class names of document, frame and
// view (to find the document template again) and its splitter's rows and
// columns. Restoring opens the document again (or a new view on it when it
// is already open) and places the new frame.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/base/collections.h"
#include "platform/win/winuser.h"

class CDocTemplate;
class CFrameWnd;

class COXChildFrameState : public CObject {
    DECLARE_SERIAL(COXChildFrameState)
public:
    COXChildFrameState();
    ~COXChildFrameState() override;

    void Serialize(CArchive& ar) override;

    // Takes the frame's placement, document and classes; FALSE when the
    // frame shows no document.
    virtual BOOL ComputeProperties(CFrameWnd* pFrame);
    // Opens the document in a new frame of the matching template and places
    // it; FALSE when no template matches or the document cannot be opened.
    virtual BOOL ApplyProperties();
    virtual BOOL ComputeSplitterProperties(CFrameWnd* pFrame);
    virtual BOOL ApplySplitterProperties(CFrameWnd* pFrame);
    virtual void StoreProperties(CArchive& ar);
    virtual void LoadProperties(CArchive& ar);

    // The template whose three classes carry the names, else the first whose
    // document class does; null when none.
    static CDocTemplate* FindDocTemplate(const CString& sDocClass, const CString& sFrameClass,
                                         const CString& sViewClass);
    // The frame showing the document at the path (empty: a new untitled
    // one): a new frame on it when it is already open, else the frame of
    // the newly opened document's first view; null on failure.
    static CFrameWnd* OpenDocument(CDocTemplate* pTemplate, const CString& sPath);

    BOOL GetIncludeSplitterPanes() const { return m_bIncludeSplitterPanes; }
    void SetIncludeSplitterPanes(BOOL bInclude) { m_bIncludeSplitterPanes = bInclude; }

    const WINDOWPLACEMENT& GetPlacement() const { return m_placement; }
    const CString& GetPathName() const { return m_sPathName; }
    const CString& GetDocClassName() const { return m_sDocClassName; }
    const CString& GetFrameClassName() const { return m_sFrameClassName; }
    const CString& GetViewClassName() const { return m_sViewClassName; }
    const CObArray& GetSplitterPanes() const { return *m_pSplitterPanes; }

protected:
    WINDOWPLACEMENT m_placement{};
    CString m_sPathName;
    CString m_sDocClassName;
    CString m_sFrameClassName;
    CString m_sViewClassName;
    BOOL m_bIncludeSplitterPanes = TRUE;
    CObArray* m_pSplitterPanes;
    int m_nVersion = -1;
};
