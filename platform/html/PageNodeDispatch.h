// A DOM node the page handed to the program. It is a page object like any
// other, and it also answers the XML DOM node interface as the system's XML
// DOM did, so that program code asking for a node's place in its document
// takes a page's node. The page is busy while it waits for the program, so
// the node's ancestors and the siblings before them come along with the
// node: a table of (page handle, name, parent, previous sibling) rows the
// page wrote when it handed the node over.
#pragma once

#include "platform/base/windef.h"
#include "platform/com/msxml.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vesk::html {

class PageNodeDispatch final : public IXMLDOMNode {
public:
    struct Row {
        int handle = 0; // the page's handle of the node
        std::u16string name;
        size_t parent = 0; // 1-based rows of the same table; 0 for none
        size_t previous = 0;
    };
    struct Table {
        HWND control = nullptr;
        unsigned generation = 0;
        std::vector<Row> rows;
    };

    // The node of row `index` (0-based) of the table, one reference taken.
    static PageNodeDispatch* Create(std::shared_ptr<const Table> table, size_t index);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    // Everything but the node interface is asked of the page.
    HRESULT GetTypeInfoCount(UINT* count) override { return page_->GetTypeInfoCount(count); }
    HRESULT GetTypeInfo(UINT i, LCID lcid, ITypeInfo** info) override { return page_->GetTypeInfo(i, lcid, info); }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override
    {
        return page_->GetIDsOfNames(riid, names, count, lcid, ids);
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excep, UINT* argErr) override
    {
        return page_->Invoke(id, riid, lcid, flags, params, result, excep, argErr);
    }

    HRESULT get_nodeName(BSTR* name) override;
    HRESULT get_parentNode(IXMLDOMNode** parent) override;
    HRESULT get_previousSibling(IXMLDOMNode** sibling) override;

private:
    PageNodeDispatch(std::shared_ptr<const Table> table, size_t index, IDispatch* page);
    ~PageNodeDispatch();
    HRESULT Hand(size_t row, IXMLDOMNode** out) const;

    std::atomic<ULONG> refs_{1};
    std::shared_ptr<const Table> table_;
    size_t index_;
    IDispatch* page_;
};

} // namespace vesk::html
