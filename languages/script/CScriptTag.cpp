/*
 * Colours a script file as comment text and hands over to a JavaScript tag when the scan position
 * stands at the "!!Script" marker.
 */
#include "languages/script/CScriptTag.h"

#include "languages/tags/ScanText.h"
#include "languages/javascript/CJavaScriptTag.h"
#include "languages/tags/LanguageKeywords.h"

CScriptTag::CScriptTag() : CLangTag(nullptr, 0, TAG_VRML, 0)
{
    m_bMultiLine = TRUE;
}

void CScriptTag::Scan(ScanContext& context, BOOL)
{
    if (scan::AtEnd(context)) return;
    if (scan::IsNoCase(context, u"!!Script")) {
        // The block tag starts 8 columns on, just behind the eight characters of "!!Script"; the
        // marker itself is coloured as comment below.
        auto* block = new CJavaScriptTag(scan::Col(context) + 8, u"!!/Script", context.pLine, 8, &g_scriptFileJavaScriptKeywords, 0, 0, TRUE, u"");
        LinkTag(block, this, context);
    }
    scan::ColorTo(context, context.pPosition, scan::End(context), Colors().comment);
    context.pPosition = scan::End(context);
}
