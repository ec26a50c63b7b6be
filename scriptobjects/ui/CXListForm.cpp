/*
 * Sets up a table form of the list kind and answers scripts from one member table, built on first
 * use and then shared.
 */
#include "scriptobjects/ui/CXListForm.h"

#include "platform/com/DispatchTable.h"

IMPLEMENT_DYNAMIC(CXListForm, CXTableForm)

CXListForm::CXListForm() : CXTableForm(kTableTemplate, 1023, Kind::kList, false) {}

const DispatchTable* CXListForm::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXListForm::GetThisDispatchTable()
{
    static const DispatchTable table = Members(u"ListForm", u"getListTable", false);
    return table;
}
