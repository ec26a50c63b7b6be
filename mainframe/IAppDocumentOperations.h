// The application object's operations that the main window's document
// requests use to open documents, show pages and prompt for files. The main
// window calls them through this interface, so that its requests can be
// served against other operations (a test's, a program part built without
// the web views); left alone it uses the application object's.
#pragma once

#include "platform/base/CString.h"

class CDocTemplate;
class CDocument;

class IAppDocumentOperations {
public:
    virtual ~IAppDocumentOperations() = default;
    // Open through the document manager (plain, in an editor, in the web
    // view) or find the document already open; the by-type forms make a new
    // document of the type a text such as ".java" names. Null when nothing
    // opened.
    virtual CDocument* OpenDocumentFileEx(LPCTSTR path, BOOL makeVisible, BOOL activate, int viewState) = 0;
    virtual CDocument* OpenDocumentByType(LPCTSTR type, BOOL makeVisible, BOOL activate, int viewState) = 0;
    virtual CDocument* OpenInEditor(LPCTSTR path, BOOL makeVisible, BOOL activate, int viewState) = 0;
    virtual CDocument* OpenInEditorByType(LPCTSTR type, BOOL makeVisible, BOOL activate, int viewState) = 0;
    virtual CDocument* OpenInWebView(LPCTSTR path, BOOL makeVisible, BOOL activate, int viewState) = 0;
    virtual CDocument* OpenInWebViewByType(LPCTSTR type, BOOL makeVisible, BOOL activate, int viewState) = 0;
    // The framework's open with make-visible.
    virtual CDocument* OpenDocumentFile(LPCTSTR path) = 0;
    // A URL in the information view; a file or URL in the web-browser type.
    virtual CDocument* ShowInInfoView(LPCTSTR url, int target) = 0;
    virtual CDocument* OpenWebBrowser(LPCTSTR path, int option, int second, int third) = 0;
    // The open-file prompt for a template (or every type) in a folder; the
    // chosen files are opened.
    virtual BOOL PromptOpenFileName(LPCTSTR folder, CDocTemplate* pTemplate, LPCTSTR typeName) = 0;
};

// The application object's own operations.
IAppDocumentOperations& ApplicationDocumentOperations();
