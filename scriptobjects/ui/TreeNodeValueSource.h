// What fills a tree row's children when the row is first expanded: a
// debugger's value request kept by the row (counted: the row holds one
// reference). A program part that serves such rows installs a definer that
// the tree table asks first when it is about to show a placeholder child.
#pragma once

class CXTreeNode;

class TreeNodeValueSource {
public:
    virtual void AddSourceRef() = 0;
    virtual void ReleaseSource() = 0;

protected:
    ~TreeNodeValueSource() = default;
};

// Takes the placeholder's parent's value source and starts it; false when
// nothing serves it (no connection runs), so the table goes on as without.
using TreeNodeDefiner = bool (*)(CXTreeNode* parent);
void SetTreeNodeDefiner(TreeNodeDefiner definer);
TreeNodeDefiner GetTreeNodeDefiner();
