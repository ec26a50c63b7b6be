/*
 * Opens a PHP block inside a page: the marker steps over "<?", then hands the rest to a child
 * script tag that runs to "?>". The indent comes from the marker helper.
 */
#include "languages/html/CHtmlWrapperPHPScriptTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/html/CHtmlPHPScriptTag.h"
#include "languages/html/HtmlTagText.h"

using namespace htmltags;

CHtmlWrapperPHPScriptTag::CHtmlWrapperPHPScriptTag(int extent, CLineData* line, LPCTSTR endText, int column, CMapStringToPtr* keywords, LPCTSTR openText)
    : CHtmlTag(line, column, extent, keywords, 0, 0, u""), m_strOpenText(openText)
{
    m_strText = endText;
}

void CHtmlWrapperPHPScriptTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    // Only a scan from the marker's own start may open the block; any other would make a second
    // script tag.
    if (!atOwnStart) return;
    PassMarkerOpener(this, context, u"<?");
    auto* script = new CHtmlPHPScriptTag(context.pLine, u"?>", scan::Col(context), 1);
    StartServerBlock(script, this, context);
}

int CHtmlWrapperPHPScriptTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR) { return MarkerIndent(this, view, line); }
