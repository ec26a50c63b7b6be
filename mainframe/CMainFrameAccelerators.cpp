// The keys of the main table's script commands as an accelerator table, and
// where in the keyboard handling it is consulted: after the windows below
// the main window, before the docking frame's own keys, and once more for
// a key that nobody took, together with Shift+F10 as a context-menu request.
#include "mainframe/CMainFrame.h"

#include "platform/win/keyboard.h"
#include "platform/win/messages.h"
#include "scriptobjects/data/CXCommand.h"

namespace {

// WM_KEYDOWN to WM_SYSDEADCHAR and the code after it.
bool IsKeyboardMessage(UINT message) { return message >= WM_KEYDOWN && message <= 0x0108; }

// The system timer that drives the caret's blinking.
constexpr UINT kSystemTimer = 0x0118;

} // namespace

void CMainFrame::BuildAcceleratorTable()
{
    int count = 0;
    for (const auto& [id, command] : m_commandsById)
        if (!command->m_strKeyText.IsEmpty()) ++count;
    m_acceleratorEntries.assign(static_cast<std::size_t>(count) + 1, ACCEL{});
    m_acceleratorCount = count;
    int i = 0;
    for (const auto& [id, command] : m_commandsById) {
        if (command->m_strKeyText.IsEmpty()) continue;
        ACCEL& entry = m_acceleratorEntries[static_cast<std::size_t>(i++)];
        entry.fVirt = FVIRTKEY | FNOINVERT;
        if (command->m_nModifiers & 1) entry.fVirt |= FALT;
        if (command->m_nModifiers & 2) entry.fVirt |= FCONTROL;
        if (command->m_nModifiers & 4) entry.fVirt |= FSHIFT;
        entry.key = static_cast<WORD>(command->m_nVirtualKey);
        entry.cmd = static_cast<WORD>(id);
    }
    if (m_scriptAccelerators) ::DestroyAcceleratorTable(m_scriptAccelerators);
    m_scriptAccelerators = count > 0 ? ::CreateAcceleratorTable(m_acceleratorEntries.data(), count) : nullptr;
    m_acceleratorsDirty = false;
}

BOOL CMainFrame::TranslateScriptAccelerators(MSG* pMsg)
{
    if (m_acceleratorsDirty) BuildAcceleratorTable();
    return m_scriptAccelerators && m_hWnd && ::TranslateAccelerator(m_hWnd, m_scriptAccelerators, pMsg);
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == kSystemTimer) return FALSE;
    if (IsKeyboardMessage(pMsg->message) && TranslateScriptAccelerators(pMsg)) return TRUE;
    return COXMDIFrameWndSizeDock::PreTranslateMessage(pMsg);
}

BOOL CMainFrame::TranslateFrameAccelerators(MSG* pMsg)
{
    if (!pMsg || !IsKeyboardMessage(pMsg->message)) return FALSE;
    if (TranslateScriptAccelerators(pMsg)) return TRUE;
    if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) && pMsg->wParam == VK_F10 &&
        ::GetKeyState(VK_SHIFT) < 0) {
        if (HWND focus = ::GetFocus()) {
            ::SendMessage(focus, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(focus),
                          MAKELPARAM(static_cast<WORD>(pMsg->pt.x), static_cast<WORD>(pMsg->pt.y)));
            return TRUE;
        }
    }
    return FALSE;
}
