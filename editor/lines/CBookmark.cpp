/*
 * Stores and loads a bookmark's fields in one fixed order, the same both ways, and refreshes its
 * line from the document.
 */
#include "editor/lines/CBookmark.h"

#include "editor/seams/ILineView.h"
#include "platform/mfc/CArchive.h"

void CBookmark::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) ar << m_strName << m_strPartner << m_nLine << m_nColumn << m_nUseCount << m_nKind;
    else ar >> m_strName >> m_strPartner >> m_nLine >> m_nColumn >> m_nUseCount >> m_nKind;
}

BookmarkPosition GetBookmarkPosition(const ILineDocument* document, CBookmark* bookmark)
{
    if (document) {
        const int line = document->GetBookmarkLine(bookmark);
        // A negative answer leaves the last stored line standing.
        if (line >= 0) bookmark->m_nLine = line;
    }
    return {bookmark->m_nLine, bookmark->m_nColumn};
}
