/*
 * Scans a quoted string on one line, colours it and adds a symmetric closing tag at the end quote.
 * Scan picks the plain or the directive-aware loop, then reports to the owning construct, if it
 * still exists, whether or not the end quote was found. The owner is held through a handle that
 * the destructor releases.
 */
#include "languages/tags/CStringTag.h"

#include "editor/lines/CLineData.h"
#include "editor/seams/CTagHandle.h"
#include "languages/tags/LanguageSettings.h"
#include "languages/tags/ScanText.h"

CStringTag::CStringTag(int column, CLineData* line, TCHAR quote, BOOL multiLine, CLangTag* owner, TCHAR escape)
    : CLangTag(line, column, TAG_STRING, 1), m_chQuote(quote), m_chEscape(escape)
{
    m_bMultiLine = multiLine;
    if (owner) m_pOwnerHandle = owner->GetHandle();
}

CStringTag::~CStringTag()
{
    ReleaseTagHandle(m_pOwnerHandle);
}

CLangTag* CStringTag::GetOwner() const
{
    return m_pOwnerHandle ? AsLangTag(m_pOwnerHandle->GetTag()) : nullptr;
}

void CStringTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    LPCTSTR start = context.pPosition;
    // Steps over the opening quote, which would otherwise be taken for the end quote; a
    // continuation line has none to skip.
    if (atOwnStart && !scan::AtEnd(context)) ++context.pPosition;
    if (IsDashScan(context)) ScanWithDirectives(context, start);
    else ScanPlain(context, start);
    if (CLangTag* owner = GetOwner()) owner->OnAttributeValue(scan::View(context), this);
}

void CStringTag::ScanPlain(ScanContext& context, LPCTSTR start)
{
    LPCTSTR end = scan::End(context);
    LPCTSTR p = context.pPosition;
    while (p < end && *p != m_chQuote) {
        // An escape skips two characters only before a quote or another escape. With a backslash
        // as escape, two backslashes followed by a quote are one pair, and the quote still ends
        // the string.
        if (m_chEscape && *p == m_chEscape && p + 1 < end && (p[1] == m_chQuote || p[1] == m_chEscape)) p += 2;
        else ++p;
    }
    context.pPosition = p;
    if (p < end) {
        CreateSymmetricCloser(context);
        ++context.pPosition;
    } else if (!m_bMultiLine) {
        // Closes an unterminated single-line string at the line's end, so that it does not run
        // into the next line.
        CreateSymmetricCloser(context);
    }
    scan::ColorTo(context, start, context.pPosition, Colors().quotedString);
}

void CStringTag::ScanWithDirectives(ScanContext& context, LPCTSTR start)
{
    LPCTSTR end = scan::End(context);
    while (context.pPosition < end) {
        LPCTSTR p = context.pPosition;
        if (*p == m_chQuote) {
            scan::ColorTo(context, start, p + 1, Colors().quotedString);
            CreateSymmetricCloser(context);
            ++context.pPosition;
            return;
        }
        if (scan::Is(p, end, u"<#")) {
            scan::ColorTo(context, start, p, Colors().quotedString);
            ScanTemplateDirective(context);
            if (context.pPosition <= p) context.pPosition = p + 2;
            // Restarts the string's colour range after the directive, so the colours set by the
            // directive scan are not painted over.
            start = context.pPosition;
            continue;
        }
        if (m_chEscape && *p == m_chEscape && p + 1 < end && (p[1] == m_chQuote || p[1] == m_chEscape)) context.pPosition += 2;
        else ++context.pPosition;
    }
    scan::ColorTo(context, start, context.pPosition, Colors().quotedString);
}

LPCTSTR CStringTag::MatchEnd(ScanContext& context)
{
    return scan::Peek(context) == m_chQuote ? context.pPosition + 1 : nullptr;
}
