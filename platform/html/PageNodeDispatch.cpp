/*
 * Presents one page node both as a page object and as an XML DOM node. Name, parent and previous
 * sibling are read from a shared constant table without asking the page; the other IDispatch calls
 * go to an inner PageObjectDispatch that the node owns.
 */
#include "platform/html/PageNodeDispatch.h"

#include "platform/com/oleauto.h"
#include "platform/html/PageObjectDispatch.h"

namespace vesk::html {

PageNodeDispatch* PageNodeDispatch::Create(std::shared_ptr<const Table> table, size_t index)
{
    if (!table || index >= table->rows.size()) return nullptr;
    // Built while `table` is still valid, as the next line moves it away. Its initial reference
    // becomes the node's, which the destructor releases.
    auto* page = new PageObjectDispatch(table->control, table->generation, table->rows[index].handle);
    return new PageNodeDispatch(std::move(table), index, page);
}

PageNodeDispatch::PageNodeDispatch(std::shared_ptr<const Table> table, size_t index, IDispatch* page)
    : table_(std::move(table)), index_(index), page_(page)
{
}

PageNodeDispatch::~PageNodeDispatch() { page_->Release(); }

ULONG PageNodeDispatch::Release()
{
    // Kept in a local, since refs_ no longer exists after the delete.
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

HRESULT PageNodeDispatch::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IXMLDOMNode) {
        *ppv = static_cast<IXMLDOMNode*>(this);
        AddRef();
        return S_OK;
    }
    // PageOf casts whatever answers kIID to PageObjectDispatch, so the inner object must answer
    // here, not this one.
    if (riid == PageObjectDispatch::kIID) return page_->QueryInterface(riid, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT PageNodeDispatch::get_nodeName(BSTR* name)
{
    if (!name) return E_POINTER;
    const std::u16string& text = table_->rows[index_].name;
    *name = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *name ? S_OK : E_OUTOFMEMORY;
}

// The parent and the sibling are made when asked: the rows may name each
// other in any order, and nodes made on demand never hold one another.
HRESULT PageNodeDispatch::Hand(size_t row, IXMLDOMNode** out) const
{
    // Rows count from 1: row 3 is index 2 of the table. Row 0, or one past the table's end, gives
    // null and S_FALSE, which still counts as success to SUCCEEDED.
    if (!out) return E_POINTER;
    *out = row ? Create(table_, row - 1) : nullptr;
    return *out ? S_OK : S_FALSE;
}

HRESULT PageNodeDispatch::get_parentNode(IXMLDOMNode** parent) { return Hand(table_->rows[index_].parent, parent); }

HRESULT PageNodeDispatch::get_previousSibling(IXMLDOMNode** sibling)
{
    return Hand(table_->rows[index_].previous, sibling);
}

} // namespace vesk::html
