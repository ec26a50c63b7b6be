// The base of the program's document templates. Besides the framework's
// template, each answers what kind of documents it makes (text, image,
// project), whether its type is offered to the user, and opens a file with
// the three flags of the document manager's open road.
//
// This is the part the document manager and the project template rely on;
// the file types' own templates build on it.
#pragma once

#include "platform/mfc/CMultiDocTemplate.h"

class CUserMultiDocTemplate : public CMultiDocTemplate {
    DECLARE_DYNAMIC(CUserMultiDocTemplate)
public:
    CUserMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                          CRuntimeClass* pViewClass);

    // Whether the type is listed for the user (and so enabled by default).
    virtual BOOL IsPublic() const { return TRUE; }
    virtual BOOL IsTextType() const { return FALSE; }
    virtual BOOL IsImageType() const { return FALSE; }
    BOOL IsTextOrImageType() const { return IsTextType() || IsImageType(); }
    virtual BOOL IsProjectTemplate() const { return FALSE; }
    // The web-browser and web-edit templates: they open pages, not files
    // of their own extension, and the open road asks them last.
    virtual BOOL IsWebTemplate() const { return FALSE; }

    // makeVisible marks a request of the user (prompts may be shown);
    // activate brings the document's frame to the front; viewState is the
    // state the new view starts from (0: none).
    virtual CDocument* OpenFileDocument(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate, int nViewState);
    // Runs before the program closes; false keeps it open.
    virtual BOOL RunCloseScripts() { return TRUE; }
};
