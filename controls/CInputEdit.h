// The input line of a process-interaction dialog: Ctrl+Enter (a line feed)
// tells the parent that a line is ready to send.
#pragma once

#include "platform/mfc/CEdit.h"

// Sent to the parent; wParam and lParam 0.
constexpr UINT UM_PROCESS_INPUT_READY = 35138;

class CInputEdit : public CEdit {
    DECLARE_DYNAMIC(CInputEdit)
public:
    CInputEdit() = default;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
