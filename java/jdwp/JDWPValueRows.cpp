/*
 * Makes, fills and releases the rows in which the debugger shows variables and their values.
 * BuildLocalsTree makes a method's rows once and afterwards only changes which are visible.
 * ShowValue writes a value into a row, or leaves a request in the caller's vector that
 * ServeRequests then queues and waits for. A row is a CXTreeNode upon a COXTreeItem; the functions
 * that walk or add children fetch the item with LiveItem(false) and do nothing when it is gone.
 */
#include "java/jdwp/JDWPValueRows.h"

#include "java/jdwp/CJPDAArrayValueCommand.h"
#include "java/jdwp/CJPDAFrame.h"
#include "java/jdwp/CJPDAObjectValueCommand.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/CJPDAToStringValueFor.h"
#include "java/jdwp/JDWPNestedWait.h"
#include "java/jdwp/CJPDAMethod.h"
#include "java/jdwp/CJPDAStringValueFor.h"
#include "java/jdwp/CJPDAValue.h"

#include "controlpack/tree/COXTreeItem.h"
#include "platform/base/utf.h"
#include "platform/com/oleauto.h"
#include "scriptobjects/ui/CXRootTreeNode.h"
#include "scriptobjects/ui/CXTreeTable.h"

#include <memory>

namespace JDWPValueRows {

namespace {

// Goes through the children before adding the item's own node, so the vector ends with the node of
// the item first passed in.
void Collect(COXTreeItem* item, std::vector<CXTreeNode*>& nodes)
{
    for (COXTreeItem* c = item->firstChild; c; c = c->next) Collect(c, nodes);
    if (CXTreeNode* node = CXTreeNode::FromItem(item)) nodes.push_back(node);
}

} // namespace

CXTreeNode* BuildLocalsTree(CJPDAMethod& method, std::int64_t codeIndex)
{
    CXTreeNode* root = method.m_localsRoot;
    // The lambda sets `root` by reference and it is read after the call, so this relies on
    // RunTreeWork returning only when the work is done.
    RunTreeWork([&] {
        if (!root) {
            COXTreeItem* item = CreateRootTreeItem();
            root = item ? CXTreeNode::FromItem(item) : nullptr;
            // Leaves only the lambda; m_localsRoot then stays null and the next call tries to make
            // the tree again.
            if (!root) return;
            for (const CJPDAVariableSlot& slot : method.m_variables) {
                CXTreeNode* row = AddRow(*root, CString(vesk::Utf8ToUtf16(slot.name).c_str()));
                if (!row) continue;
                row->m_nSlot = slot.slot;
                // The tag is the signature's first character: "I" gives 'I', "[B" gives '['. An
                // empty signature counts as an object.
                row->m_chTag = slot.signature.empty() ? u'L' : char16_t(slot.signature[0]);
                row->m_bExpandable = false;
                row->SetColumnText(CString(vesk::Utf8ToUtf16(FormatTypeSignature(slot.signature)).c_str()), 2);
            }
            // This row belongs to no variable; the loop below runs over the empty variable list,
            // so it is not hidden.
            if (method.m_variables.empty()) AddRow(*root, kNoLocals);
        }
        // Rows and slots go together in order.
        COXTreeItem* item = root->LiveItem(false);
        COXTreeItem* child = item ? item->firstChild : nullptr;
        // Row and variable are matched by position alone, so children of this root must keep the
        // order in which they were added.
        for (const CJPDAVariableSlot& slot : method.m_variables) {
            if (!child) break;
            if (CXTreeNode* row = CXTreeNode::FromItem(child)) row->SetVisible(slot.InScope(codeIndex), true);
            child = child->next;
        }
    });
    method.m_localsRoot = root;
    return root;
}

CXTreeNode* AddRow(CXTreeNode& parent, const CString& name)
{
    COXTreeItem* parentItem = parent.LiveItem(false);
    if (!parentItem) return nullptr;
    // A row of a table that shows its parent has to go in through the table. Otherwise the item
    // and node are made and linked directly, without a window.
    if (parent.m_pTable && ::IsWindow(parent.m_pTable->m_hWnd) &&
        (parentItem == parent.m_pTable->GetRoot() || parent.m_pTable->Shows(parentItem))) {
        VARIANT text;
        ::VariantInit(&text);
        text.vt = VT_BSTR;
        text.bstrVal = ::SysAllocString(name.GetString());
        // The current last child is passed as the place to insert after, which puts the new row at
        // the end.
        CXTreeNode* last = CXTreeNode::FromItem(parentItem->lastChild);
        CXTreeNode* row = parent.m_pTable->InsertNode(text, &parent, last);
        ::VariantClear(&text);
        return row;
    }
    auto* item = new COXTreeItem(name);
    auto* row = new CXTreeNode(item, nullptr, false);
    item->Link(parentItem, nullptr);
    // Marks the parent as having children, since linking the item directly does not go through the
    // table's insertion.
    if (parentItem->item.cChildren == 0) parentItem->item.cChildren = 1;
    return row;
}

CXTreeNode* NextRow(CXTreeNode& parent, CXTreeNode* previous, const CString& name)
{
    COXTreeItem* parentItem = parent.LiveItem(false);
    if (!parentItem) return nullptr;
    COXTreeItem* at = previous ? previous->LiveItem(false) : nullptr;
    // With no `previous` the first child is reused. A `previous` that has lost its item gives no
    // next row, so a new one is added at the end.
    COXTreeItem* next = at ? at->next : previous ? nullptr : parentItem->firstChild;
    if (CXTreeNode* row = CXTreeNode::FromItem(next)) {
        // The reused row may be the "Processing ..." placeholder; clearing the mark makes it an
        // ordinary row.
        row->m_bNeedsDefining = false;
        row->SetColumnText(name, 0);
        return row;
    }
    return AddRow(parent, name);
}

void RemoveRowsAfter(CXTreeNode& parent, CXTreeNode* last)
{
    COXTreeItem* parentItem = parent.LiveItem(false);
    if (!parentItem) return;
    COXTreeItem* at = last ? last->LiveItem(false) : nullptr;
    // The rows are gathered before any is released, because releasing one may delete the item
    // whose `next` the loop still needs.
    std::vector<CXTreeNode*> surplus;
    // A `last` that is given but has no item any more removes nothing; only a null `last` means
    // all rows.
    for (COXTreeItem* c = at ? at->next : last ? nullptr : parentItem->firstChild; c; c = c->next)
        if (CXTreeNode* row = CXTreeNode::FromItem(c)) surplus.push_back(row);
    for (CXTreeNode* row : surplus) ReleaseTree(row);
}

void SetExpandable(CXTreeNode& row, bool expandable)
{
    row.m_bExpandable = expandable;
    COXTreeItem* item = row.LiveItem(false);
    if (!item) return;
    for (COXTreeItem* c = item->firstChild; c; c = c->next)
        if (CXTreeNode* child = CXTreeNode::FromItem(c)) child->SetVisible(expandable, true);
    // The item counts as having children only if it really has some, even when `expandable` is
    // true.
    item->item.cChildren = expandable && item->firstChild ? 1 : 0;
    row.RedrawCell(-1);
}

void AddPlaceholder(CXTreeNode& row)
{
    if (CXTreeNode* placeholder = AddRow(row, u"Processing ...")) placeholder->m_bNeedsDefining = true;
}

bool IsToStringType(const CString& type) { return type == u"java.util.Date"; }

void ShowValue(CXTreeNode& row, const CJPDAValue& value, std::vector<CJPDACommand*>& requests)
{
    const bool array = value.m_tag == '[';
    if (!array && !IsObjectTag(value.m_tag)) {
        row.SetColumnText(FormatValueText(value), 1);
        return;
    }
    if (value.m_objectId.IsNull()) {
        row.SetColumnText(array ? u"[...] - null value" : u"{...} - null value", 1);
        // The row's source takes the null id too, so a later object in this row differs from it
        // and counts as changed below.
        if (auto* held = dynamic_cast<CJPDAValueCommand*>(row.ValueSource())) held->m_objectId = value.m_objectId;
        SetExpandable(row, false);
        return;
    }
    // A longer text that begins so (an array's length, an object without
    // fields) stays, unless it is the null text.
    const CString shown = row.GetText(1);
    const char16_t* plain = array ? u"[...]" : u"{...}";
    // For a string the old text stays in the row until the request has been answered.
    if (value.m_tag == 's') requests.push_back(new CJPDAStringValueFor(row, value.m_objectId));
    // These types show what their toString() says.
    else if (!array && shown != u"{...} - no fields" && IsToStringType(row.GetText(2)))
        requests.push_back(new CJPDAToStringValueFor(row, value.m_objectId));
    else if (!shown.View().starts_with(plain) || shown.View().ends_with(u" - null value")) row.SetColumnText(plain, 1);
    if (value.m_tag == 's') return; // a string's text is all it shows

    auto* source = dynamic_cast<CJPDAValueCommand*>(row.ValueSource());
    // The source is made once per row and kept; later values only replace its object id.
    if (!source) {
        CJPDAValueCommand* made = nullptr;
        if (array) made = new CJPDAArrayValueCommand(row, value.m_objectId);
        else made = new CJPDAObjectValueCommand(row, value.m_objectId, nullptr);
        row.SetValueSource(made);
        if (!row.LiveItem(false) || !row.LiveItem(false)->firstChild) AddPlaceholder(row);
        source = made;
    }
    // Compared before the id is overwritten in the next line; the other way round no change would
    // be seen.
    const bool changed = source->m_objectId != value.m_objectId;
    source->m_objectId = value.m_objectId;
    SetExpandable(row, true);
    // Rows already made show this stop's values (once per stop).
    CJPDASession* session = CJPDASession::Active();
    const int stop = session ? session->SuspendCount() : 0;
    // With the same object at the same stop the children are not read again. A new stop or another
    // object queues one more reading.
    if (row.m_bPopulated && session && (row.m_nRefreshMark != stop || changed)) {
        row.m_nRefreshMark = stop;
        // A clone is queued, so the row keeps its own source for later readings.
        session->QueueUrgentCommand(source->Clone());
    }
}

void ServeRequests(std::vector<CJPDACommand*>& requests)
{
    CJPDASession* session = CJPDASession::Active();
    if (!session) {
        // Until they are queued the requests belong to the vector, so without a session they are
        // deleted here.
        for (CJPDACommand* request : requests) delete request;
        requests.clear();
        return;
    }
    // The count is complete before the first request is queued, and each request shares it, so it
    // outlives this function if one is still held. With no requests it is 0 and the wait below
    // ends at once.
    auto pending = std::make_shared<int>(int(requests.size()));
    JDWPNestedWait wait;
    for (CJPDACommand* request : requests) {
        // The cast is unchecked: whatever is put into `requests` must be a CJPDAStringValueFor or
        // derive from it.
        static_cast<CJPDAStringValueFor*>(request)->m_pending = pending;
        session->QueueUrgentCommand(request);
    }
    requests.clear();
    wait.Until([&] { return *pending <= 0; });
}

void ReleaseTree(CXTreeNode* root)
{
    if (!root) return;
    RunTreeWork([root] {
        std::vector<CXTreeNode*> nodes;
        // A root without a live item has no children to walk, so its node alone is released.
        if (COXTreeItem* item = root->LiveItem(false)) Collect(item, nodes);
        else nodes.push_back(root);
        // Deepest first: no release meets an item a parent's has deleted.
        for (CXTreeNode* node : nodes) node->ExternalRelease();
    });
}

} // namespace JDWPValueRows
