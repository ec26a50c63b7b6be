// Items of any tree control found by a path of labels ("Java/Classes/String",
// each label compared without case as help keywords are), expanding the
// items on the way that were never expanded.
#pragma once

#include "platform/mfc/CTreeCtrl.h"

// The first child of `parent` (TVI_ROOT: the top level) whose text equals
// the label; the parent is expanded first when it has no child yet.
HTREEITEM FindChildByText(LPCTSTR text, HTREEITEM parent, CTreeCtrl& tree);
// Select makes the item visible and selects it, Open makes it visible,
// Close collapses it; false when a label of the path is not found.
bool SelectTreeItemByPath(CTreeCtrl& tree, LPCTSTR path);
bool OpenTreeItemByPath(CTreeCtrl& tree, LPCTSTR path);
bool CloseTreeItemByPath(CTreeCtrl& tree, LPCTSTR path);
