// Where a parse script's outline items go: the class view's worker state
// implements it for the file it is parsing.
#pragma once

#include "platform/base/CString.h"

class OutlineItemReceiver {
public:
    virtual ~OutlineItemReceiver() = default;
    // Adds (or updates) an item under `parent` at the 1-based `line` with
    // the image index; answers the item's value.
    virtual long AddOutlineItem(long parent, long line, long image, const CString& label, const CString& suffix) = 0;
};
