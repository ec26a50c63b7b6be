/*
 * Scans TeX text from the cursor to the end: control words are coloured, control symbols are
 * stepped over, and '%' gets a linked comment tag that scans itself.
 */
#include "languages/tex/CTexTag.h"

#include "languages/tags/CEOLCommentTag.h"
#include "languages/tags/ScanText.h"

#include <algorithm>

CTexTag::CTexTag(CMapStringToPtr* keywords) : CKeywordTag(nullptr, 0, TAG_JAVA, 0)
{
    m_pData = keywords;
}

void CTexTag::Scan(ScanContext& context, BOOL)
{
    LPCTSTR end = scan::End(context);
    while (!scan::AtEnd(context)) {
        LPCTSTR p = context.pPosition;
        // Only letters belong to a control word: in "\alpha1" the colour covers "\alpha" and the
        // scan goes on at "1".
        if (*p == '\\' && p + 1 < end && scan::IsAlpha(p[1])) {
            LPCTSTR q = p + 1;
            while (q < end && scan::IsAlpha(*q)) ++q;
            scan::ColorTo(context, p, q, Colors().attribute);
            context.pPosition = q;
        } else if (*p == '\\') {
            // A control symbol: the character after the backslash is escaped
            // ("\%" is a percent sign, not a comment).
            context.pPosition = std::min(end, p + 2);
        } else if (*p == '%') {
            auto* comment = new CEOLCommentTag(scan::Col(context), context.pLine, 2, u"%");
            LinkTag(comment, this, context);
            comment->Scan(context, TRUE);
            // Forces progress when the comment consumed nothing; otherwise the loop would meet the
            // same '%' forever.
            if (context.pPosition <= p) context.pPosition = p + 1;
        } else {
            ++context.pPosition;
        }
    }
}
