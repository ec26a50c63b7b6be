#include "scriptobjects/ui/CXToolBar.h"

#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/ScriptParams.h"
#include "framework/toolbar/COXCoolToolBar.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/ScriptRequestRecords.h"
#include "platform/base/file.h"
#include "platform/com/DispatchTable.h"
#include "scriptobjects/data/CXCommand.h"
#include "scriptobjects/ui/ScriptItemCommand.h"
#include "platform/com/oleauto.h"
#include "platform/win/commctrl/toolbar.h"
#include "scriptobjects/ui/CXToolBarButton.h"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>

IMPLEMENT_DYNAMIC(CXToolBar, CCmdTarget)

BEGIN_DISPATCH_MAP(CXToolBar, CCmdTarget)
    DISP_PROPERTY_EX(CXToolBar, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXToolBar, "name", GetName, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXToolBar, "appendButton", AppendButton, VT_I4, VTS_VARIANT)
    DISP_FUNCTION(CXToolBar, "show", Show, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXToolBar, "hide", Hide, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXToolBar, "enableButton", EnableButton, VT_EMPTY, VTS_I4 VTS_BOOL)
    DISP_FUNCTION(CXToolBar, "pressButton", PressButton, VT_EMPTY, VTS_I4 VTS_BOOL)
    DISP_FUNCTION(CXToolBar, "setButton", SetButton, VT_I4, VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT)
END_DISPATCH_MAP()

namespace {

// The script commands of toolbar buttons by name. Until the main window's
// command table takes them, a name keeps the id it was first given.
struct ButtonCommands {
    std::mutex lock;
    std::map<CString, UINT> ids;
    UINT next = 20000;
};

ButtonCommands& Commands()
{
    static ButtonCommands commands;
    return commands;
}

// The live script toolbars by registered name.
struct Registry {
    std::mutex lock;
    std::map<CString, CXToolBar*> byName;
};

Registry& Toolbars()
{
    static Registry registry;
    return registry;
}

// The ids scripts decided the state of.
struct ScriptControlled {
    std::mutex lock;
    std::set<UINT> ids;
};

ScriptControlled& ControlledIds()
{
    static ScriptControlled controlled;
    return controlled;
}

CString RegisteredName(const CString& name) { return u"ToolBar." + name; }

// The names of the main toolbar's built-in buttons a script may bind: Java
// Compile, Run, Run Applet, Tools Run Browser and Java Debug. Each one's
// position is looked up once and kept, so the name still finds its button
// after a script gave the button another command.
struct NamedButton {
    const char16_t* name;
    UINT builtInId;
};
constexpr std::array<NamedButton, 5> kNamedButtons{{
    {u"Process", 32910},
    {u"Run", 32915},
    {u"RunIn", 40010},
    {u"RunBrowser", 40091},
    {u"Debug", 32916},
}};

struct NamedPositions {
    std::mutex lock;
    std::map<UINT, int> byId;
};

NamedPositions& Positions()
{
    static NamedPositions positions;
    return positions;
}

int MainButtonIndex(HWND bar, const CString& name)
{
    for (const NamedButton& named : kNamedButtons) {
        if (name.CompareNoCase(named.name) != 0) continue;
        NamedPositions& positions = Positions();
        std::lock_guard guard(positions.lock);
        const auto it = positions.byId.find(named.builtInId);
        if (it != positions.byId.end()) return it->second;
        const int index = static_cast<int>(::SendMessage(bar, TB_COMMANDTOINDEX, named.builtInId, 0));
        if (index >= 0) positions.byId[named.builtInId] = index;
        return index;
    }
    return -1;
}

// The first button of another toolbar whose text is the name.
int TextButtonIndex(HWND bar, const CString& name)
{
    const int count = static_cast<int>(::SendMessage(bar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        TBBUTTON button{};
        if (!::SendMessage(bar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button))) continue;
        char16_t text[256] = {};
        const LRESULT n = ::SendMessage(bar, TB_GETBUTTONTEXT, static_cast<WPARAM>(button.idCommand),
                                        reinterpret_cast<LPARAM>(text));
        if (n > 0 && n < 256 && name.CompareNoCase(text) == 0) return i;
    }
    return -1;
}

void Unregister(CXToolBar* toolbar, const CString& name)
{
    Registry& registry = Toolbars();
    std::lock_guard guard(registry.lock);
    const auto it = registry.byName.find(RegisteredName(name));
    if (it != registry.byName.end() && it->second == toolbar) registry.byName.erase(it);
}

} // namespace

CXToolBar::CXToolBar(LPCTSTR name, COXCoolToolBar* bar, LPCTSTR scriptPath)
    : m_name(name ? name : u""), m_pBar(bar), m_scriptPath(scriptPath ? scriptPath : u"")
{
    EnableAutomation();
    Registry& registry = Toolbars();
    std::lock_guard guard(registry.lock);
    registry.byName[RegisteredName(m_name)] = this;
}

CXToolBar::~CXToolBar()
{
    Unregister(this, m_name);
    for (CXToolBarButton* button : m_buttons) button->ExternalRelease();
}

CXToolBar* CXToolBar::FindRegistered(const CString& barName)
{
    Registry& registry = Toolbars();
    std::lock_guard guard(registry.lock);
    const auto it = registry.byName.find(RegisteredName(barName));
    if (it == registry.byName.end()) return nullptr;
    // A count that was 0 belongs to a toolbar on its way out (its last
    // release waits for the lock to take it off the list).
    if (it->second->ExternalAddRef() == 1) return nullptr;
    return it->second;
}

void CXToolBar::OnFinalRelease()
{
    Unregister(this, m_name);
    for (CXToolBarButton* button : m_buttons) button->ExternalRelease();
    m_buttons.clear();
    if (m_pBar && m_name != u"Main") {
        // Without a main window the bar's window went with it: only the
        // object is left to free.
        if (GetMainFrameWindow())
            SendToMainFrame(UM_DESTROY_SCRIPT_TOOLBAR, 0, reinterpret_cast<LPARAM>(m_pBar));
        else
            delete m_pBar;
    }
    m_pBar = nullptr;
    CCmdTarget::OnFinalRelease();
}

CString CXToolBar::CommandName(const CString& path, int index) const
{
    CString name;
    name.Format(u"%s:toolbar%i%u", LPCTSTR(path), index,
                static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)));
    return name;
}

void CXToolBar::SetButtonCommand(int index, UINT id)
{
    TBBUTTONINFO info{};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_BYINDEX | TBIF_COMMAND;
    info.idCommand = static_cast<int>(id);
    ::SendMessage(m_pBar->m_hWnd, TB_SETBUTTONINFO, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info));
    if (::IsWindowVisible(m_pBar->m_hWnd)) {
        RECT r;
        if (::SendMessage(m_pBar->m_hWnd, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)))
            ::InvalidateRect(m_pBar->m_hWnd, &r, FALSE);
    }
}

int CXToolBar::GetButtonCommand(int index, const CXToolBarButton& button)
{
    if (!m_pBar || !m_pBar->m_hWnd) return -1;
    const CString name = CommandName(button.m_scriptPath, index);
    UINT id;
    {
        ButtonCommands& commands = Commands();
        std::lock_guard g(commands.lock);
        auto it = commands.ids.find(name);
        if (it != commands.ids.end()) {
            id = it->second;
        } else {
            if (commands.next > 24999) return -1;
            id = commands.next++;
            commands.ids[name] = id;
        }
    }
    SetButtonCommand(index, id);
    return static_cast<int>(id);
}

void CXToolBar::KeepButton(CXToolBarButton* button)
{
    if (!button) return;
    for (CXToolBarButton* kept : m_buttons)
        if (kept == button) return;
    button->ExternalAddRef();
    m_buttons.push_back(button);
}

int CXToolBar::BindButton(int index, const CString& path, const CString& description, const CString& toolTip,
                          bool runAsync)
{
    if (!m_pBar || !::IsWindow(m_pBar->m_hWnd)) return -1;
    const CString name = CommandName(path, index);
    CString completed = path;
    ResolveScriptPath(completed);
    VARIANT none;
    VariantInit(&none);
    CXCommand* command = ScriptItemCommand(u".main", name, completed, description, runAsync, true, none, nullptr);
    if (!command) return -1;
    command->m_strToolTip = toolTip;
    if (!InScriptCommandRange(command->m_nID)) return -1;
    SetButtonCommand(index, command->m_nID);
    return static_cast<int>(command->m_nID);
}

long CXToolBar::SetButton(const VARIANT& which, const VARIANT& script, const VARIANT& description,
                          const VARIANT& toolTip, const VARIANT& runAsync)
{
    const VARIANT* second = &script;
    while (V_VT(second) == (VT_VARIANT | VT_BYREF)) second = second->pvarVal;
    if (V_VT(second) == VT_DISPATCH) {
        // A button object takes the place of the entry at the index.
        const int index = GetIntParam(which, u"1", u"ToolBar::setButton()");
        auto* button = dynamic_cast<CXToolBarButton*>(CCmdTarget::FromIDispatch(second->pdispVal));
        if (!button) return -1;
        SetToolBarButtonRequest request{button, index};
        const LRESULT result = SendToMainFrame(UM_SET_TOOLBAR_BUTTON, reinterpret_cast<WPARAM>(this),
                                               reinterpret_cast<LPARAM>(&request));
        if (result > 0) KeepButton(button);
        return static_cast<long>(result);
    }
    const CString path = GetStringParam(script, u"2", u"ToolBar::setButton()").c_str();
    CString resolved = path;
    if (ResolveScriptPath(resolved) == INVALID_FILE_ATTRIBUTES) return -1;
    const CString prompt = GetStringParam(description, u"3", u"ToolBar::setButton()").c_str();
    const CString tip = GetStringParam(toolTip, u"4", u"ToolBar::setButton()").c_str();
    const bool async = V_VT(&runAsync) != VT_EMPTY && OptionalBoolParam(runAsync, false);
    if (!m_pBar || !::IsWindow(m_pBar->m_hWnd)) return -1;
    const HWND bar = m_pBar->m_hWnd;
    const VARIANT* first = &which;
    while (V_VT(first) == (VT_VARIANT | VT_BYREF)) first = first->pvarVal;
    int index;
    if (V_VT(first) == VT_BSTR && first->bstrVal && *first->bstrVal) {
        const CString name = first->bstrVal;
        index = m_name == u"Main" ? MainButtonIndex(bar, name) : TextButtonIndex(bar, name);
        if (index < 0) return -1;
    } else {
        index = GetIntParam(which, u"1", u"ToolBar::setButton()");
        const int count = static_cast<int>(::SendMessage(bar, TB_BUTTONCOUNT, 0, 0));
        if (index < 0 || index >= count)
            throw DispatchException(1000, u"Button index is out of range in call to setButton()");
    }
    return BindButton(index, path, prompt, tip, async);
}

BSTR CXToolBar::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"ToolBar");
}

BSTR CXToolBar::GetName() { return AllocBstr(std::u16string(m_name.View())); }

long CXToolBar::AppendButton(const VARIANT& value)
{
    const VARIANT* v = &value;
    while (V_VT(v) == (VT_VARIANT | VT_BYREF)) v = v->pvarVal;
    IDispatch* dispatch = V_VT(v) == VT_DISPATCH ? v->pdispVal : nullptr;
    auto* button = dynamic_cast<CXToolBarButton*>(CCmdTarget::FromIDispatch(dispatch));
    if (!button) return -1;
    const LRESULT result =
        SendToMainFrame(UM_APPEND_TOOLBAR_BUTTON, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(button));
    if (result > 0) KeepButton(button);
    return static_cast<long>(result);
}

BOOL CXToolBar::Show()
{
    const BOOL shown = SendToMainFrame(UM_SHOW_TOOLBAR, 0, reinterpret_cast<LPARAM>(m_pBar)) != 0;
    if (!m_scriptPath.IsEmpty()) CallScriptFunctionChecked(m_scriptPath, nullptr, u"OnShow", nullptr, nullptr);
    return shown;
}

BOOL CXToolBar::Hide()
{
    SendToMainFrame(UM_HIDE_TOOLBAR, 0, reinterpret_cast<LPARAM>(m_pBar));
    if (!m_scriptPath.IsEmpty()) CallScriptFunctionChecked(m_scriptPath, nullptr, u"OnHide", nullptr, nullptr);
    return FALSE;
}

// --- Button states scripts decide -------------------------------------------------------

void CXToolBar::MarkScriptControlled(UINT id)
{
    ScriptControlled& controlled = ControlledIds();
    std::lock_guard guard(controlled.lock);
    controlled.ids.insert(id);
}

bool CXToolBar::IsScriptControlled(UINT id)
{
    ScriptControlled& controlled = ControlledIds();
    std::lock_guard guard(controlled.lock);
    return controlled.ids.count(id) != 0;
}

void CXToolBar::ForgetScriptControlled()
{
    ScriptControlled& controlled = ControlledIds();
    std::lock_guard guard(controlled.lock);
    controlled.ids.clear();
}

void CXToolBar::EnableButton(long id, BOOL enable)
{
    MarkScriptControlled(static_cast<UINT>(id));
    if (!m_pBar || !::IsWindow(m_pBar->m_hWnd)) return;
    ::SendMessage(m_pBar->m_hWnd, TB_ENABLEBUTTON, static_cast<WPARAM>(id), MAKELPARAM(enable ? TRUE : FALSE, 0));
}

void CXToolBar::PressButton(long id, BOOL pressed)
{
    MarkScriptControlled(static_cast<UINT>(id));
    if (!m_pBar || !::IsWindow(m_pBar->m_hWnd)) return;
    const LRESULT state = ::SendMessage(m_pBar->m_hWnd, TB_GETSTATE, static_cast<WPARAM>(id), 0);
    if (state == -1) return;
    const BYTE kept = static_cast<BYTE>(state & ~TBSTATE_CHECKED);
    ::SendMessage(m_pBar->m_hWnd, TB_SETSTATE, static_cast<WPARAM>(id),
                  MAKELPARAM(pressed ? (kept | TBSTATE_CHECKED) : kept, 0));
}
