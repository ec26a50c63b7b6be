// Walks line records in document order with a stack of ancestors, either
// through the rest of the document or through one record's subtree,
// optionally descending only into children that their parent shows.
#pragma once

#include "platform/base/collections.h"

class CLineData;

class LineWalker {
public:
    // From `record` on through the rest of the document, into every child.
    void Start(CLineData* record);
    // Through the descendants of `record` (not the record itself).
    void StartSubtree(CLineData* record, bool shownOnly);
    // The next record, null at the end.
    CLineData* Next();

private:
    CPtrList m_stack;
    CLineData* m_pCurrent = nullptr;
    bool m_bShownOnly = false;
};
