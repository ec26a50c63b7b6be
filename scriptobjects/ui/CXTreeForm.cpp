/*
 * Sets up a table form of the tree kind and gives scripts a member table, built on first use and
 * shared by the tree forms.
 */
#include "scriptobjects/ui/CXTreeForm.h"

#include "platform/com/DispatchTable.h"

IMPLEMENT_DYNAMIC(CXTreeForm, CXTableForm)

CXTreeForm::CXTreeForm() : CXTableForm(kTableTemplate, 1023, Kind::kTree, false) {}

const DispatchTable* CXTreeForm::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXTreeForm::GetThisDispatchTable()
{
    static const DispatchTable table = Members(u"TreeForm", u"getTreeTable", false);
    return table;
}
