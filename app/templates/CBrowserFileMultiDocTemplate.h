// A file type whose files are shown in an information view (a script
// defined it with the kind "browser"). Opening a file that is already
// shown brings its view up.
#pragma once

#include "app/templates/CEditorMultiDocTemplate.h"

class CBrowserFileMultiDocTemplate : public CEditorMultiDocTemplate {
    DECLARE_DYNAMIC(CBrowserFileMultiDocTemplate)
public:
    CBrowserFileMultiDocTemplate(LPCTSTR filterExt, LPCTSTR filterName, LPCTSTR typeName);

    static constexpr UINT kResource = 213;

    // The open document of the path, brought up when make-visible is set.
    virtual CDocument* FindOpenBrowserDocument(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate);
    // An open document of the path, else a new one whose information view
    // shows the file.
    CDocument* OpenFileDocument(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate, int nViewState) override;
};
