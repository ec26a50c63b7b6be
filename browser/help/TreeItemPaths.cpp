/*
 * Walks a tree control one label at a time from the top level, then selects, shows or collapses
 * the item it reached. The path functions share FindPath, which goes down a level with each call
 * of FindChildByText.
 */
#include "browser/help/TreeItemPaths.h"

#include "browser/help/HelpKeywords.h"

#include <string>

namespace {

HTREEITEM FindPath(CTreeCtrl& tree, LPCTSTR path)
{
    const std::u16string text = path ? path : u"";
    HTREEITEM item = TVI_ROOT;
    size_t start = 0;
    // The test includes the end of the text, so "Java/" looks for "Java" and then for an empty
    // label below it.
    while (start <= text.size()) {
        const size_t slash = text.find(u'/', start);
        const std::u16string label = text.substr(start, slash == std::u16string::npos ? std::u16string::npos : slash - start);
        item = FindChildByText(label.c_str(), item, tree);
        if (!item) return nullptr;
        if (slash == std::u16string::npos) break;
        start = slash + 1;
    }
    return item == TVI_ROOT ? nullptr : item;
}

} // namespace

HTREEITEM FindChildByText(LPCTSTR text, HTREEITEM parent, CTreeCtrl& tree)
{
    if (!tree.m_hWnd) return nullptr;
    const std::u16string wanted = text ? text : u"";
    HTREEITEM child = parent == TVI_ROOT ? tree.GetRootItem() : tree.GetChildItem(parent);
    // Expanding gives the tree's owner the chance to add the children, so they are asked for again
    // afterwards. The top level has no item to expand.
    if (!child && parent != TVI_ROOT) {
        tree.Expand(parent, TVE_EXPAND);
        child = tree.GetChildItem(parent);
    }
    for (; child; child = tree.GetNextSiblingItem(child)) {
        const CString label = tree.GetItemText(child);
        if (help::CompareKeywords(std::u16string(label.View()), wanted) == 0) return child;
    }
    return nullptr;
}

bool SelectTreeItemByPath(CTreeCtrl& tree, LPCTSTR path)
{
    HTREEITEM item = FindPath(tree, path);
    if (!item) return false;
    // EnsureVisible also expands the item's parents, which is all that OpenTreeItemByPath needs.
    tree.EnsureVisible(item);
    tree.SelectItem(item);
    return true;
}

bool OpenTreeItemByPath(CTreeCtrl& tree, LPCTSTR path)
{
    HTREEITEM item = FindPath(tree, path);
    if (!item) return false;
    tree.EnsureVisible(item);
    return true;
}

bool CloseTreeItemByPath(CTreeCtrl& tree, LPCTSTR path)
{
    HTREEITEM item = FindPath(tree, path);
    if (!item) return false;
    tree.Expand(item, TVE_COLLAPSE);
    return true;
}
