/*
 * Works out how many levels a Java line is indented, in one of two ways picked by the view's
 * option. The absolute way adds up the weights of the enclosing tags and caches the sums in them.
 * The relative way starts from the real indentation of an earlier line and adds the weights of the
 * tags from there on. Both end in the same correction for a brace or a closing tag that starts the
 * line.
 */
#include "languages/java/JavaIndent.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/CLangTag.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/java/JavaTagText.h"

using javatags::IsGroup;

int GetJavaNestingLevel(CLangTag* tag)
{
    CLangTag* t = tag;
    while (t && t->GetIndentWeight() == 0) t = t->GetParent(FALSE);
    if (!t) return 0;
    // -1 marks a level not worked out yet. A cached level is returned without climbing, so it is
    // stale once the tags around it change.
    if (t->GetCache() != -1) return t->GetCache();
    CLangTag* p = t->GetParent(FALSE);
    // Parents of these kinds are passed over and add no level, but the climb stops at a group that
    // follows a sibling which is not an opener.
    while (p && (p->GetType() & (TAG_JAVATRYCATCH | TAG_JAVAIFELSE | TAG_JAVAGROUP | TAG_JAVACASE))) {
        if (IsGroup(p) && p->Prev() && !p->Prev()->IsOpener()) break;
        p = p->GetParent(FALSE);
    }
    if (!p) return 0;
    const int level = GetJavaNestingLevel(p) + t->GetIndentWeight();
    t->SetCache(level);
    return level;
}

static int BraceAdjustments(ITagView* view, CLineData* line, int level, bool skipOpen)
{
    LPCTSTR first = scan::FirstNonBlank(line);
    const int column = static_cast<int>(first - line->m_pText);
    if (CLangTag* closer = AsLangTag(line->FindTagAtColumn(column))) {
        if (!closer->IsOpener()) level += closer->GetIndentWeight();
    }
    const TCHAR ch = column < line->m_nLength ? *first : 0;
    if (ch == '{' && !skipOpen && !view->IndentOpenBrace()) --level;
    if (ch == '}' && !view->IndentCloseBrace()) --level;
    return level;
}

static int RelativeLevel(CLangTag* context, ITagView* view, CLineData* line)
{
    const bool bare = context->AcceptsMask(0x4000000);
    CLangTag* s = AsLangTag(line->FindTagAtOrBefore(0));
    if (!s) s = context;
    CLangTag* r = s;
    // Walks backwards to a tag that starts another line and can serve as the reference. From a
    // closer it jumps to the match, so finished blocks in between are passed over whole.
    while (r) {
        const bool otherLine = r->m_pLine && r->m_pLine != line;
        const bool firstOfLine = r->m_pLine && r->m_pLine->GetFirstTag() == r;
        const bool isCase = (r->GetType() & TAG_JAVACASE) && (r->GetType() & TAG_JAVAGROUP) == 0;
        const bool group = IsGroup(r);
        if (otherLine && firstOfLine && !isCase && ((group && !r->IsOpener()) || (!group && r->IsOpener()))) break;
        if (r->IsOpener()) {
            r = r->Prev();
        } else {
            CLangTag* m = r->FindMatch();
            r = m && m != r ? m : r->Prev();
        }
    }
    int level = 0;
    if (r) {
        level = r->m_pLine->GetIndentLevelOfText(nullptr, view->IndentsWithSpaces(), view->GetIndentSize());
        // A reference line at level 2 whose tag weighs 1 gives 3 for the line below it. A leading
        // '{' then takes one off again, unless bare is set or the view indents open braces.
        for (CLangTag* t = r; t; t = t->Next()) {
            if (t->m_pLine == line) break;
            level += t->GetIndentWeight();
            if (t == s) break;
        }
    }
    return BraceAdjustments(view, line, level, bare);
}

int ComputeJavaIndent(CLangTag* context, ITagView* view, CLineData* line)
{
    if (!context || !view || !line) return 0;
    if (view->GetAutoIndentOption() == 2) return RelativeLevel(context, view, line);
    return BraceAdjustments(view, line, GetJavaNestingLevel(context), false);
}
