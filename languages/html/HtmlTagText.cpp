/*
 * Gives the HTML tag scanners shared text cutting, keyword lookup and the start of server code.
 * The scan context carries the state: PassMarkerOpener colours an opener and moves the position
 * past it, and StartServerBlock scans a block with a context. A key that is missing from the map
 * gives null, which PassMarkerOpener replaces with the plain text colour.
 */
#include "languages/html/HtmlTagText.h"

#include "editor/lines/CLineData.h"
#include "editor/lines/SyntaxColors.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/tags/TagHandleList.h"
#include "languages/tags/LanguageKeywords.h"
#include "platform/base/collections.h"

#include <algorithm>

namespace htmltags {

bool IsTemplate(const ScanContext& context)
{
    ITagView* view = scan::View(context);
    return view && view->IsTemplateView();
}

CSyntaxColorItem* XmlTagColor()
{
    if (CSyntaxColorItem* e = Colors().xmlTag) return e;
    return GetSyntaxColor(0x1, u"XML tag", u"XML tag");
}

CString Text(LPCTSTR from, LPCTSTR to)
{
    CString s;
    for (; from < to; ++from) s += *from;
    return s;
}

CString PrefixOf(LPCTSTR from, LPCTSTR to)
{
    CString s;
    if (from >= to) return s;
    // The first character is taken untested and the loop judges the ones after it: "<%=x" gives
    // "<%=", while "<b>" gives just "<".
    s += *from++;
    while (from < to && !scan::IsAlnum(*from) && !scan::IsBlank(*from)) s += *from++;
    return s;
}

CSyntaxColorItem* Lookup(CMapStringToPtr* map, const CString& key)
{
    void* value = nullptr;
    if (map && !map->IsEmpty() && map->Lookup(key, value)) return static_cast<CSyntaxColorItem*>(value);
    return nullptr;
}

bool IsKeyword(LPCTSTR key) { return scan::HasKeyword(&g_htmlKeywords, key); }

void SkipBlanksAndControls(ScanContext& context)
{
    context.pPosition = scan::SkipBlanks(context.pPosition, scan::End(context));
}

CSyntaxColorItem* KeywordColor(LPCTSTR key)
{
    void* value = nullptr;
    if (!g_htmlKeywords.IsEmpty() && g_htmlKeywords.Lookup(key, value)) return static_cast<CSyntaxColorItem*>(value);
    return nullptr;
}

void PassMarkerOpener(CLangTag* marker, ScanContext& context, LPCTSTR key)
{
    CSyntaxColorItem* color = KeywordColor(key);
    scan::Color(context, scan::Col(context), 2, color ? color : Colors().plainText);
    // The position stops at the end of the text when fewer than two characters are left, and it
    // must move before the closer is made from the context.
    context.pPosition = std::min(scan::End(context), context.pPosition + 2);
    marker->CreateCloser(context, FALSE);
}

void StartServerBlock(CLangTag* block, CLangTag* marker, ScanContext& context)
{
    LinkTag(block, marker, context);
    // Without a view the block is still linked and scanned, but enters no list.
    if (ITagView* view = scan::View(context)) InsertTagHandleSorted(view->GetScriptBlockList(), block);
    block->Scan(context, TRUE);
}

int MarkerIndent(CLangTag* marker, ITagView* view, CLineData* line)
{
    const int level = marker->LineIndentLevel(view);
    // With level 2, the marker's own line gets 2 and another line gets 3.
    return line == marker->m_pLine ? level : level + 1;
}

} // namespace htmltags
