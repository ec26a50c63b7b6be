#include "editor/lines/CBookmark.h"

#include "editor/seams/ILineView.h"

BookmarkPosition GetBookmarkPosition(const ILineDocument* document, CBookmark* bookmark)
{
    if (document) {
        const int line = document->GetBookmarkLine(bookmark);
        if (line >= 0) bookmark->m_nLine = line;
    }
    return {bookmark->m_nLine, bookmark->m_nColumn};
}
