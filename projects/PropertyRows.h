// What both build dialogs share: the types tree of the registered build
// types, and the rows they show in their property tree (one row per
// definition of a build type's option tree, each holding a Property object)
// with the walks, texts and notifications over those rows.
#pragma once

#include "controls/CPropTree.h"
#include "platform/base/CString.h"
#include "platform/com/oaidl.h"

#include <functional>
#include <map>
#include <vector>

class CEdit;
class CTreeCtrl;
class CWnd;
struct TreeItem;
using HTREEITEM = TreeItem*;

class CPropTreeItem;
class CXProperty;
class CXPropertyTreeItem;

// The Property a row holds, or null.
CXProperty* PropertyOfRow(CPropTreeItem* row);

// Every row, depth first.
template <class Visit>
void ForEachRow(CPropTree* tree, Visit visit)
{
    if (!tree) return;
    struct Walk {
        static BOOL Callback(CPropTree*, CPropTreeItem* item, LPARAM data)
        {
            (*reinterpret_cast<Visit*>(data))(item);
            return TRUE;
        }
    };
    tree->EnumItems(tree->GetRootItem(), &Walk::Callback, reinterpret_cast<LPARAM>(&visit));
}

// A row for the definition's kind (check box, drop-down, edit, else plain)
// appended below `parent`, with the definition's label and description; the
// row takes the reference on `property` (may be null). Drop-down rows whose
// definition has no list get a true/false list, kept in `madeLists` for the
// dialog to clear.
CPropTreeItem* AddPropertyRow(CPropTree* tree, CXPropertyTreeItem& definition, CXProperty* property,
                              CPropTreeItem* parent, std::vector<VARIANT>& madeLists);

// Runs the "OnDepends" handler of every other row that declares one with the
// changed row's property, then shows the values again.
void RunDependsHandlers(CPropTree* tree, CPropTreeItem* changed);

// The row's description, " Keypath: " and the keypath, and where an
// inheriting value comes from (the inherit keypath at the tool level, the
// property's own keypath one level below it).
CString RowDescription(CPropTreeItem* row);

// The label column as wide as the widest label, at most half the tree; it
// only ever widens.
void WidenLabelColumn(CPropTree* tree);

// Drops every row and the Property each held.
void ClearPropertyRows(CPropTree* tree);

// Replaces the row's Property by `fresh` (taking its reference) and shows it.
void ReplaceRowProperty(CPropTreeItem* row, CXProperty* fresh);

// Fills the tree with the registered types whose flags have none of
// `hiddenFlags`, in registration order: a title with '\' goes below the item
// of the title before its last '\' when there is one. Each item carries its
// type; `items` maps titles to items.
void FillBuildTypesTree(CTreeCtrl& tree, DWORD hiddenFlags, std::map<CString, HTREEITEM>& items);

// The property tree made in place of the dialog's placeholder control;
// what the user types gets the owner scope. The dialog deletes it.
CPropTree* PropertyTreeInPlaceOf(CWnd* dialog, int placeholderId, int ownerScope);

// The rows' notifications: a selected row shows its description, a changed
// row runs the dependants' handlers, a row reset to its definition (by
// `reset`) does too. False for other notifications.
bool HandlePropertyRowNotify(CPropTree* tree, CEdit& description, const NMHDR* header,
                             const std::function<void(CPropTreeItem*)>& reset);
