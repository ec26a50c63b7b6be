// The lines whose children a deletion of lines promoted, kept for the undo of
// that deletion: each record holds the children-visible flag, the line number
// and the line number of the last direct child, all from before the deletion.
#pragma once

#include "platform/base/collections.h"

struct PromotedLine {
    int visible;
    int line;
    int lastChild;
};

class CLinesPromotedList : public CPtrList {
public:
    CLinesPromotedList() = default;
    ~CLinesPromotedList();

    void AddLine(int visible, int line, int lastChild);
    const PromotedLine* GetLine(POSITION& position) const
    {
        return static_cast<const PromotedLine*>(GetNext(position));
    }
};
