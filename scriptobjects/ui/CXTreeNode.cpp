/*
 * Ties a script-visible node to its item in the tree control. The map g_liveTreeItems leads from
 * an item to its node and decides whether a node's item still exists, so m_pItem is used only
 * after LiveItem has confirmed it. Script members that touch the tree go through RunTreeWork to
 * reach the main thread. The tree may hold one reference on a node, marked by m_bTableHoldsRef;
 * when the last reference goes, the node deletes its item and lets go of the holds below it.
 */
#include "scriptobjects/ui/CXTreeNode.h"

#include "app/shared/CXMap.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "controlpack/tree/COXTreeItem.h"
#include "controlpack/tree/COXTreeSubItem.h"
#include "platform/com/oleauto.h"
#include "scriptobjects/ui/CXTreeTable.h"
#include "scriptobjects/ui/TreeNodeValueSource.h"

IMPLEMENT_DYNAMIC(CXTreeNode, CCmdTarget)

namespace {

// The cast is unchecked, so the helpers here may serve only members whose object is a CXTreeNode.
CXTreeNode& Owner(const DispCall& call) { return *static_cast<CXTreeNode*>(vesk::afx::DispOwner(call)); }

// The value a put passes.
const VARIANT& PutValue(const DispCall& call) { return call.Arg(call.ArgCount() - 1); }

// An argument is missing if the call has fewer arguments or explicitly leaves this one out.
bool Missing(const DispCall& call, UINT i) { return i >= call.ArgCount() || call.IsMissing(i); }

// Returns a neighbour's node with a new reference; empty when the node's
// own item is gone (with the deleted-node line) or there is no such node.
void ReturnNeighbour(DispCall& call, COXTreeItem* (*pick)(COXTreeItem*))
{
    CXTreeNode& node = Owner(call);
    IDispatch* found = nullptr;
    RunTreeWork([&] {
        COXTreeItem* item = node.LiveItem(true);
        if (!item) return;
        // FromItem also covers the ends of the tree: a null neighbour, the hidden root and an item
        // without a node all give null, and the script then gets an empty result.
        if (CXTreeNode* other = CXTreeNode::FromItem(pick(item))) found = other->GetIDispatch(FALSE);
    });
    if (found) call.Return(found);
}

} // namespace

// Collects the nodes on which the tree holds a reference and clears their flags, so that no second
// walk releases them again. The caller now owes one release for each and passes the list to
// ReleaseTreeHolds. Releasing during the walk could delete items that the walk still has to visit.
std::vector<CXTreeNode*> TakeTreeHolds(COXTreeItem* top, bool withTop)
{
    std::vector<CXTreeNode*> held;
    if (!top) return held;
    // Depth first without recursion: a flat list may have many thousands of rows.
    std::vector<COXTreeItem*> pending;
    // Children are pushed last to first and so come off the stack first to last. For children A
    // and B, with A1 below A, the order is A, A1, B.
    if (withTop) pending.push_back(top);
    else
        for (COXTreeItem* c = top->lastChild; c; c = c->previous) pending.push_back(c);
    while (!pending.empty()) {
        COXTreeItem* item = pending.back();
        pending.pop_back();
        // Items without a node or without a tree hold are skipped, but their children are still
        // visited.
        if (CXTreeNode* node = CXTreeNode::FromItem(item); node && node->m_bTableHoldsRef) {
            node->m_bTableHoldsRef = false;
            held.push_back(node);
        }
        for (COXTreeItem* c = item->lastChild; c; c = c->previous) pending.push_back(c);
    }
    return held;
}

void ReleaseTreeHolds(const std::vector<CXTreeNode*>& nodes)
{
    // Runs backwards so that descendants go before their ancestors: A, A1, B is released as B, A1,
    // A.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) (*it)->ExternalRelease();
}

void RunTreeWork(const std::function<void()>& work)
{
    // Callers capture locals by reference and read them right afterwards, so the work has to be
    // finished on return. When RunOnMainThread answers false, the work runs on the calling thread.
    if (!RunOnMainThread(work)) work();
}

// Stands for the hidden root, which has a marker in place of an item. The marker never enters the
// map, so LiveItem gives null for such a node and the item members treat it like a deleted one.
CXTreeNode::CXTreeNode() : m_pItem(reinterpret_cast<COXTreeItem*>(kHiddenRootMarker))
{
    EnableAutomation();
    // The buckets (4 KB) are made with the first property: most rows of a
    // large tree have none.
    m_properties.InitHashTable(499, FALSE);
}

CXTreeNode::CXTreeNode(COXTreeItem* item, CXTreeTable* table, bool needsDefining)
    : m_pTable(table), m_bNeedsDefining(needsDefining), m_pItem(item)
{
    EnableAutomation();
    m_properties.InitHashTable(499, FALSE);
    // The map holds a plain pointer without a reference. A second node made for the same item
    // would take over the entry, and LiveItem would then fail for the first.
    if (item && reinterpret_cast<uintptr_t>(item) != kHiddenRootMarker) g_liveTreeItems.SetAt(item, this);
}

CXTreeNode::~CXTreeNode()
{
    // Only what the node itself owns is freed here; its item is dealt with in OnFinalRelease.
    ClearProperties();
    SetFunctionHandler(nullptr);
    SetValueSource(nullptr);
}

void CXTreeNode::SetValueSource(TreeNodeValueSource* source)
{
    // The new source is referenced before the old one is released, so setting the same source
    // again cannot destroy it in between.
    if (source) source->AddSourceRef();
    if (m_pValueSource) m_pValueSource->ReleaseSource();
    m_pValueSource = source;
}

// The pointer serves only as a map key and is never followed, so it may belong to an item that has
// been deleted. An item whose entry was set to null counts as having no node.
CXTreeNode* CXTreeNode::FromItem(const COXTreeItem* item)
{
    if (!item || reinterpret_cast<uintptr_t>(item) == kHiddenRootMarker) return nullptr;
    void* node = nullptr;
    if (!g_liveTreeItems.Lookup(const_cast<COXTreeItem*>(item), node)) return nullptr;
    return static_cast<CXTreeNode*>(node);
}

// Accepts an object passed by value, by reference or inside one by-reference variant, and gives
// null for anything else. The result is borrowed: no reference is added.
CXTreeNode* CXTreeNode::FromVariant(const VARIANT& value)
{
    const VARIANT* v = &value;
    if (v->vt == (VT_VARIANT | VT_BYREF) && v->pvarVal) v = v->pvarVal;
    IDispatch* dispatch = nullptr;
    if (v->vt == VT_DISPATCH) dispatch = v->pdispVal;
    else if (v->vt == (VT_DISPATCH | VT_BYREF) && v->ppdispVal) dispatch = *v->ppdispVal;
    if (!dispatch) return nullptr;
    // Objects that do not come from an MFC class give null here, and other script objects fail the
    // class test.
    CCmdTarget* target = CCmdTarget::FromIDispatch(dispatch);
    return target && target->IsKindOf(RUNTIME_CLASS(CXTreeNode)) ? static_cast<CXTreeNode*>(target) : nullptr;
}

COXTreeItem* CXTreeNode::LiveItem(bool report) const
{
    // A new item may have been made where a deleted one stood: only the
    // binding to this very node counts.
    if (FromItem(m_pItem) == this) return m_pItem;
    // Callers that merely probe pass false and get null without this line.
    if (report) WriteOutput(u"TreeNode has been deleted.\r\n", -3);
    return nullptr;
}

CString CXTreeNode::GetText(int column) const
{
    COXTreeItem* item = LiveItem(true);
    if (!item) return CString();
    if (column <= 0) {
        LPCTSTR text = item->item.pszText;
        // LPSTR_TEXTCALLBACK is a marker, not an address of text, and reading through it would
        // crash.
        return text && text != LPSTR_TEXTCALLBACK ? CString(text) : CString();
    }
    const COXTreeSubItem* sub = item->GetSubItem(column);
    return sub ? sub->text : CString();
}

void CXTreeNode::SetText(LPCTSTR text, int column, bool plainEdit)
{
    COXTreeItem* item = LiveItem(true);
    if (!item) return;
    if (column <= 0) {
        item->SetText(0, text);
        // Negative columns are folded to 0, because RedrawCell is given -1 when no single cell is
        // meant.
        column = 0;
    } else {
        item->SetText(column, text);
        // A plain edit cell must not keep the choices of an earlier combo cell, so the list is
        // emptied.
        if (plainEdit) item->SetComboStrings(column, CStringArray(), 3);
    }
    RedrawCell(column);
}

void CXTreeNode::SetColumnText(const CString& text, int column)
{
    // An unchanged text is skipped, which saves a redraw. The cell's choices stay, since SetText
    // is called without plainEdit.
    if (!LiveItem(true) || GetText(column) == text) return;
    SetText(text, column, false);
}

bool CXTreeNode::IsHidden() const
{
    const COXTreeItem* item = LiveItem(false);
    return item && !item->IsVisible();
}

void CXTreeNode::SetVisible(bool visible, bool redraw)
{
    COXTreeItem* item = LiveItem(true);
    if (!item || bool(item->IsVisible()) == visible) return;
    // An item the table shows is hidden or shown through the table. Any other item just has its
    // flag changed.
    if (m_pTable && ::IsWindow(m_pTable->m_hWnd) && m_pTable->Shows(item)) {
        m_pTable->SetItemHidden(item->Handle(), !visible);
        // Only a row that comes into view needs painting.
        if (redraw && visible) RedrawCell(-1);
        return;
    }
    if (visible) item->flags |= COXTreeItem::kVisible;
    else item->flags &= ~COXTreeItem::kVisible;
}

void CXTreeNode::RedrawCell(int column)
{
    if (!m_pTable || !::IsWindow(m_pTable->m_hWnd) || !LiveItem(false)) return;
    // The row number is looked up anew each time because it shifts as rows come and go. A negative
    // one means the item has no row at present, and nothing is posted.
    const int row = m_pTable->GetItemIndex(m_pItem);
    // Posted rather than sent, so the caller does not wait for the painting.
    if (row >= 0) m_pTable->PostMessage(UM_TREETABLE_EDIT_ITEM, static_cast<WPARAM>(row), column);
}

// The map owns its values as heap variants. Only a null or empty name is refused; an existing
// value is replaced.
BOOL CXTreeNode::SetProperty(LPCTSTR name, const VARIANT& value)
{
    if (!name || !*name) return FALSE;
    auto* copy = new VARIANT;
    ::VariantInit(copy);
    // One by-reference layer is removed by hand and VariantCopyInd resolves the next, so the
    // stored copy does not point into the caller's memory. It is made before the old value is
    // freed, so putting the same object back cannot release it for good in between.
    const VARIANT* source = &value;
    if (source->vt == (VT_VARIANT | VT_BYREF) && source->pvarVal) source = source->pvarVal;
    ::VariantCopyInd(copy, const_cast<VARIANT*>(source));
    void* old = nullptr;
    if (m_properties.Lookup(name, old) && old) {
        ::VariantClear(static_cast<VARIANT*>(old));
        delete static_cast<VARIANT*>(old);
    }
    m_properties.SetAt(name, copy);
    return TRUE;
}

// With a name, gives a copy of that property or of the default. With a null or empty name, gives a
// map object with copies of all properties. The caller has to clear the result.
VARIANT CXTreeNode::GetProperty(LPCTSTR name, const VARIANT& defaultValue)
{
    VARIANT result;
    ::VariantInit(&result);
    if (!name || !*name) {
        // A map of its own, so that it stays good after the node has gone.
        auto* map = new CXMap;
        for (POSITION pos = m_properties.GetStartPosition(); pos;) {
            CString key;
            void* value = nullptr;
            m_properties.GetNextAssoc(pos, key, value);
            if (value) map->Add(key, *static_cast<VARIANT*>(value));
        }
        result.vt = VT_DISPATCH;
        // The map's creation reference passes to the result, so none is added.
        result.pdispVal = map->GetIDispatch(FALSE);
        return result;
    }
    void* value = nullptr;
    const VARIANT* from = &defaultValue;
    // A stored VT_EMPTY counts as not set, so the default is returned for it.
    if (m_properties.Lookup(name, value) && value && static_cast<VARIANT*>(value)->vt != VT_EMPTY)
        from = static_cast<VARIANT*>(value);
    // A left-out default gives nothing.
    if (from->vt == VT_ERROR) return result;
    ::VariantCopyInd(&result, const_cast<VARIANT*>(from));
    return result;
}

// Takes the property out and hands its value over; an unknown name gives an empty result.
VARIANT CXTreeNode::RemoveProperty(LPCTSTR name)
{
    VARIANT result;
    ::VariantInit(&result);
    void* value = nullptr;
    if (!name || !m_properties.Lookup(name, value)) return result;
    m_properties.RemoveKey(name);
    if (value) {
        result = *static_cast<VARIANT*>(value); // the value moves to the caller
        // Only the holder is deleted. A VariantClear here would free the string or object that the
        // caller now owns.
        delete static_cast<VARIANT*>(value);
    }
    return result;
}

void CXTreeNode::ClearProperties()
{
    for (POSITION pos = m_properties.GetStartPosition(); pos;) {
        CString key;
        void* value = nullptr;
        m_properties.GetNextAssoc(pos, key, value);
        if (!value) continue;
        ::VariantClear(static_cast<VARIANT*>(value));
        delete static_cast<VARIANT*>(value);
    }
    // The entries point to freed variants until this line, so nothing may look into the map during
    // the loop.
    m_properties.RemoveAll();
}

void CXTreeNode::SetFunctionHandler(IDispatch* function)
{
    // As with the value source, the new reference is taken first in case both are the same object.
    if (function) function->AddRef();
    if (m_pFunctionHandler) m_pFunctionHandler->Release();
    m_pFunctionHandler = function;
}

// Runs when the last reference is gone. The tree work is done through RunTreeWork and must be
// finished before the node deletes itself, because the lambda uses its members.
void CXTreeNode::OnFinalRelease()
{
    RunTreeWork([this] {
        ClearProperties();
        COXTreeItem* item = LiveItem(false);
        // The references the tree held below this node go with the subtree.
        std::vector<CXTreeNode*> held;
        if (item) {
            // Collected while the subtree still stands, since the walk follows the items' links.
            // The node's own item is left out, as this node is already going.
            held = TakeTreeHolds(item, false);
            // Unbinds the item before deleting it, so that code running during the deletion cannot
            // reach this dying node through FromItem.
            g_liveTreeItems.SetAt(item, nullptr);
            // The table takes the item's rows (and its subtree's) away with it.
            if (m_pTable && ::IsWindow(m_pTable->m_hWnd) && m_pTable->Shows(item))
                m_pTable->DeleteItem(item->Handle());
            else
                delete item;
        }
        m_pItem = nullptr;
        ReleaseTreeHolds(held);
    });
    delete this;
}

// Adds the node's script members with ids from offset + 1 to offset + 16. With offset 0 getText
// has id 5, with offset 100 it would have 105. Scripts may bind by id, so the numbers must stay
// distinct and stable.
void CXTreeNode::AddMembers(DispatchTable& table, DISPID offset)
{
    table.Property(
        u"needsDefining", offset + 1, VT_BOOL, [](DispCall& c) { c.Return(Owner(c).m_bNeedsDefining); },
        [](DispCall& c) {
            VARIANT flag;
            ::VariantInit(&flag);
            // A value that cannot be converted to a boolean leaves the flag as it was.
            if (SUCCEEDED(::VariantChangeType(&flag, const_cast<VARIANT*>(&PutValue(c)), 0, VT_BOOL)))
                Owner(c).m_bNeedsDefining = flag.boolVal != VARIANT_FALSE;
        });
    table.Property(
        u"functionHandler", offset + 2, VT_VARIANT,
        [](DispCall& c) {
            if (IDispatch* f = Owner(c).FunctionHandler()) c.Return(f);
        },
        [](DispCall& c) {
            const VARIANT& v = PutValue(c);
            const VARIANT* p = v.vt == (VT_VARIANT | VT_BYREF) && v.pvarVal ? v.pvarVal : &v;
            // Anything but an object, such as null or an empty value, removes the handler.
            Owner(c).SetFunctionHandler(p->vt == VT_DISPATCH ? p->pdispVal : nullptr);
        });
    table.Property(u"type", offset + 3, VT_BSTR, [](DispCall& c) { c.Return(u"TreeNode"); });
    table.Property(
        u"hasChildren", offset + 4, VT_BOOL, [](DispCall& c) { c.Return(Owner(c).m_bHasChildren); },
        [](DispCall& c) { Owner(c).m_bHasChildren = c.ArgBool(c.ArgCount() - 1); });
    table.Method(u"getText", offset + 5, VT_BSTR, {Optional(VT_I4)}, [](DispCall& c) {
        CString text;
        // The text is fetched into a local on the main thread and returned to the script from the
        // calling thread.
        RunTreeWork([&] { text = Owner(c).GetText(c.ArgI4(0, 0)); });
        c.Return(text.View());
    });
    table.Method(u"setText", offset + 6, VT_BOOL, {DispParam{VT_BSTR}, Optional(VT_I4), Optional(VT_VARIANT)},
                 [](DispCall& c) {
                     const std::u16string text = c.ArgStr(0);
                     const int column = c.ArgI4(1, 0);
                     bool plain = Missing(c, 2);
                     if (!plain) {
                         const VARIANT& choices = c.Arg(2);
                         // Left-out, empty and null choices all ask for a plain edit cell:
                         // setText("x", 2) empties the choices of column 2, while a call with
                         // choices leaves them alone.
                         plain = choices.vt == VT_EMPTY || choices.vt == VT_NULL;
                     }
                     RunTreeWork([&] { Owner(c).SetText(text.c_str(), column, plain); });
                     c.Return(false);
                 });
    table.Method(u"getProperty", offset + 7, VT_VARIANT, {DispParam{VT_BSTR}, Optional(VT_VARIANT)},
                 [](DispCall& c) {
                     const std::u16string name = c.ArgStr(0);
                     VARIANT missing;
                     ::VariantInit(&missing);
                     // VT_ERROR marks a left-out default, for which GetProperty returns an empty
                     // value.
                     missing.vt = VT_ERROR;
                     VARIANT value = Owner(c).GetProperty(name.c_str(), Missing(c, 1) ? missing : c.Arg(1));
                     c.ReturnVariant(value);
                     ::VariantClear(&value);
                 });
    table.Method(u"setProperty", offset + 8, VT_BOOL, {DispParam{VT_BSTR}, DispParam{VT_VARIANT}}, [](DispCall& c) {
        const std::u16string name = c.ArgStr(0);
        c.Return(Owner(c).SetProperty(name.c_str(), c.Arg(1)) != FALSE);
    });
    table.Method(u"removeProperty", offset + 9, VT_VARIANT, {DispParam{VT_BSTR}}, [](DispCall& c) {
        const std::u16string name = c.ArgStr(0);
        VARIANT value = Owner(c).RemoveProperty(name.c_str());
        c.ReturnVariant(value);
        ::VariantClear(&value);
    });
    table.Method(u"getTreeTable", offset + 10, VT_VARIANT, {}, [](DispCall& c) {
        IDispatch* found = nullptr;
        RunTreeWork([&] {
            CXTreeNode& node = Owner(c);
            // Once the table's window is gone the script gets an empty result.
            if (node.m_pTable && ::IsWindow(node.m_pTable->m_hWnd)) found = node.m_pTable->GetIDispatch(FALSE);
        });
        if (found) c.Return(found);
    });
    table.Method(u"update", offset + 11, VT_EMPTY, {}, [](DispCall& c) {
        RunTreeWork([&] {
            CXTreeNode& node = Owner(c);
            if (node.LiveItem(true)) node.RedrawCell(-1);
        });
    });
    table.Method(u"getParentNode", offset + 12, VT_VARIANT, {},
                 [](DispCall& c) { ReturnNeighbour(c, [](COXTreeItem* i) { return i->parent; }); });
    table.Method(u"getNextNode", offset + 13, VT_VARIANT, {},
                 [](DispCall& c) { ReturnNeighbour(c, [](COXTreeItem* i) { return i->next; }); });
    table.Method(u"getPreviousNode", offset + 14, VT_VARIANT, {},
                 [](DispCall& c) { ReturnNeighbour(c, [](COXTreeItem* i) { return i->previous; }); });
    table.Method(u"getFirstChild", offset + 15, VT_VARIANT, {},
                 [](DispCall& c) { ReturnNeighbour(c, [](COXTreeItem* i) { return i->firstChild; }); });
    table.Method(u"getLastChild", offset + 16, VT_VARIANT, {},
                 [](DispCall& c) { ReturnNeighbour(c, [](COXTreeItem* i) { return i->lastChild; }); });
}

const DispatchTable* CXTreeNode::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXTreeNode::GetThisDispatchTable()
{
    // Built once, on the first call, from a copy of the CCmdTarget table, so the base members stay
    // available.
    static const DispatchTable table = [] {
        DispatchTable t = CCmdTarget::GetThisDispatchTable();
        AddMembers(t, 0);
        return t;
    }();
    return table;
}
