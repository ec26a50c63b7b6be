// Opening a file of an editor type.
#include "app/EditorMultiDocTemplate.h"

#include "platform/mfc/CFrameWnd.h"

// A visible open is also an activating one, since bMakeVisible is passed for both flags, and the
// new view starts from state 0.
CDocument* CEditorMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    return OpenFileDocument(lpszPathName, bMakeVisible, bMakeVisible, 0);
}

CDocument* CEditorMultiDocTemplate::OpenFileDocument(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate,
                                                     int nViewState)
{
    return OpenFileDocumentImpl(lpszPathName, bMakeVisible, bActivate, nViewState, false, nullptr, FALSE);
}

CDocument* CEditorMultiDocTemplate::OpenFileDocumentEx(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate,
                                                       int nViewState, LPCTSTR name, BOOL noFile)
{
    return OpenFileDocumentImpl(lpszPathName, bMakeVisible, bActivate, nViewState, true, name, noFile);
}

// Both OpenFileDocument and OpenFileDocumentEx end here. Just the path and the visibility have an
// effect; the unnamed parameters are accepted and not read.
CDocument* CEditorMultiDocTemplate::OpenFileDocumentImpl(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL, int, bool,
                                                         LPCTSTR, BOOL)
{
    // The class qualifier is needed. An unqualified OpenDocumentFile would pick this class's own
    // override, which calls OpenFileDocument and so comes back here without end.
    return CUserMultiDocTemplate::OpenDocumentFile(lpszPathName, bMakeVisible);
}

CString CEditorMultiDocTemplate::OpenFileScript() const { return CString(); }

CFrameWnd* CEditorMultiDocTemplate::CreateFrameForDocument(CDocument* pDoc, CFrameWnd* pOther, LPCTSTR, BOOL, BOOL,
                                                           int)
{
    return CreateNewFrame(pDoc, pOther);
}

// The script name and the text are not read. A null path goes down the normal open road, which the
// framework takes as a request for a new, untitled document.
CDocument* CEditorMultiDocTemplate::RunDashHook(LPCTSTR, LPCTSTR, BOOL bMakeVisible, BOOL bActivate, int nViewState)
{
    return OpenFileDocument(nullptr, bMakeVisible, bActivate, nViewState);
}

CDocument* CEditorMultiDocTemplate::OnInitDashDocument(LPCTSTR text, BOOL bMakeVisible, BOOL bActivate, int nViewState)
{
    return RunDashHook(u"onInitDashDocument.script", text, bMakeVisible, bActivate, nViewState);
}

CDocument* CEditorMultiDocTemplate::OnCreateDashTemplate(LPCTSTR text, BOOL bMakeVisible, BOOL bActivate,
                                                         int nViewState)
{
    return RunDashHook(u"onCreateDashTemplate.script", text, bMakeVisible, bActivate, nViewState);
}

void CEditorMultiDocTemplate::ApplyIndentSettings() { m_bTabSettingsChanged = TRUE; }

// TRUE lets the close go on: CExpressDocManager::CanCloseProjects stops at the first template that
// answers false.
BOOL CEditorMultiDocTemplate::RunCloseScripts() { return TRUE; }
