// A custom window button made of one of the layer's controls (CComboBox,
// CEdit, CDateTimeCtrl...): the window is created on the bar with the type's
// control id and the class and name the bar's Insert* helpers pass, or with
// the class given to the object (a bar restoring its buttons from the
// profile knows no class) and its own style bits added to the bar's.
//
// The window lives as long as its button: removing the button destroys it.
// A second bar showing the same type while the window stands gets a copy
// made for that bar; the copy goes away with its window (when its button is
// removed, or when its bar is destroyed), so nothing is left behind.
#pragma once

#include "framework/toolbar/COXCoolToolBar.h"

template <class TControl>
class COXCustomTBControl : public COXCustomTBButtonTemplate {
public:
    explicit COXCustomTBControl(LPCTSTR lpszClassName = nullptr, DWORD dwStyle = 0)
        : m_strOwnClass(lpszClassName ? lpszClassName : u""), m_dwOwnStyle(dwStyle)
    {
    }
    COXCustomTBControl(const COXCustomTBControl&) = delete;
    COXCustomTBControl& operator=(const COXCustomTBControl&) = delete;
    ~COXCustomTBControl() override
    {
        m_control.m_pOwner = nullptr;
        if (m_control.m_hWnd && ::IsWindow(m_control.m_hWnd)) m_control.DestroyWindow();
    }

    TControl& GetControl() { return m_control; }

    CWnd* GetButtonWindow() const override
    {
        return m_control.m_hWnd && ::IsWindow(m_control.m_hWnd) ? const_cast<Control*>(&m_control) : nullptr;
    }

    BOOL CreateButtonWindow(UINT nID, COXCoolToolBar* pBar, DWORD dwStyle, DWORD dwExtra, LPCTSTR lpszClassName,
                            LPCTSTR lpszWindowName) override
    {
        if (!m_strOwnClass.IsEmpty()) lpszClassName = m_strOwnClass;
        if (!pBar || !lpszClassName) return FALSE;
        m_dwStyle = dwStyle | m_dwOwnStyle;
        m_dwExtra = dwExtra;
        m_strClass = lpszClassName;
        m_strName = lpszWindowName ? lpszWindowName : u"";
        // The bar moves the window over its placeholder.
        if (!m_control.CWnd::Create(m_strClass, m_strName, m_dwStyle | WS_CHILD, CRect(0, 0, 0, 0), pBar, nID))
            return FALSE;
        if (HGDIOBJ font = reinterpret_cast<HGDIOBJ>(pBar->SendMessage(WM_GETFONT)))
            m_control.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return TRUE;
    }

    COXCustomTBButtonTemplate* CopyForBar(COXCoolToolBar* pBar) override
    {
        const CWnd* window = GetButtonWindow();
        if (!window) return nullptr;
        auto* copy = new COXCustomTBControl<TControl>(m_strOwnClass, m_dwOwnStyle);
        copy->m_bAutoDelete = TRUE;
        if (!copy->CreateButtonWindow(static_cast<UINT>(window->GetDlgCtrlID()), pBar, m_dwStyle, m_dwExtra, m_strClass,
                                      m_strName)) {
            delete copy;
            return nullptr;
        }
        copy->m_control.m_pOwner = copy;
        return copy;
    }

    void OnButtonRemoved() override
    {
        // The window goes with its button (a copy with its window); the next
        // bar to show the type has the object make it anew.
        if (m_control.m_hWnd) m_control.DestroyWindow();
    }

    BOOL IsAutoDelete() const override { return m_bAutoDelete; }

private:
    // The control itself; a copy's control deletes the copy once its window
    // is gone.
    class Control : public TControl {
    public:
        COXCustomTBControl* m_pOwner = nullptr;

    protected:
        void PostNcDestroy() override
        {
            TControl::PostNcDestroy();
            if (COXCustomTBControl* owner = m_pOwner) {
                m_pOwner = nullptr;
                delete owner;
            }
        }
    };

    Control m_control;
    CString m_strOwnClass;
    DWORD m_dwOwnStyle = 0;
    BOOL m_bAutoDelete = FALSE;
    DWORD m_dwStyle = 0;
    DWORD m_dwExtra = 0;
    CString m_strClass;
    CString m_strName;
};
