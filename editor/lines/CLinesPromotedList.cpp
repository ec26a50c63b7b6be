/*
 * Owns its heap-made records: AddLine appends one at the tail, and the destructor deletes them.
 */
#include "editor/lines/CLinesPromotedList.h"

CLinesPromotedList::~CLinesPromotedList()
{
    for (POSITION pos = GetHeadPosition(); pos;) delete static_cast<PromotedLine*>(GetNext(pos));
    RemoveAll();
}

void CLinesPromotedList::AddLine(int visible, int line, int lastChild)
{
    AddTail(new PromotedLine{visible, line, lastChild});
}
