/*
 * Gives scripts read-only access to strings copied from a tab, through one dispatch table built on
 * first use and shared by all objects.
 */
#include "scriptobjects/ui/CXWindow.h"

namespace {

std::shared_ptr<const DispatchTable> WindowTable()
{
    static const std::shared_ptr<const DispatchTable> table = [] {
        auto t = std::make_shared<DispatchTable>();
        t->Property(u"path", 1, VT_BSTR, [](DispCall& c) {
            c.Return(static_cast<LPCTSTR>(DispatchObject::Self<CXWindow>(c)->m_strPath));
        });
        t->Property(u"name", 2, VT_BSTR, [](DispCall& c) {
            c.Return(static_cast<LPCTSTR>(DispatchObject::Self<CXWindow>(c)->m_strText));
        });
        t->Property(u"type", 3, VT_BSTR, [](DispCall& c) { c.Return(u"Window"); });
        return t;
    }();
    return table;
}

} // namespace

// Null texts become empty strings; the tab item is kept as a bare pointer, neither read nor freed
// here.
CXWindow::CXWindow(void* tabItem, LPCTSTR path, LPCTSTR text)
    : DispatchObject(WindowTable()), m_pTabItem(tabItem), m_strPath(path ? path : u""), m_strText(text ? text : u"")
{
}
