#include "app/shared/CXBlock.h"

namespace {

std::shared_ptr<const DispatchTable> BlockTable()
{
    static const std::shared_ptr<const DispatchTable> table = [] {
        auto t = std::make_shared<DispatchTable>();
        const auto text = [&](const char16_t* name, DISPID id, CString CXBlock::*member) {
            t->Property(name, id, VT_BSTR, [member](DispCall& c) {
                c.Return(static_cast<LPCTSTR>(DispatchObject::Self<CXBlock>(c)->*member));
            });
        };
        const auto number = [&](const char16_t* name, DISPID id, int CXBlock::*member) {
            t->Property(name, id, VT_I4, [member](DispCall& c) {
                c.Return(static_cast<LONG>(DispatchObject::Self<CXBlock>(c)->*member));
            });
        };
        t->Property(u"type", 1, VT_BSTR, [](DispCall& c) { c.Return(u"Block"); });
        text(u"path", 2, &CXBlock::m_strPath);
        text(u"startName", 3, &CXBlock::m_strStartName);
        text(u"endName", 4, &CXBlock::m_strEndName);
        number(u"startLineIndex", 5, &CXBlock::m_nStartLine);
        number(u"startCharIndex", 6, &CXBlock::m_nStartChar);
        number(u"endLineIndex", 7, &CXBlock::m_nEndLine);
        number(u"endCharIndex", 8, &CXBlock::m_nEndChar);
        return t;
    }();
    return table;
}

} // namespace

CXBlock::CXBlock(LPCTSTR path, LPCTSTR startName, LPCTSTR endName)
    : DispatchObject(BlockTable()), m_strPath(path ? path : u""), m_strStartName(startName ? startName : u""),
      m_strEndName(endName ? endName : u"")
{
}
