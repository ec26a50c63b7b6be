// The view's answers to the HTML utilities: the tag listing and the
// element that holds a position.
#include "editor/view/CSourceEdit.h"

#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/seams/CTag.h"
#include "editor/view/TagContainerRequest.h"
#include "editor/view/TagListRequest.h"
#include "languages/html/MarkupTagName.h"
#include "languages/tags/CLangTag.h"
#include "languages/tags/CTagHost.h"

#include <algorithm>
#include <cwctype>
#include <string>

LRESULT CSourceEdit::OnMsgListTags(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<TagListRequest*>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!request || !doc) return 0;
    if (CLineData* last = doc->GetLine(doc->m_lines.GetLastLineNumber())) ColorLine(last, 0);
    // The language's tag model keeps the chain when the view has one.
    auto* host = m_pColoring && m_pColoring != this ? static_cast<CTagHost*>(m_pColoring) : nullptr;
    CTag* head = host ? host->GetHeadTag() : doc->GetHeadTag();
    for (CTag* tag = head ? head->m_pNext : nullptr; tag; tag = tag->m_pNext) {
        const CLineData* line = tag->m_pLine;
        if (!line || tag->m_nColumn < 0 || tag->m_nColumn >= line->m_nLength) continue;
        const int length = std::min(line->m_nLength - tag->m_nColumn, TagListRequest::kListedTagText);
        ListedTag listed;
        listed.text = CString(line->m_pText + tag->m_nColumn, length);
        listed.line = tag->GetLineNumber();
        listed.column = tag->m_nColumn;
        request->tags.push_back(std::move(listed));
    }
    return 1;
}

namespace {

// A start or end tag of an element: the language's element tags, as openers
// standing at their '<'.
CLangTag* AsMarkupStart(CTag* tag)
{
    if (!tag || !tag->m_bStart || (tag->m_dwType != TAG_HTML && tag->m_dwType != TAG_HTMLEND)) return nullptr;
    const CLineData* line = tag->m_pLine;
    if (!line || tag->m_nColumn < 0 || tag->m_nColumn >= line->m_nLength || line->m_pText[tag->m_nColumn] != u'<')
        return nullptr;
    return AsLangTag(tag);
}

std::u16string TextFrom(const CLangTag* tag)
{
    const CLineData* line = tag->m_pLine;
    const int length = std::min(line->m_nLength - tag->m_nColumn, TagContainerRequest::kContainerText);
    return std::u16string(line->m_pText + tag->m_nColumn, static_cast<size_t>(length));
}

bool IsBeforePosition(const CLangTag* tag, int line, int column)
{
    const int tagLine = tag->GetLineNumber();
    return tagLine < line || (tagLine == line && tag->m_nColumn < column);
}

} // namespace

LRESULT CSourceEdit::OnMsgTagContainer(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<TagContainerRequest*>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!request || !doc) return 0;
    CLineData* line = request->line >= 0 ? doc->GetLine(request->line) : nullptr;
    if (!line || request->column < 0) return 0;
    // The whole document is scanned: a start tag's closing '>' may lie on a
    // later line than the position.
    if (CLineData* last = doc->GetLine(doc->m_lines.GetLastLineNumber())) ColorLine(last, 0);
    // The language's shared host keeps the chain when the view has one.
    auto* host = m_pColoring && m_pColoring != this ? static_cast<CTagHost*>(m_pColoring) : nullptr;
    CTag* head = host ? host->GetHeadTag() : doc->GetHeadTag();
    if (!head) return 0;
    const int column = request->column;
    CTag* tag = line->FindTagAtOrBefore(column);
    // A tag that starts at the position does not hold it.
    while (tag && tag != head && tag->m_pLine == line && tag->m_nColumn == column) tag = tag->m_pPrev;
    if (!tag || tag == head) return 0;

    // Whether a tag pairs with an end tag by the view's rules.
    auto needsEnd = [host](CLangTag* t) {
        if (t->GetIndentWeight() == 0) return false; // complete in itself
        if (!t->IsEndElement() && !t->IsElement()) return false; // a declaration or processing instruction
        if (!host) return true;
        std::u16string upper = MarkupTagName(TextFrom(t));
        for (char16_t& c : upper) c = static_cast<char16_t>(std::towupper(static_cast<wint_t>(c)));
        if (t->IsEndElement()) return !host->IsUnpairedEndTag(CString((u"<" + upper).c_str()));
        return !host->IsUnpairedOpenTag(CString((u"<" + upper).c_str()))
            && !host->IsUnpairedEndTag(CString((u"</" + upper).c_str()));
    };

    CLangTag* container = nullptr;
    int balance = 0, endsSeen = 0;
    for (CTag* walked = tag; walked && walked != head && !container; walked = walked->m_pPrev) {
        CLangTag* t = AsMarkupStart(walked);
        if (!t) continue;
        if (t->IsEndElement()) {
            if (t->m_pLine == line && column >= t->m_nColumn) {
                const CLangTag* close = t->FindMatch();
                if (close && close->m_pLine == line && column <= close->m_nColumn) {
                    container = t;
                    break;
                }
            }
            if (needsEnd(t)) --balance;
            ++endsSeen;
        } else {
            if (endsSeen == 0) {
                const CLangTag* close = t->FindMatch();
                if (close && !IsBeforePosition(close, request->line, column)) {
                    container = t;
                    break;
                }
            }
            if (needsEnd(t)) ++balance;
        }
        if (balance > 0) container = t;
    }
    // Reaching the start of the chain: the document's first tag holds it.
    for (CTag* t = head->m_pNext; !container && t; t = t->m_pNext) container = AsMarkupStart(t);
    if (!container) return 0;

    request->text = CString(TextFrom(container).c_str());
    request->tagLine = container->GetLineNumber();
    request->tagColumn = container->m_nColumn;
    if (CLangTag* close = container->FindMatch()) {
        request->hasPartner = true;
        request->partnerLine = close->GetLineNumber();
        request->partnerColumn = close->m_nColumn;
    }
    return 1;
}
