// The breakpoint properties dialog (dialog 271): shown modally for one
// breakpoint script object, which it holds a reference to while it lives.
#pragma once

#include "platform/mfc/CDialog.h"

struct IDispatch;

class CBreakpointInfo : public CDialog {
public:
    static constexpr UINT IDD = 271;

    explicit CBreakpointInfo(IDispatch* breakpoint, CWnd* parent = nullptr);
    ~CBreakpointInfo() override;

    IDispatch* GetBreakpoint() const { return m_pBreakpoint; }

private:
    IDispatch* m_pBreakpoint;
};
