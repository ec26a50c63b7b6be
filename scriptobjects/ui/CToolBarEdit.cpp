/*
 * Gives the edit window the scheme's colours and font and passes its text changes to the owning
 * button. Commands arrive through OnCmdMsg and keys through PreTranslateMessage; both end in
 * CPanelEditCommands, which acts on this window itself. The focus handlers keep
 * g_pFocusedPanelView pointing here while the field has the focus.
 */
#include "scriptobjects/ui/CToolBarEdit.h"

#include "app/shell/GlobalObjects.h"
#include "controls/ControlServices.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"
#include "scriptobjects/ui/CPanelEditCommands.h"
#include "scriptobjects/ui/CSchemeFollowers.h"
#include "scriptobjects/ui/CXToolBarEditButton.h"

IMPLEMENT_DYNAMIC(CToolBarEdit, CEdit)

BEGIN_MESSAGE_MAP(CToolBarEdit, CEdit)
    ON_WM_CTLCOLOR_REFLECT()
    ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
    ON_CONTROL_REFLECT(EN_SETFOCUS, OnFocusIn)
    ON_CONTROL_REFLECT(EN_KILLFOCUS, OnFocusOut)
END_MESSAGE_MAP()

CToolBarEdit::CToolBarEdit(CXToolBarEditButton& owner) : m_owner(owner) { CSchemeFollowers::Add(this); }

CToolBarEdit::~CToolBarEdit()
{
    // Removal stops later scheme notices from reaching a destroyed object through the raw pointer
    // in the list.
    CSchemeFollowers::Remove(this);
    if (g_pFocusedPanelView == this) g_pFocusedPanelView = nullptr;
    if (m_brush) ::DeleteObject(m_brush);
}

void CToolBarEdit::TakeSchemeLook()
{
    // This class owns the brush and replaces it on each call, so a handle from an earlier call
    // must not be kept.
    if (m_brush) ::DeleteObject(m_brush);
    m_brush = ::CreateSolidBrush(SchemeBackgroundColor());
    const auto font = TheControlServices().controlsFont;
    // The font is handed to the control and not stored, because the edit draws its own text.
    if (HFONT made = font ? font() : nullptr; made && m_hWnd)
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(made), TRUE);
}

HBRUSH CToolBarEdit::CtlColor(CDC* pDC, UINT)
{
    if (!m_brush) TakeSchemeLook();
    if (pDC) {
        pDC->SetTextColor(SchemeTextColor());
        pDC->SetBkColor(SchemeBackgroundColor());
    }
    return m_brush;
}

LRESULT CToolBarEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        // WM_SETFONT needs a live window, so the look is taken only after the base class has
        // accepted the creation.
        if (result != -1) TakeSchemeLook();
        return result;
    }
    case WM_SYSCOLORCHANGE:
    case WM_FONTCHANGE: {
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        TakeSchemeLook();
        // New colours show only when the window paints again.
        Invalidate();
        return result;
    }
    default: break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

// A single-line edit sends EN_CHANGE for SetWindowText too, so the handler also runs for text set
// by the program, not just for typing.
void CToolBarEdit::OnChange() { m_owner.RunTextHandler(); }

void CToolBarEdit::OnFocusIn() { g_pFocusedPanelView = this; }

void CToolBarEdit::OnFocusOut()
{
    // Focus may have moved to another field that has registered itself; its entry is left alone.
    if (g_pFocusedPanelView == this) g_pFocusedPanelView = nullptr;
}

BOOL CToolBarEdit::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nCode == CN_UPDATE_COMMAND_UI && pExtra) {
        if (CPanelEditCommands::Update(m_hWnd, nID, static_cast<CCmdUI*>(pExtra))) return TRUE;
    } else if (nCode == CN_COMMAND) {
        // The field's own change notice runs the handler after a change.
        bool changed = false;
        // An editor command also returns TRUE here, though Run does nothing for it, which keeps it
        // from travelling further.
        if (CPanelEditCommands::Run(m_hWnd, nID, changed)) return TRUE;
    }
    return CEdit::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CToolBarEdit::PreTranslateMessage(MSG* pMsg)
{
    // The Edit keys act here, before the main window's keys hand them to
    // the document behind; Delete is the field's own.
    if (const UINT id = CPanelEditCommands::KeyCommand(*pMsg, m_hWnd); id) {
        bool changed = false;
        if (CPanelEditCommands::Run(m_hWnd, id, changed)) return TRUE;
    }
    // Dispatching the key at once and returning TRUE keeps Delete away from accelerators; with
    // Ctrl held it takes the base class's path.
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd && pMsg->wParam == VK_DELETE &&
        !(::GetKeyState(VK_CONTROL) & 0x8000)) {
        ::TranslateMessage(pMsg);
        ::DispatchMessage(pMsg);
        return TRUE;
    }
    return CEdit::PreTranslateMessage(pMsg);
}
