// The browser types: the program's own web-edit pages, the information
// views and the HTML designer. Their documents show a page; opening one
// that is already open (an address or the target of a shortcut) brings its
// frame up, also a frame that a hidden open left invisible.
#pragma once

#include "app/templates/CEditorMultiDocTemplate.h"

class CWebBrowserMultiDocTemplate : public CEditorMultiDocTemplate {
    DECLARE_DYNAMIC(CWebBrowserMultiDocTemplate)
public:
    CWebBrowserMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                CRuntimeClass* pViewClass, LPCTSTR filterExt, BOOL showInFileNew);

    BOOL IsWebTemplate() const override { return TRUE; }
    // No path: none. An open document of the path comes up; otherwise a new
    // document opens the path (an empty one opens nothing).
    CDocument* OpenFileDocument(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate, int nViewState) override;

    // --- The steps both browser templates take -----------------------------------
    // The name a browser template compares: an "http://" address as it is;
    // a path without its quotes, full and long, a shortcut replaced by its
    // target. False (nothing to compare) for no path and for a name longer
    // than a path may be.
    static bool BrowserDocumentName(LPCTSTR lpszPathName, CString& name);
    // The template's open document of the path. When make-visible is set
    // its frame is shown (and activated with activate) and its path set
    // again.
    static CDocument* FindOpenBrowserDocumentOf(CEditorMultiDocTemplate& docTemplate, LPCTSTR lpszPathName,
                                                BOOL bMakeVisible, BOOL bActivate);
    // Creates a document and its frame and opens the path in it (an empty
    // path opens nothing); null after the failure's message.
    static CDocument* OpenBrowserDocument(CEditorMultiDocTemplate& docTemplate, LPCTSTR lpszPathName,
                                          BOOL bMakeVisible, BOOL bActivate, int nViewState);
};

// The built-in browser templates: the web-edit page type, two information
// view types and the HTML designer. The caller registers them.
struct BuiltInBrowserTemplates {
    CWebBrowserMultiDocTemplate* webEdit = nullptr;
    CWebBrowserMultiDocTemplate* kerno = nullptr;
    CWebBrowserMultiDocTemplate* kerno2 = nullptr;
    CWebBrowserMultiDocTemplate* htmlDesigner = nullptr;
};
BuiltInBrowserTemplates CreateBuiltInBrowserTemplates();
