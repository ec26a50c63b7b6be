// The option tree's spinner: a number in an edit with an up and a down
// arrow beside it. A press on an arrow steps once, then again after the
// keyboard's repeat delay and at its repeat rate while the button is held.
#pragma once

#include "controls/optiontree/COptionTreeSpinnerEdit.h"

#include "platform/mfc/CWnd.h"

class COptionTree;

constexpr DWORD OTREESB_USEREDIT = 0x400;     // the user may type and edit
constexpr DWORD OTREESB_WRAPAROUND = 0x40000; // stepping past a bound continues from the other

class COptionTreeSpinnerButton : public CWnd {
    DECLARE_DYNAMIC(COptionTreeSpinnerButton)
public:
    static constexpr UINT kRepeatTimer = 1000;
    static constexpr UINT kEditId = 1000;
    static constexpr int kArrowWidth = 17;

    COptionTreeSpinnerButton() = default;
    ~COptionTreeSpinnerButton() override;

    void SetOwner(COptionTree* owner) { m_owner = owner; }
    void SetRange(double lower, double upper)
    {
        m_lower = lower;
        m_upper = upper;
    }
    void GetRange(double& upper, double& lower) const
    {
        upper = m_upper;
        lower = m_lower;
    }
    COptionTreeSpinnerEdit* GetEdit() { return &m_edit; }
    BOOL GetOption(DWORD mask) const { return (m_options & mask) != 0; }
    void SetOption(DWORD mask, BOOL set);

    void SetEditDouble(double value);
    void SetEditFloat(float value);
    void SetEditInt(int value);
    void SetEditLong(long value);
    void SetEditDword(DWORD value);
    BOOL GetEditDouble(double& value) const;
    BOOL GetEditFloat(float& value) const;
    BOOL GetEditInt(int& value) const;
    BOOL GetEditLong(long& value) const;
    BOOL GetEditDword(DWORD& value) const;
    double GetValue() const;
    CString GetEditText() const;
    static BOOL IsNumeric(const CString& text);

    void StepUp() { Step(true); }
    void StepDown() { Step(false); }
    UINT GetFirstDelay() const { return m_firstDelay; }
    UINT GetRepeatInterval() const { return m_interval; }
    CRect GetUpRect() const;
    CRect GetDownRect() const;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnMove(int x, int y);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnEditChanged(WPARAM, LPARAM);
    afx_msg LRESULT OnStepUp(WPARAM, LPARAM);
    afx_msg LRESULT OnStepDown(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

protected:
    void Step(bool up);
    void PlaceEdit();
    void Redraw();

    COptionTree* m_owner = nullptr;
    double m_upper = 100.0;
    double m_lower = 0.0;
    BOOL m_downPressed = FALSE;
    BOOL m_upPressed = FALSE;
    CPoint m_pressPoint;
    BOOL m_firstTick = FALSE;
    COptionTreeSpinnerEdit m_edit;
    UINT m_firstDelay = 500;
    UINT m_interval = 200;
    DWORD m_options = 0;
};
