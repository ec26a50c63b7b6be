/*
 * Gives scripts a handle on the CCmdUI of one menu item or button while its update pass runs. An
 * object enters a process-wide list when it is built and leaves it when it dies; EndPass walks
 * that list under its lock and nulls the element pointer, which the members test before they use
 * the element. Text and state of menu items are read from the HMENU by position, and a new label
 * also goes there, while other elements are set through the CCmdUI itself. The cookie is a private
 * copy and does not depend on the element.
 */
#include "scriptobjects/data/CXCmdUI.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/ScriptParams.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CMenu.h"
#include "platform/win/menus/menus.h"
#include "scriptobjects/data/CXCommand.h"
#include "scriptobjects/ui/CXMenu.h"

#include <algorithm>
#include <mutex>
#include <vector>

IMPLEMENT_DYNAMIC(CXCmdUI, CCmdTarget)

BEGIN_DISPATCH_MAP(CXCmdUI, CCmdTarget)
    DISP_PROPERTY_EX(CXCmdUI, "cookie", GetCookie, SetCookie, VT_VARIANT)
    DISP_PROPERTY_EX(CXCmdUI, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXCmdUI, "commandID", GetCommandID, SetNotSupported, VT_I4)
    DISP_PROPERTY_EX(CXCmdUI, "index", GetIndex, SetNotSupported, VT_I4)
    DISP_FUNCTION(CXCmdUI, "setText", SetText, VT_EMPTY, VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXCmdUI, "setCheck", SetCheck, VT_EMPTY, VTS_I4)
    DISP_FUNCTION(CXCmdUI, "enable", Enable, VT_EMPTY, VTS_BOOL)
    DISP_FUNCTION(CXCmdUI, "getText", GetText, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CXCmdUI, "getCheck", GetCheck, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXCmdUI, "getEnable", GetEnable, VT_BOOL, VTS_NONE)
END_DISPATCH_MAP()

namespace {

// The objects whose element is still in its update pass.
std::mutex g_liveLock;
// Callers hold g_liveLock while they use the list.
std::vector<CXCmdUI*>& Live()
{
    static std::vector<CXCmdUI*> live;
    return live;
}

} // namespace

CXCmdUI::CXCmdUI(CCmdUI* cmdUI, LPCTSTR commandSet, const VARIANT* parameter)
    : m_pCmdUI(cmdUI), m_strCommandSet(commandSet && *commandSet ? commandSet : u".main")
{
    // VariantCopy clears its target first, so the cookie needs a valid type before the copy.
    VariantInit(&m_cookie);
    if (parameter) VariantCopy(&m_cookie, parameter);
    EnableAutomation();
    std::lock_guard lock(g_liveLock);
    Live().push_back(this);
}

CXCmdUI::~CXCmdUI()
{
    VariantClear(&m_cookie);
    // The entry has to go before the memory does, or a later EndPass would read and write a dead
    // object.
    std::lock_guard lock(g_liveLock);
    std::erase(Live(), this);
}

void CXCmdUI::EndPass(CCmdUI* cmdUI)
{
    std::lock_guard lock(g_liveLock);
    for (CXCmdUI* object : Live())
        if (object->m_pCmdUI == cmdUI) object->m_pCmdUI = nullptr;
}

HMENU CXCmdUI::MenuHandle() const
{
    // An element without a menu gives a null handle here. IsMenu also turns down a handle whose
    // menu has been destroyed, so callers need to test for null only.
    HMENU menu = m_pCmdUI && m_pCmdUI->m_pMenu ? m_pCmdUI->m_pMenu->GetSafeHmenu() : nullptr;
    return ::IsMenu(menu) ? menu : nullptr;
}

BSTR CXCmdUI::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"CmdUI");
}

VARIANT CXCmdUI::GetCookie()
{
    VARIANT copy;
    VariantInit(&copy);
    VariantCopy(&copy, &m_cookie);
    return copy;
}

void CXCmdUI::SetCookie(const VARIANT& value)
{
    VariantClear(&m_cookie);
    VariantCopy(&m_cookie, &value);
}

long CXCmdUI::GetCommandID() { return m_pCmdUI ? long(m_pCmdUI->m_nID) : 0; }

long CXCmdUI::GetIndex() { return m_pCmdUI ? long(m_pCmdUI->m_nIndex) : 0; }

void CXCmdUI::SetText(LPCTSTR text, const VARIANT& accelerator)
{
    if (!m_pCmdUI) return;
    const std::u16string keys = StringFromVariant(accelerator, u"");
    HMENU menu = MenuHandle();
    // The accelerator text does not become part of the label; without a menu it has no effect.
    if (!keys.empty() && menu) {
        // The item's command takes the text as its prompt.
        auto* command = reinterpret_cast<CTemplateCommand*>(SendToMainFrame(
            UM_GET_COMMAND_BY_ID, reinterpret_cast<WPARAM>(m_strCommandSet.GetString()), LPARAM(m_pCmdUI->m_nID)));
        if (command) command->m_strDescription = CString(keys.c_str());
    }
    // MFC's DoUpdate can grey an element that has no handler as long as this flag is unset.
    // Setting it keeps the state that the script leaves.
    m_pCmdUI->m_bEnableChanged = TRUE;
    if (menu) {
        CXMenu item(u"", m_strCommandSet.GetString(), menu);
        item.SetItemLabel(text ? text : u"", long(m_pCmdUI->m_nIndex));
    } else {
        m_pCmdUI->SetText(text ? text : u"");
    }
}

void CXCmdUI::SetCheck(long state)
{
    if (!m_pCmdUI) return;
    m_pCmdUI->m_bEnableChanged = TRUE;
    m_pCmdUI->SetCheck(int(state));
}

void CXCmdUI::Enable(BOOL on)
{
    if (!m_pCmdUI) return;
    m_pCmdUI->Enable(on);
    m_pCmdUI->m_bEnableChanged = TRUE;
}

BSTR CXCmdUI::GetText()
{
    HMENU menu = MenuHandle();
    // A menu handle is non-null only when m_pCmdUI is set, so the index can be read without a
    // second test.
    return AllocBstr(menu ? MenuItemText(menu, int(m_pCmdUI->m_nIndex)).View() : std::u16string_view());
}

BOOL CXCmdUI::GetCheck()
{
    HMENU menu = MenuHandle();
    if (!menu) return FALSE;
    const UINT state = ::GetMenuState(menu, m_pCmdUI->m_nIndex, MF_BYPOSITION);
    // GetMenuState answers UINT(-1) for a position that does not exist. That value has every bit
    // set, so without the first test a missing item would count as checked.
    return state != UINT(-1) && (state & MF_CHECKED) ? TRUE : FALSE;
}

// A menu item answers whether it is enabled now (neither greyed nor
// disabled); any other element false.
BOOL CXCmdUI::GetEnable()
{
    HMENU menu = MenuHandle();
    if (!menu) return FALSE;
    const UINT state = ::GetMenuState(menu, m_pCmdUI->m_nIndex, MF_BYPOSITION);
    return state != UINT(-1) && !(state & (MF_GRAYED | MF_DISABLED)) ? TRUE : FALSE;
}
