/*
 * Runs a tree table as a flat list for scripts. Inserting and deleting act on the tree directly,
 * inside RunTreeWork, while detaching and attaching rows are passed to the tree table's own
 * handlers. NewNode supplies list items as nodes and ItemArg accepts nothing else, so the two have
 * to agree on the class.
 */
#include "scriptobjects/ui/CXListTable.h"

#include "platform/com/oleauto.h"
#include "scriptobjects/ui/CXListItem.h"

IMPLEMENT_DYNAMIC(CXListTable, CXTreeTable)

namespace {

CXListTable& Owner(const DispCall& call) { return *static_cast<CXListTable*>(vesk::afx::DispOwner(call)); }

// The count is tested first, so IsMissing is not asked about an index beyond the arguments passed.
bool Missing(const DispCall& call, UINT i) { return i >= call.ArgCount() || call.IsMissing(i); }

CXListItem* ItemArg(const DispCall& call, UINT i)
{
    CXTreeNode* node = Missing(call, i) ? nullptr : CXTreeNode::FromVariant(call.Arg(i));
    return node && node->IsKindOf(RUNTIME_CLASS(CXListItem)) ? static_cast<CXListItem*>(node) : nullptr;
}

// The tree table's member of the same name, under its own id.
void Forward(DispCall& c, const char16_t* name)
{
    // The handler gets the same call, arguments and result included; that works because a list
    // table is also a CXTreeTable. An unknown name ends without a result.
    const DispatchTable& tree = CXTreeTable::GetThisDispatchTable();
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(tree.IdOfName(name, false, &id))) return;
    if (const DispMember* member = tree.Find(id, DISPATCH_METHOD)) member->handler(c);
}

} // namespace

CXListTable::CXListTable() = default;

CXTreeNode* CXListTable::NewNode(COXTreeItem* item) { return new CXListItem(item, this); }

const DispatchTable* CXListTable::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXListTable::GetThisDispatchTable()
{
    static const DispatchTable table = [] {
        DispatchTable t = CCmdTarget::GetThisDispatchTable();
        t.Property(u"type", 1, VT_BSTR, [](DispCall& c) { c.Return(u"ListTable"); });
        t.Method(u"insertItem", 2, VT_VARIANT, {DispParam{VT_VARIANT}, Optional(VT_VARIANT)}, [](DispCall& c) {
            // Always a new row with the argument's text, never a moved node.
            VARIANT text;
            ::VariantInit(&text);
            const VARIANT* source = &c.Arg(0);
            if (source->vt == (VT_VARIANT | VT_BYREF) && source->pvarVal) source = source->pvarVal;
            // A value that cannot be converted, or converts to a null string, becomes an empty
            // text, so the insertion still goes ahead.
            if (FAILED(::VariantChangeType(&text, const_cast<VARIANT*>(source), 0, VT_BSTR)) || !text.bstrVal) {
                ::VariantClear(&text);
                text.vt = VT_BSTR;
                text.bstrVal = ::SysAllocString(u"");
            }
            CXListItem* after = ItemArg(c, 1);
            CXTreeNode* node = nullptr;
            RunTreeWork([&] {
                // The null parent puts the row at the top level; a missing or unsuitable second
                // argument leaves `after` null.
                node = Owner(c).InsertNode(text, nullptr, after);
                if (node) KeepInTree(node);
            });
            ::VariantClear(&text);
            if (!node) return;
            c.Return(node->GetIDispatch(FALSE));
            // Given up only after Return has the interface; released earlier, the node might be
            // gone before the script gets it.
            node->ExternalRelease();
        });
        t.Method(u"deleteItem", 3, VT_BOOL, {DispParam{VT_VARIANT}}, [](DispCall& c) {
            CXListItem* item = ItemArg(c, 0);
            BOOL done = FALSE;
            if (item) RunTreeWork([&] { done = Owner(c).DeleteNodeItem(item); });
            c.Return(done != FALSE);
        });
        t.Method(u"detachItems", 4, VT_VARIANT, {}, [](DispCall& c) { Forward(c, u"detachRootNode"); });
        t.Method(u"attachItems", 5, VT_BOOL, {DispParam{VT_VARIANT}, Optional(VT_VARIANT)},
                 [](DispCall& c) { Forward(c, u"attachRootNode"); });
        AddMembers(t, 65536);
        return t;
    }();
    return table;
}
