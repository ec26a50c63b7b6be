// A file type whose editor is a page: a script defined it with a page
// address (or a page file). Every file of the type opens in a web-edit
// view that shows the page, and the page does the editing.
#pragma once

#include "app/templates/CEditorMultiDocTemplate.h"

class CWebEditMultiDocTemplate : public CEditorMultiDocTemplate {
    DECLARE_DYNAMIC(CWebEditMultiDocTemplate)
public:
    // startPage: the page's address or file. The handler folder is named by
    // folderName, or by the type's name when that is empty.
    CWebEditMultiDocTemplate(UINT nIDResource, LPCTSTR typeName, LPCTSTR startPage, BOOL showInFileNew,
                             LPCTSTR folderName);
    ~CWebEditMultiDocTemplate() override;

    static constexpr UINT kContextMenuResource = 285;

    BOOL IsWebTemplate() const override { return TRUE; }
    // The first popup of the type's context menu, loaded once; the load
    // scripts (the common one, then the type's) may change it then.
    HMENU LoadTypeContextMenu() override;
    // Opens as every editor type does, then sends the new view to the page.
    CDocument* OpenFileDocument(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate, int nViewState) override;

    CString m_strStartPage;

private:
    HMENU m_hContextMenu = nullptr;
};
