// One field of the option tree's IP address item: the address control's own
// field edit, subclassed so that the item hears when the field loses the
// focus and when it is complete.
#pragma once

#include "platform/mfc/CEdit.h"

// Messages from a field to the window it reports to.
constexpr UINT OTREEIP_KILLFOCUS = 2026; // the field lost the focus; wParam: the window getting it
constexpr UINT OTREEIP_NEXTFIELD = 2027; // the field is complete; wParam: the field

class COptionTreeIPAddressEdit : public CEdit {
    DECLARE_DYNAMIC(COptionTreeIPAddressEdit)
public:
    COptionTreeIPAddressEdit() = default;
    ~COptionTreeIPAddressEdit() override;

    void SetReportWindow(HWND window) { m_report = window; }
    HWND GetReportWindow() const { return m_report; }

protected:
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnMaxText();
    DECLARE_MESSAGE_MAP()

private:
    bool CanReport() const { return m_report && ::IsWindow(m_report); }

    HWND m_report = nullptr;
};
