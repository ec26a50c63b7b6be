// The breakpoint properties dialog: whether one breakpoint is active, its
// count and the script that handles it when it is hit; it also opens that
// script or removes the breakpoint. A debugging session (the "Debugger"
// global) hears of a change of activity and of a removal through its
// update and clear handler scripts. The dialog holds a reference to the
// breakpoint while it lives.
#pragma once

#include "platform/mfc/CDialog.h"

struct IDispatch;
class CXBreakpoint;

class CBreakpointInfo : public CDialog {
    DECLARE_DYNAMIC(CBreakpointInfo)
public:
    enum {
        IDD = 271,
        IDC_ACTIVE = 1283,
        IDC_HANDLER = 1286,
        IDC_BROWSE = 1031,
        IDC_USE_HANDLER = 1284,
        IDC_COUNT = 1285,
        IDC_REMOVE = 1257,
        IDC_EDIT_HANDLER = 1288,
    };
    static constexpr const char16_t* kBrowseTitle = u"Select a script file to handle this breakpoint";

    explicit CBreakpointInfo(IDispatch* breakpoint, CWnd* parent = nullptr);
    ~CBreakpointInfo() override;

    IDispatch* GetBreakpoint() const { return m_pBreakpoint; }

    // A count as typed: leading blanks and a sign, then the digits up to the
    // first other character; 0 without digits; held within a 32-bit integer.
    static long ParseCount(const CString& text);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnHandlerChange();
    afx_msg void OnBrowse();
    afx_msg void OnRemove();
    DECLARE_MESSAGE_MAP()

private:
    void EnableHandlerChecks();
    CXBreakpoint* Breakpoint() const;

    IDispatch* m_pBreakpoint;
};
