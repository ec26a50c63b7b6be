/*
 * Fits script scanning to HTML pages by closing blocks through CHtmlBlockEndTag and accepting HTML
 * comment and CDATA marks as comment openers and closers.
 */
#include "languages/html/CHtmlJavaScriptTag.h"

#include "languages/tags/ScanText.h"
#include "languages/html/CHtmlBlockEndTag.h"
#include "platform/base/wstring.h"

CLangTag* CHtmlJavaScriptTag::CreateCloser(ScanContext& context, BOOL atPrecedingCloser)
{
    return CHtmlBlockEndTag::CloseBlock(this, context, atPrecedingCloser);
}

BOOL CHtmlJavaScriptTag::IsCommentOpener(LPCTSTR text, LPCTSTR end, CString& opener)
{
    LPCTSTR found = scan::OneOf(text, end, {u"<!--", u"<#--", u"<![CDATA["});
    if (found) opener = found;
    return found != nullptr;
}

BOOL CHtmlJavaScriptTag::IsCommentCloser(LPCTSTR text, LPCTSTR end, int* length)
{
    LPCTSTR found = scan::OneOf(text, end, {u"-->", u"]]>"});
    // The length, 3 for either closer, is written only on a match, so the result must be checked
    // first.
    if (found) *length = lstrlen(found);
    return found != nullptr;
}
