// A date entry field: an edit showing the date as the user's locale writes
// it, with a drop button on its right while the edit has the focus that
// opens a month calendar below the field. The date is limited to a range and
// is read back from whatever the user typed.
#pragma once

#include "controlpack/COXCalendarPopup.h"
#include "platform/mfc/CEdit.h"
#include "platform/mfc/COleDateTime.h"
#include "platform/mfc/CWnd.h"

class COXCalendar : public CWnd {
    DECLARE_DYNAMIC(COXCalendar)
public:
    COXCalendar();
    ~COXCalendar() override;

    BOOL Create(const RECT& rect, CWnd* parent);
    BOOL InitCalendar();
    BOOL SetDate(const COleDateTime& date);
    COleDateTime GetDate();
    BOOL SetRange(const COleDateTime& earliest, const COleDateTime& latest);
    void GetRange(COleDateTime& earliest, COleDateTime& latest) const;
    // 0 = Sunday ... 6 = Saturday.
    BOOL SetFirstDayOfWeek(int day);
    int GetFirstDayOfWeek() const { return (m_firstDay + 1) % 7; }
    void ShowDropButton(BOOL show);
    BOOL IsDropButtonShown() const { return m_dropShown; }
    virtual void FormatDate(CString& text);
    void AdjustToRange();
    CEdit& GetEdit() { return m_edit; }
    COXCalendarPopup& GetPopup() { return m_popup; }
    CRect GetDropButtonRect() const;

    static constexpr UINT kEditId = 100;
    static constexpr UINT kFieldId = 7;

protected:
    void PreSubclassWindow() override;
    void PostNcDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(UINT flags, CPoint point);
    void OnSetFocus(CWnd* old);
    void OnPaint();
    void OnClose();
    virtual void OnEditSetFocus();
    virtual void OnEditKillFocus();
    void Forward(UINT code);
    DECLARE_MESSAGE_MAP()

protected:
    CEdit m_edit;
    CFont m_font;
    COleDateTime m_current;
    COleDateTime m_latest;
    COleDateTime m_earliest;
    int m_firstDay = 0;
    COXCalendarPopup m_popup;
    BOOL m_dropShown = FALSE;
    int m_dropWidth = 0;
    BOOL m_creating = FALSE;
};
