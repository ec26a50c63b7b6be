/*
 * Runs the modeless find and replace dialogs and finds the object again from the record address a
 * notification carries. Construction points the record at the object's own text buffers and enters
 * the object in a process-wide list; destruction takes it out. Create fills the buffers, hooks the
 * object to the new window and opens one of the two dialogs. GetNotifier searches the list, and
 * the end of the window deletes the object, so it must come from new.
 */
#include "platform/mfc/CFindReplaceDialog.h"

#include "platform/mfc/CWinApp.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CFindReplaceDialog, CCommonDialog)

namespace {
// The live dialogs of the process (user-interface thread only), so that a
// record is mapped back only to a dialog that still exists.
std::vector<CFindReplaceDialog*>& LiveDialogs()
{
    static std::vector<CFindReplaceDialog*> dialogs;
    return dialogs;
}

void CopyInto(TCHAR (&buffer)[128], LPCTSTR text)
{
    std::fill(std::begin(buffer), std::end(buffer), TCHAR(0));
    if (!text) return;
    // Stops one short of the buffer, so at most 127 characters are copied and the last stays the
    // terminator from the fill; longer text is cut.
    for (size_t i = 0; i + 1 < std::size(buffer) && text[i]; ++i) buffer[i] = text[i];
}
} // namespace

CFindReplaceDialog::CFindReplaceDialog() : m_fr{}, m_szFindWhat{}, m_szReplaceWith{}
{
    m_fr.lStructSize = sizeof m_fr;
    m_fr.Flags = FR_ENABLEHOOK;
    m_fr.lpfnHook = &CCommonDialog::HookProc;
    m_fr.lpstrFindWhat = m_szFindWhat;
    m_fr.wFindWhatLen = static_cast<WORD>(std::size(m_szFindWhat));
    m_fr.lpstrReplaceWith = m_szReplaceWith;
    m_fr.wReplaceWithLen = static_cast<WORD>(std::size(m_szReplaceWith));
    LiveDialogs().push_back(this);
}

CFindReplaceDialog::~CFindReplaceDialog()
{
    auto& live = LiveDialogs();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

BOOL CFindReplaceDialog::Create(BOOL bFindDialogOnly, LPCTSTR lpszFindWhat, LPCTSTR lpszReplaceWith, DWORD dwFlags,
                                CWnd* pParentWnd)
{
    CopyInto(m_szFindWhat, lpszFindWhat);
    CopyInto(m_szReplaceWith, lpszReplaceWith);
    m_fr.lpstrFindWhat = m_szFindWhat;
    m_fr.lpstrReplaceWith = m_szReplaceWith;
    // Flags are added to those already in m_fr, so options set there before Create stay in force.
    // The buffer pointers and the hook, by contrast, are replaced.
    m_fr.Flags |= dwFlags | FR_ENABLEHOOK;
    m_fr.lpfnHook = &CCommonDialog::HookProc;
    CWnd* owner = pParentWnd ? pParentWnd : AfxGetMainWnd();
    m_pParentWnd = owner;
    m_fr.hwndOwner = owner ? owner->GetSafeHwnd() : nullptr;
    BeginHook();
    HWND hWnd = bFindDialogOnly ? ::FindText(&m_fr) : ::ReplaceText(&m_fr);
    if (!hWnd) EndHook();  // the hook never took the object
    // A window alone is not success: the hook must also have attached this object to that same
    // window.
    return hWnd != nullptr && m_hWnd == hWnd;
}

CFindReplaceDialog* PASCAL CFindReplaceDialog::GetNotifier(LPARAM lParam)
{
    // Only addresses are compared and lParam is never dereferenced, so a message that arrives
    // after its dialog was deleted gives null instead of a read of freed memory.
    for (CFindReplaceDialog* dlg : LiveDialogs())
        if (reinterpret_cast<LPARAM>(&dlg->m_fr) == lParam) return dlg;
    return nullptr;
}

// Nothing may touch the object after this call.
void CFindReplaceDialog::PostNcDestroy() { delete this; }
