// The in-place editor of a list row: an edit box that draws no border, so
// it sits flush in the row it edits.
#pragma once

#include "platform/mfc/CEdit.h"

class CItemEdit : public CEdit {
    DECLARE_DYNAMIC(CItemEdit)
public:
    CItemEdit() = default;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
