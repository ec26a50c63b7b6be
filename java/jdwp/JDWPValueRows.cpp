#include "java/jdwp/JDWPValueRows.h"

#include "java/jdwp/CJPDAFrame.h"
#include "java/jdwp/CJPDAMethod.h"
#include "java/jdwp/CJPDAStringValueFor.h"
#include "java/jdwp/CJPDAValue.h"

#include "controlpack/tree/COXTreeItem.h"
#include "platform/base/utf.h"
#include "scriptobjects/ui/CXRootTreeNode.h"

namespace JDWPValueRows {

namespace {

CXTreeNode* AppendRow(CXTreeNode& parent, const CString& name)
{
    COXTreeItem* parentItem = parent.LiveItem(false);
    if (!parentItem) return nullptr;
    auto* item = new COXTreeItem(name);
    auto* row = new CXTreeNode(item, nullptr, false);
    item->Link(parentItem, nullptr);
    if (parentItem->item.cChildren == 0) parentItem->item.cChildren = 1;
    return row;
}

void Collect(COXTreeItem* item, std::vector<CXTreeNode*>& nodes)
{
    for (COXTreeItem* c = item->firstChild; c; c = c->next) Collect(c, nodes);
    if (CXTreeNode* node = CXTreeNode::FromItem(item)) nodes.push_back(node);
}

} // namespace

CXTreeNode* BuildLocalsTree(CJPDAMethod& method, std::int64_t codeIndex)
{
    CXTreeNode* root = method.m_localsRoot;
    RunTreeWork([&] {
        if (!root) {
            COXTreeItem* item = CreateRootTreeItem();
            root = item ? CXTreeNode::FromItem(item) : nullptr;
            if (!root) return;
            for (const CJPDAVariableSlot& slot : method.m_variables) {
                CXTreeNode* row = AppendRow(*root, CString(vesk::Utf8ToUtf16(slot.name).c_str()));
                if (!row) continue;
                row->m_nSlot = slot.slot;
                row->m_chTag = slot.signature.empty() ? u'L' : char16_t(slot.signature[0]);
                row->m_bExpandable = false;
                row->SetColumnText(CString(vesk::Utf8ToUtf16(FormatTypeSignature(slot.signature)).c_str()), 2);
            }
            if (method.m_variables.empty()) AppendRow(*root, kNoLocals);
        }
        // Rows and slots go together in order.
        COXTreeItem* item = root->LiveItem(false);
        COXTreeItem* child = item ? item->firstChild : nullptr;
        for (const CJPDAVariableSlot& slot : method.m_variables) {
            if (!child) break;
            if (CXTreeNode* row = CXTreeNode::FromItem(child)) row->SetVisible(slot.InScope(codeIndex), true);
            child = child->next;
        }
    });
    method.m_localsRoot = root;
    return root;
}

void ShowValue(CXTreeNode& row, const CJPDAValue& value, std::vector<CJPDACommand*>& requests)
{
    if (IsObjectTag(value.m_tag)) {
        if (value.m_objectId.IsNull()) {
            row.SetColumnText(u"{...} - null value", 1);
            row.m_bExpandable = false;
            return;
        }
        if (value.m_tag == 's') requests.push_back(new CJPDAStringValueFor(row, value.m_objectId));
        else row.SetColumnText(u"{...}", 1);
        return;
    }
    if (value.m_tag == '[') {
        if (value.m_objectId.IsNull()) {
            row.SetColumnText(u"[...] - null value", 1);
            row.m_bExpandable = false;
            return;
        }
        // A longer text that begins so (the length) stays.
        if (!row.GetText(1).View().starts_with(u"[...]")) row.SetColumnText(u"[...]", 1);
        return;
    }
    row.SetColumnText(FormatValueText(value), 1);
}

void ReleaseTree(CXTreeNode* root)
{
    if (!root) return;
    RunTreeWork([root] {
        std::vector<CXTreeNode*> nodes;
        if (COXTreeItem* item = root->LiveItem(false)) Collect(item, nodes);
        else nodes.push_back(root);
        // Deepest first: no release meets an item a parent's has deleted.
        for (CXTreeNode* node : nodes) node->ExternalRelease();
    });
}

} // namespace JDWPValueRows
