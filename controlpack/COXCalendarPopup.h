// The month calendar that drops down below a date field: a grid of six
// weeks, arrows to step the month, and Today and None buttons. It runs
// modally until a day is picked or it is dismissed.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/CButton.h"
#include "platform/mfc/COleDateTime.h"
#include "platform/mfc/CWnd.h"

class COXCalendar;

// Ends the popup's modal loop; wParam TRUE when a choice was made.
constexpr UINT UM_CALENDARPOPUP_END = 0x0400 + 10;

class COXCalendarPopup : public CWnd {
    DECLARE_DYNAMIC(COXCalendarPopup)
public:
    COXCalendarPopup() = default;
    ~COXCalendarPopup() override;

    BOOL CreatePopup(COXCalendar* field);
    BOOL Pick(COleDateTime& current, const COleDateTime& latest, const CRect& fieldRect, const COleDateTime& earliest);
    void SetFirstDayOfWeek(int mondayBased) { m_firstDay = mondayBased; }
    COleDateTime GetFirstGridDate() const;
    CRect GetCellRect(int index) const;
    const COleDateTime& GetDisplayedMonth() const { return m_month; }
    BOOL IsPicking() const { return m_picking; }

    static constexpr UINT kTodayId = 100;
    static constexpr UINT kNoneId = 101;
    static constexpr UINT kTitleId = 102;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    void Layout();
    void Paint(HDC dc);
    int HitTestDay(CPoint p, COleDateTime* date) const;
    bool Selectable(const COleDateTime& day) const;
    bool StepMonth(int direction);
    void OnButtonDown(CPoint p);
    void OnButtonUp(CPoint p);

    int m_tracking = 0;
    int m_firstDay = 0;
    CButton m_title;
    CString m_noneText = u"None";
    CButton m_none;
    CRect m_grid;
    CString m_todayText = u"Today";
    CButton m_today;
    int m_width = 0, m_height = 0, m_cellW = 0, m_cellH = 0;
    CFont m_font;
    CRect m_nextArrow, m_prevArrow;
    COleDateTime m_picked, m_todayDate, m_highlight, m_latest, m_earliest, m_month;
    BOOL m_picking = FALSE;
    // 0 none, 1 previous month, 2 next month: the arrow held down.
    int m_autoRepeat = 0;
};
