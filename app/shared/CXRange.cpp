#include "app/shared/CXRange.h"

namespace {

// The table every range shares: the four fields, the type and `empty`.
std::shared_ptr<const DispatchTable> RangeTable()
{
    static const std::shared_ptr<const DispatchTable> table = [] {
        auto t = std::make_shared<DispatchTable>();
        const auto field = [&](const char16_t* name, DISPID id, int CXRange::*member) {
            t->Property(
                name, id, VT_I4, [member](DispCall& c) { c.Return(static_cast<LONG>(DispatchObject::Self<CXRange>(c)->*member)); },
                [member](DispCall& c) { DispatchObject::Self<CXRange>(c)->*member = c.ArgI4(0); });
        };
        field(u"startCharIndex", 1, &CXRange::m_nStartChar);
        field(u"endCharIndex", 2, &CXRange::m_nEndChar);
        field(u"startLineIndex", 3, &CXRange::m_nStartLine);
        field(u"endLineIndex", 4, &CXRange::m_nEndLine);
        t->Property(u"type", 5, VT_BSTR, [](DispCall& c) { c.Return(u"Range"); });
        t->Method(u"empty", 6, VT_BOOL, {}, [](DispCall& c) {
            const CXRange* r = DispatchObject::Self<CXRange>(c);
            c.Return(r->m_nStartLine == r->m_nEndLine && r->m_nStartChar == r->m_nEndChar);
        });
        return t;
    }();
    return table;
}

} // namespace

CXRange::CXRange(int startLine, int startChar, int endLine, int endChar)
    : DispatchObject(RangeTable()), m_nStartLine(startLine), m_nStartChar(startChar), m_nEndLine(endLine),
      m_nEndChar(endChar)
{
}
