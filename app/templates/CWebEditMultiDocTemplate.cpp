/*
 * Opens files of a type whose editor is a web page. The base class finds or creates the document,
 * then its first view is sent to the type's start page. The constructor derives the handler folder
 * and the creation script from the type's names, and the context menu is loaded on demand and kept
 * until the template goes.
 */
#include "app/templates/CWebEditMultiDocTemplate.h"

#include "app/shared/EventScripts.h"
#include "app/documents/FileChecks.h"

#include "browser/webedit/CWebDoc.h"
#include "browser/webedit/CWebEdit.h"

#include "platform/com/oleauto.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/menus/menus.h"

IMPLEMENT_DYNAMIC(CWebEditMultiDocTemplate, CEditorMultiDocTemplate)

CWebEditMultiDocTemplate::CWebEditMultiDocTemplate(UINT nIDResource, LPCTSTR typeName, LPCTSTR startPage,
                                                   BOOL showInFileNew, LPCTSTR folderName)
    : CEditorMultiDocTemplate(nIDResource, RUNTIME_CLASS(CWebDoc), EditorTemplateClass("CLayoutFrame"),
                              RUNTIME_CLASS(CWebEdit), showInFileNew),
      m_strStartPage(startPage ? startPage : u"")
{
    m_bOwnDocStrings = TRUE;
    m_strFileNewName = typeName ? typeName : u"";
    // Needs m_strFileNewName set above: an empty folderName with the type name "Notes" gives the
    // handler folder of "Notes".
    m_strHandlerFolder = TypeHandlerFolder(folderName && *folderName ? folderName : m_strFileNewName.GetString());
    m_strCreateScript = m_strHandlerFolder + u"/onCreate.script";
}

CWebEditMultiDocTemplate::~CWebEditMultiDocTemplate()
{
    if (m_hContextMenu) ::DestroyMenu(m_hContextMenu);
}

HMENU CWebEditMultiDocTemplate::LoadTypeContextMenu()
{
    // A failed load leaves the handle null and is tried again next time. The popup belongs to the
    // kept menu, so callers must not destroy it.
    if (!m_hContextMenu) {
        m_hContextMenu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(kContextMenuResource));
        if (HMENU popup = m_hContextMenu ? ::GetSubMenu(m_hContextMenu, 0) : nullptr)
            RunMenuLoadScripts(popup, EventScript::LoadContextMenu);
    }
    return m_hContextMenu ? ::GetSubMenu(m_hContextMenu, 0) : nullptr;
}

CDocument* CWebEditMultiDocTemplate::OpenFileDocument(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate,
                                                      int nViewState)
{
    CDocument* document = CEditorMultiDocTemplate::OpenFileDocument(lpszPathName, bMakeVisible, bActivate, nViewState);
    if (!document) return nullptr;
    POSITION pos = document->GetFirstViewPosition();
    CView* view = pos ? document->GetNextView(pos) : nullptr;
    // The page's address is used here, not the file's path. The kind test makes the cast valid.
    if (view && view->IsKindOf(RUNTIME_CLASS(CWebEdit))) static_cast<CWebEdit*>(view)->NavigateTo(m_strStartPage);
    return document;
}
