#include "browser/designer/CXHtmlDesignerPopup.h"

#include "app/shared/MainWndMessaging.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/win/winuser.h"

namespace {
constexpr unsigned kDelete = 46;
constexpr unsigned kBackspace = 8;
} // namespace

bool CXHtmlDesignerPopup::BlocksKey(KeyEvent event, unsigned keyCode)
{
    if (!m_bReadOnly) return false;
    if (event != KeyEvent::Press && keyCode != kDelete && keyCode != kBackspace) return false;
    // The first blocked key may be a slip; the second is an attempt to edit.
    if (++m_nBlocked == 2 && m_notice) m_notice(u"ModifyingReadOnlyFile");
    return true;
}

void CXHtmlDesignerPopup::PostNotice(const char16_t* notice)
{
    if (HWND main = GetMainFrameWindow(); main && ::IsWindow(main))
        ::PostMessage(main, UM_APPLICATION_NOTICE, reinterpret_cast<WPARAM>(u""), reinterpret_cast<LPARAM>(notice));
}
