// The item-tip hook of a list control: it watches the control's mouse moves,
// asks for a tip at the pointer (its own answer, then the owner's or the
// control's, then the parent's) and shows it in the tip window.
#pragma once

#include "controlpack/COXItemTipWnd.h"
#include "controlpack/OXITEMTIPDATA.h"
#include "framework/hooks/COXHookWnd.h"
#include "platform/mfc/CListCtrl.h"

#include <cstring>

// TControl needs a window handle, GetFont, SendMessage and IsWindowVisible, and must suit Hook and
// the tip window's Create. The control is borrowed: Detach clears the pointer and nothing here
// deletes it. Every message handled here is still passed on to COXHookWnd.
template <class TControl>
class COXBaseItemTip : public COXHookWnd {
public:
    using OwnerCallback = void (*)(COXBaseItemTip* hook, OXITEMTIPDATA* data);

    COXBaseItemTip() = default;
    ~COXBaseItemTip() override
    {
        // Detach leaves the tip window in place for the next Attach, so its end comes here.
        if (m_tipWnd.m_hWnd) m_tipWnd.DestroyWindow();
        Unhook();
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_SHOWWINDOW:
            if (!wParam) HideTip();
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: HideTip(); break;
        case WM_WINDOWPOSCHANGED:
            if (m_tipWnd.m_hWnd && m_tipWnd.IsWindowVisible()) {
                // Hidden first, because RequestTip returns early while a tip is on screen.
                m_tipWnd.Hide();
                RequestTip();
            }
            break;
        case WM_MOUSEMOVE:
            // For a mouse move wParam holds the pressed buttons with Ctrl and Shift; zero means
            // none is down, so dragging asks for no tip.
            if (wParam == 0) RequestTip();
            break;
        default: break;
        }
        return COXHookWnd::WindowProc(message, wParam, lParam);
    }

    // The base answer is a refusal. A derived class overrides it, or a later answerer sets result
    // to ITEMTIP_SHOW.
    virtual void GetItemTipData(OXITEMTIPDATA* data) { data->result = ITEMTIP_NOTIPS; }

    virtual void RequestTip()
    {
        if (!m_control || !m_control->m_hWnd) return;
        const DWORD pos = ::GetMessagePos();
        // The position packs two signed 16-bit screen coordinates. The casts keep the sign on
        // monitors left of or above the primary one: 0xFFF6 becomes -10, not 65526.
        POINT pt{static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
        ::ScreenToClient(m_control->m_hWnd, &pt);
        // A visible tip stays as it is, and m_lastResult keeps the earlier answer.
        if (m_tipWnd.m_hWnd && m_tipWnd.IsWindowVisible() && m_control->IsWindowVisible()) return;
        OXITEMTIPDATA data{};
        data.point = pt;
        data.item = data.subitem = -1;
        data.maxTextLength = 300;
        data.offset = m_offset;
        data.font = m_font ? m_font : m_control->GetFont();
        data.textColor = m_textColor;
        data.backgroundColor = m_backgroundColor;
        data.alignment = 0;
        data.result = ITEMTIP_SHOW;
        // One structure passes through all the answerers in turn, so each sees what the one before
        // left and may overwrite it.
        GetItemTipData(&data);
        // A callback replaces the message to the control; the two are not both used.
        if (m_callback) m_callback(this, &data);
        else m_control->SendMessage(WM_ITEMTIP_REQUEST, 0, reinterpret_cast<LPARAM>(&data));
        if (HWND parent = ::GetParent(m_control->m_hWnd)) {
            struct {
                // The header must come first, since a WM_NOTIFY receiver reads lParam as a pointer
                // to NMHDR.
                NMHDR hdr;
                OXITEMTIPDATA data;
            } note{};
            note.hdr.hwndFrom = m_control->m_hWnd;
            note.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(m_control->m_hWnd));
            note.hdr.code = ITEMTIP_NOTIFY;
            note.data = data;
            ::SendMessage(parent, WM_NOTIFY, note.hdr.idFrom, reinterpret_cast<LPARAM>(&note));
            // Copied back, so the parent has the last word on the result and the text.
            data = note.data;
        }
        m_lastResult = data.result;
        if (data.result == ITEMTIP_SHOW) {
            // Index 299 is the last within the maxTextLength of 300; the text is terminated even
            // if an answerer filled it completely.
            data.text[299] = 0;
            m_tipWnd.Display(&data.rect, CString(data.text), data.offset, static_cast<UINT>(data.alignment), data.font,
                             data.textColor, data.backgroundColor);
        }
    }

    virtual BOOL Attach(TControl* control, OwnerCallback callback = nullptr)
    {
        // Mouse tracking left from an earlier control is reset before the new one is hooked.
        StopMouseTimer();
        m_bMouseInside = FALSE;
        Hook(control);
        m_control = control;
        m_callback = callback;
        if (!m_tipWnd.m_hWnd) m_tipWnd.Create(control);
        return TRUE;
    }

    virtual void Detach()
    {
        StopMouseTimer();
        Unhook();
        m_control = nullptr;
        m_callback = nullptr;
    }

    TControl* GetControl() const { return m_control; }
    COXItemTipWnd& GetTipWnd() { return m_tipWnd; }
    // The answer of the last request, for those who watch.
    int GetLastResult() const { return m_lastResult; }

protected:
    void HideTip()
    {
        if (m_tipWnd.m_hWnd && m_tipWnd.IsWindowVisible()) m_tipWnd.Hide();
    }

    TControl* m_control = nullptr;
    COXItemTipWnd m_tipWnd;
    OwnerCallback m_callback = nullptr;
    // Null means the control's own font is used.
    CFont* m_font = nullptr;
    COLORREF m_textColor = CLR_INVALID;
    COLORREF m_backgroundColor = CLR_INVALID;
    int m_offset = 6;
    int m_lastResult = 0;
};
