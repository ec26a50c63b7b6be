// The hint an editor view passes to the other views of its document when it
// changed the text: the changed range as (row, character) pairs, each -1
// until filled in. Receivers look only at the sending view; the range is
// there for views that want to repaint less.
#pragma once

#include "platform/base/CObject.h"

#include <cstdint>

class CSourceEditUpdate : public CObject {
    DECLARE_DYNAMIC(CSourceEditUpdate)
public:
    int32_t m_nStartRow = -1;
    int32_t m_nStartChar = -1;
    int32_t m_nEndRow = -1;
    int32_t m_nEndChar = -1;
};
