/*
 * Forwards output calls to one target editor while keeping write counts apart from the editor's
 * own. A null target is allowed: text is then dropped and the queries answer zero or FALSE.
 */
#include "mainframe/output/COutput3.h"

#include "app/shared/NamedFolders.h"
#include "mainframe/output/COutputEdit.h"
#include "platform/win/winuser.h"

COutput3* g_pOutputWriter = nullptr;

void COutput3::Write(LPCTSTR text, int kind)
{
    // InsertByKind raises the counts it is given by reference, so this writer's go up and the
    // editor's stay as they are.
    if (m_pTarget) m_pTarget->InsertByKind(text, kind, m_nWriteCount, m_nTypedCount, true);
}

void COutput3::WriteLocated(LPCTSTR path, int line, LPCTSTR text, int kind)
{
    CString prefix;
    prefix.Format(u"File \"%s\" Line %d: ", ToNamedPath(path ? path : u"").GetString(), line);
    Write(prefix + (text ? text : u""), kind);
}

void COutput3::Clear()
{
    if (m_pTarget) m_pTarget->ClearText();
    // ClearText zeroes only the editor's counts; these are separate and are reset even without a
    // target.
    m_nWriteCount = 0;
    m_nTypedCount = 0;
}

void COutput3::ApplyFont()
{
    if (m_pTarget) m_pTarget->ApplyFont();
}

BOOL COutput3::GoToNextError() { return m_pTarget ? m_pTarget->GoToNextError() : FALSE; }

BOOL COutput3::GoToPrevError() { return m_pTarget ? m_pTarget->GoToPrevError() : FALSE; }

void COutput3::Activate()
{
    if (!m_pTarget || !::IsWindow(m_pTarget->m_hWnd) || !m_pTarget->IsWindowVisible()) return;
    const HWND focus = ::GetFocus();
    if (!focus) return;
    // With the focus already there, no other window has to lose its active look.
    if (focus == m_pTarget->m_hWnd) {
        m_pTarget->SendMessage(WM_SETFOCUS, 0, 0);
        return;
    }
    ::SendMessage(focus, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(m_pTarget->m_hWnd));
    m_pTarget->SendMessage(WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(focus));
}

void COutput3::SetClickHandlerScript(LPCTSTR path)
{
    if (m_pTarget) m_pTarget->SetClickHandlerScript(path);
}

int COutput3::GetAutoActivate() const { return m_pTarget ? m_pTarget->m_bAutoActivate : 0; }

int COutput3::GetAutoShow() const { return m_pTarget ? m_pTarget->m_bAutoShow : 0; }
