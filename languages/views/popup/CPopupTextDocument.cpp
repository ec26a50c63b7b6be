/*
 * Passes the modified mark of a popup's text on to the page's document, provided the owning view
 * still exists.
 */
#include "languages/views/popup/CPopupTextDocument.h"

#include "browser/webedit/CWebEdit.h"

#include "platform/mfc/CDocTemplate.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(CPopupTextDocument, CSourceDoc)

CPopupTextDocument::CPopupTextDocument(CDocTemplate* docTemplate, BOOL readOnly, CWebEdit* owner)
    : m_pOwner(owner), m_hwndOwner(owner ? owner->GetSafeHwnd() : nullptr)
{
    // The template gives the type (language, colours); the document is not
    // one of its open files.
    m_pDocTemplate = docTemplate;
    SetEditable(!readOnly);
}

CWebEdit* CPopupTextDocument::LiveOwner() const
{
    // Window handles can be reused, so a live handle is not enough: it must still map to the same
    // object before the pointer may be used.
    if (!m_pOwner || !m_hwndOwner || !::IsWindow(m_hwndOwner)) return nullptr;
    return CWnd::FromHandlePermanent(m_hwndOwner) == m_pOwner ? m_pOwner : nullptr;
}

void CPopupTextDocument::SetModifiedFlag(BOOL modified)
{
    CSourceDoc::SetModifiedFlag(modified);
    // Clearing the mark is never passed on, since the page may have other changes.
    if (!modified || !m_bNotify) return;
    if (CWebEdit* owner = LiveOwner())
        if (CDocument* page = owner->GetDocument()) page->SetModifiedFlag(TRUE);
}

void CPopupTextDocument::OnCloseDocument()
{
    m_pDocTemplate = nullptr;
    CSourceDoc::OnCloseDocument();
}
