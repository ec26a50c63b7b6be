// The rows of the debugger's value trees: the locals tree of a method, the
// texts a value shows, and the release of a tree at the end of a
// connection. Row work runs on the user-interface thread (inline where the
// program has no main window), which draws the rows of a shown tree.
#pragma once

#include "platform/base/CString.h"

#include <cstdint>
#include <vector>

class CJPDACommand;
class CJPDAMethod;
class CJPDAValue;
class CXTreeNode;

namespace JDWPValueRows {

constexpr const char16_t* kNoLocals =
    u"No local variables available. You may need to recompile this class using debug mode.";

// The method's locals tree, made at first (one row per variable: name,
// type, slot and tag) and kept in the method; rows whose variable is not in
// scope at the code index are hidden.
CXTreeNode* BuildLocalsTree(CJPDAMethod& method, std::int64_t codeIndex);

// Shows a value in a row's value column: its text, or for a null
// reference the null text. A string's text needs a request of its own:
// that command is added to `requests` for the caller to serve. An object or
// array row gets a placeholder child and the source of its children; one
// whose children were made is read again once per stop.
void ShowValue(CXTreeNode& row, const CJPDAValue& value, std::vector<CJPDACommand*>& requests);

// Types whose rows show their toString() text.
bool IsToStringType(const CString& type);

// Queues the requests and serves the connection until all are answered
// (socket thread).
void ServeRequests(std::vector<CJPDACommand*>& requests);

// A new last child row (shown at once when the parent's rows are shown);
// the debugger holds its first reference.
CXTreeNode* AddRow(CXTreeNode& parent, const CString& name);
// The row to use next below `parent` after `previous` (the first child
// when null), made when there is none; its name is set.
CXTreeNode* NextRow(CXTreeNode& parent, CXTreeNode* previous, const CString& name);
// Removes the rows after `last` (all when null).
void RemoveRowsAfter(CXTreeNode& parent, CXTreeNode* last);
// Whether a click may expand the row: its children are shown or hidden.
void SetExpandable(CXTreeNode& row, bool expandable);
// Gives the row one "Processing ..." child that asks for the real ones.
void AddPlaceholder(CXTreeNode& row);

// Lets go of every row of a tree the debugger made, its root included.
void ReleaseTree(CXTreeNode* root);

} // namespace JDWPValueRows
