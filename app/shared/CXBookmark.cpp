#include "app/shared/CXBookmark.h"

namespace {

std::shared_ptr<const DispatchTable> BookmarkTable()
{
    static const std::shared_ptr<const DispatchTable> table = [] {
        auto t = std::make_shared<DispatchTable>();
        const auto text = [&](const char16_t* name, DISPID id, CString CXBookmark::*member) {
            t->Property(name, id, VT_BSTR, [member](DispCall& c) {
                c.Return(static_cast<LPCTSTR>(DispatchObject::Self<CXBookmark>(c)->*member));
            });
        };
        t->Property(u"type", 1, VT_BSTR, [](DispCall& c) { c.Return(u"Bookmark"); });
        text(u"path", 2, &CXBookmark::m_strPath);
        text(u"name", 3, &CXBookmark::m_strName);
        text(u"text", 4, &CXBookmark::m_strText);
        t->Property(u"lineIndex", 5, VT_I4, [](DispCall& c) {
            c.Return(static_cast<LONG>(DispatchObject::Self<CXBookmark>(c)->m_nLine));
        });
        return t;
    }();
    return table;
}

} // namespace

CXBookmark::CXBookmark(LPCTSTR path, LPCTSTR name, LPCTSTR text, int line)
    : DispatchObject(BookmarkTable()), m_strPath(path ? path : u""), m_strName(name ? name : u""),
      m_strText(text ? text : u""), m_nLine(line)
{
}
