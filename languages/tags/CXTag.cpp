/*
 * Gives scripts an object for a tag, with its range, type, name and parent. The object keeps the
 * tag's handle and asks it for the tag on each use, so the members that need the tag check for
 * null first. One dispatch table, built on first use, serves all the objects, and its entries
 * reach their own object through Self.
 */
#include "languages/tags/CXTag.h"

#include "app/shared/CXRange.h"
#include "editor/lines/CLineData.h"
#include "editor/seams/CTagHandle.h"
#include "languages/tags/CLangTag.h"

#include "platform/com/oleauto.h"

namespace {

// Hands a new script object to the caller's result (which takes the reference).
void ReturnObject(DispCall& call, DispatchObject* object)
{
    call.Return(static_cast<IDispatch*>(object));
    // Drops the creator's reference, which must come after Return so that the result already holds
    // the object.
    object->Release();
}

std::shared_ptr<const DispatchTable> TagTable()
{
    static const std::shared_ptr<const DispatchTable> table = [] {
        auto t = std::make_shared<DispatchTable>();
        t->Property(u"range", 1, VT_VARIANT, [](DispCall& c) {
            CLangTag* tag = AsLangTag(DispatchObject::Self<CXTag>(c)->GetTag());
            if (!tag) return;
            // Both stay -1 when the tag is not a start tag or has no match.
            int endLine = -1, endChar = -1;
            if (tag->m_bStart)
                if (CLangTag* closer = tag->FindMatch()) {
                    endLine = closer->GetLineNumber();
                    endChar = closer->m_nColumn;
                }
            IDispatch* range = (new CXRange(tag->GetLineNumber(), tag->m_nColumn, endLine, endChar))->GetIDispatch(FALSE);
            c.Return(range);
            range->Release();
        });
        t->Property(u"type", 2, VT_BSTR, [](DispCall& c) { c.Return(u"Tag"); });
        t->Method(u"getTagName", 3, VT_BSTR, {}, [](DispCall& c) {
            const CString name = DispatchObject::Self<CXTag>(c)->GetTagName();
            c.Return(std::u16string_view(name.GetString(), name.GetLength()));
        });
        t->Method(u"getParent", 4, VT_VARIANT, {}, [](DispCall& c) {
            CLangTag* tag = AsLangTag(DispatchObject::Self<CXTag>(c)->GetTag());
            if (!tag) return;
            CLangTag* parent = tag->GetParent(FALSE);
            // The document's head stands for no enclosing construct.
            if (!parent || parent == tag || !parent->m_pLine) return;
            ReturnObject(c, new CXTag(parent));
        });
        return t;
    }();
    return table;
}

bool EndsTagName(TCHAR ch, bool markup)
{
    if (ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n') return true;
    return markup && (ch == u'>' || ch == u'/');
}

} // namespace

CXTag::CXTag(CTag* tag) : DispatchObject(TagTable())
{
    if (tag) m_pHandle = tag->GetHandle();
}

CXTag::~CXTag() { ReleaseTagHandle(m_pHandle); }

CTag* CXTag::GetTag() const { return m_pHandle ? m_pHandle->GetTag() : nullptr; }

CString CXTag::GetTagName() const
{
    const CTag* tag = GetTag();
    if (!tag || !tag->m_pLine || !tag->m_pLine->m_pText) return CString();
    const CLineData* line = tag->m_pLine;
    // A column equal to the length is refused too, so the read of the first character stays inside
    // the line.
    if (tag->m_nColumn < 0 || tag->m_nColumn >= line->m_nLength) return CString();
    const TCHAR* start = line->m_pText + tag->m_nColumn;
    const TCHAR* end = line->m_pText + line->m_nLength;
    const bool markup = *start == u'<';
    // The search starts past the bracket, but the copy starts at it: "<td class" gives "<td".
    // Without a bracket only white space or the line's end stops it, so "a/b c" gives "a/b".
    const TCHAR* p = markup ? start + 1 : start;
    while (p < end && !EndsTagName(*p, markup)) ++p;
    return CString(start, static_cast<int>(p - start));
}
