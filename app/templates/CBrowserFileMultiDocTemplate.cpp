/*
 * Shows the files of a type in a CKernoView. OpenFileDocument looks first for an open document of
 * the path; only without one does it have CWebBrowserMultiDocTemplate open a new document, whose
 * first view it then points at the file. Both steps pass this template to static functions of that
 * class.
 */
#include "app/templates/CBrowserFileMultiDocTemplate.h"

#include "app/templates/CWebBrowserMultiDocTemplate.h"

#include "browser/CKernoDoc.h"
#include "browser/CKernoView.h"

#include "platform/mfc/CDocument.h"

IMPLEMENT_DYNAMIC(CBrowserFileMultiDocTemplate, CEditorMultiDocTemplate)

CBrowserFileMultiDocTemplate::CBrowserFileMultiDocTemplate(LPCTSTR filterExt, LPCTSTR filterName, LPCTSTR typeName)
    : CEditorMultiDocTemplate(kResource, RUNTIME_CLASS(CKernoDoc), EditorTemplateClass("CLayoutFrame"),
                              RUNTIME_CLASS(CKernoView), u"", typeName, filterName, filterExt, FALSE, typeName)
{
}

CDocument* CBrowserFileMultiDocTemplate::FindOpenBrowserDocument(LPCTSTR lpszPathName, BOOL bMakeVisible,
                                                                  BOOL bActivate)
{
    return CWebBrowserMultiDocTemplate::FindOpenBrowserDocumentOf(*this, lpszPathName, bMakeVisible, bActivate);
}

CDocument* CBrowserFileMultiDocTemplate::OpenFileDocument(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate,
                                                          int nViewState)
{
    if (!lpszPathName) return nullptr;
    // A document found here is returned without a new NavigateFile call.
    if (CDocument* open = FindOpenBrowserDocument(lpszPathName, bMakeVisible, bActivate)) return open;
    CDocument* document =
        CWebBrowserMultiDocTemplate::OpenBrowserDocument(*this, lpszPathName, bMakeVisible, bActivate, nViewState);
    if (!document) return nullptr;
    POSITION pos = document->GetFirstViewPosition();
    CView* view = pos ? document->GetNextView(pos) : nullptr;
    // The cast is valid only after this check; with another kind of view, or none, the document is
    // still returned.
    if (view && view->IsKindOf(RUNTIME_CLASS(CKernoView)))
        static_cast<CKernoView*>(view)->NavigateFile(lpszPathName, lpszPathName);
    return document;
}
