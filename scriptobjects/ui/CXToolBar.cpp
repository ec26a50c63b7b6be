/*
 * Script-side control of a toolbar window: scripts show, hide and resize it, fill it with entries
 * and bind those entries to script commands. The object draws nothing itself; it sends toolbar
 * control messages to the bar's window, and hands placing button objects, showing, hiding and
 * destroying to the main window by message. SetButton and AppendButton both end in
 * GetButtonCommand for script paths, which finds or registers a command and writes its id into the
 * entry. Three process-wide tables, each behind its own mutex, hold the live toolbars by name, the
 * positions of the main bar's named buttons and the ids whose state scripts decided.
 */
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
#include <atomic>
#include <string>
#include <map>
#include <mutex>
#include <set>

// The names in this map are what scripts call, so renaming one breaks scripts. Each argument list
// must match its member's signature, because the dispatcher pushes arguments by these types.
// Properties paired with SetNotSupported are read-only. A trailing variant argument that the
// script leaves out arrives as VT_ERROR, which the members have to expect.
IMPLEMENT_DYNAMIC(CXToolBar, CCmdTarget)

BEGIN_DISPATCH_MAP(CXToolBar, CCmdTarget)
    DISP_PROPERTY_EX(CXToolBar, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXToolBar, "visible", GetVisible, SetNotSupported, VT_BOOL)
    DISP_PROPERTY_EX(CXToolBar, "name", GetName, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXToolBar, "count", GetCount, SetNotSupported, VT_I4)
    DISP_PROPERTY_EX(CXToolBar, "buttonWidth", GetButtonWidth, SetButtonWidth, VT_I4)
    DISP_PROPERTY_EX(CXToolBar, "buttonHeight", GetButtonHeight, SetButtonHeight, VT_I4)
    DISP_FUNCTION(CXToolBar, "show", Show, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXToolBar, "hide", Hide, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXToolBar, "saveState", SaveState, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXToolBar, "restoreState", RestoreState, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXToolBar, "getButtonText", GetButtonText, VT_VARIANT, VTS_I4)
    DISP_FUNCTION(CXToolBar, "setButton", SetButton, VT_I4, VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXToolBar, "enableButton", EnableButton, VT_EMPTY, VTS_I4 VTS_BOOL)
    DISP_FUNCTION(CXToolBar, "appendButton", AppendButton, VT_I4,
                  VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXToolBar, "pressButton", PressButton, VT_EMPTY, VTS_I4 VTS_BOOL)
    DISP_FUNCTION(CXToolBar, "isButtonPressed", IsButtonPressed, VT_I4, VTS_I4)
END_DISPATCH_MAP()

namespace {

// The live script toolbars by registered name.
struct Registry {
    // Guards byName. The map holds plain pointers without a reference, so an entry is valid only
    // because a toolbar takes itself off the map, under this lock, before it is freed.
    std::mutex lock;
    std::map<CString, CXToolBar*> byName;
};

Registry& Toolbars()
{
    // A local static is built on first use and exactly once, even when several threads get here
    // together.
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

// Registering, finding and unregistering all build the key here; a different prefix in one of them
// would leave stale entries behind.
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
    // Keyed by the button's built-in command id, with the position found on the first successful
    // lookup as the value.
    std::map<UINT, int> byId;
};

NamedPositions& Positions()
{
    static NamedPositions positions;
    return positions;
}

// Compares the name without regard to case and gives the button's position, or -1 for a name
// outside the table or a button not on the bar.
int MainButtonIndex(HWND bar, const CString& name)
{
    for (const NamedButton& named : kNamedButtons) {
        if (name.CompareNoCase(named.name) != 0) continue;
        NamedPositions& positions = Positions();
        std::lock_guard guard(positions.lock);
        const auto it = positions.byId.find(named.builtInId);
        if (it != positions.byId.end()) return it->second;
        const int index = static_cast<int>(::SendMessage(bar, TB_COMMANDTOINDEX, named.builtInId, 0));
        // A failed lookup is not kept, so a later call asks the bar again. Once kept, the position
        // answers even when the built-in id is no longer on the bar, which is the case after
        // SetButtonCommand replaced it.
        if (index >= 0) positions.byId[named.builtInId] = index;
        return index;
    }
    return -1;
}

// The text of the button at the index; empty without one.
std::u16string ButtonText(HWND bar, int index)
{
    // The text message takes a command id and not a position, so the entry is read first to learn
    // its id.
    TBBUTTON button{};
    if (!::SendMessage(bar, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button))) return {};
    char16_t text[256] = {};
    const LRESULT n =
        ::SendMessage(bar, TB_GETBUTTONTEXT, static_cast<WPARAM>(button.idCommand), reinterpret_cast<LPARAM>(text));
    return n > 0 && n < 256 ? std::u16string(text) : std::u16string();
}

// The first button of another toolbar whose text is the name.
int TextButtonIndex(HWND bar, const CString& name)
{
    const int count = static_cast<int>(::SendMessage(bar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // Entries without text, such as separators, are passed over, so they can't match a name.
        const std::u16string text = ButtonText(bar, i);
        if (!text.empty() && name.CompareNoCase(text.c_str()) == 0) return i;
    }
    return -1;
}

void Unregister(CXToolBar* toolbar, const CString& name)
{
    Registry& registry = Toolbars();
    std::lock_guard guard(registry.lock);
    const auto it = registry.byName.find(RegisteredName(name));
    // The entry is erased only if it still points at this toolbar. When a second toolbar named
    // "Tools" is made, its constructor overwrites the first one's entry; the first one's release
    // must then leave the second one findable.
    if (it != registry.byName.end() && it->second == toolbar) registry.byName.erase(it);
}

} // namespace

CXToolBar::CXToolBar(LPCTSTR name, COXCoolToolBar* bar, LPCTSTR scriptPath)
    : m_name(name ? name : u""), m_pBar(bar), m_scriptPath(scriptPath ? scriptPath : u"")
{
    // Atomic, so that toolbars constructed on different threads still get different serials. The
    // serial becomes part of the command names in CommandName.
    static std::atomic<unsigned> serials{1};
    m_serial = serials++;
    EnableAutomation();
    Registry& registry = Toolbars();
    std::lock_guard guard(registry.lock);
    // Registering comes last because from here on FindRegistered can hand the object to another
    // thread. A toolbar already registered under the name is replaced in the map but lives on.
    registry.byName[RegisteredName(m_name)] = this;
}

// After a normal last release both steps find nothing to do, since OnFinalRelease has already
// unregistered the toolbar and emptied the list. They matter when the object is destroyed without
// passing through there.
CXToolBar::~CXToolBar()
{
    Unregister(this, m_name);
    for (CXToolBarButton* button : m_buttons) button->ExternalRelease();
}

CXToolBar* CXToolBar::FindRegistered(const CString& barName)
{
    Registry& registry = Toolbars();
    // The lock is held until the reference is taken. A toolbar on its last release has to get
    // through Unregister first, so it can't be freed between the lookup and the ExternalAddRef.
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
    // Comes before anything is torn down, so that no new caller can find the toolbar while its
    // buttons and bar go away.
    Unregister(this, m_name);
    for (CXToolBarButton* button : m_buttons) button->ExternalRelease();
    // The destructor runs over the same list; without the clear each button would be released
    // twice.
    m_buttons.clear();
    if (m_pBar && m_name != u"Main") {
        // Without a main window the bar's window went with it: only the
        // object is left to free.
        if (GetMainFrameWindow())
            SendToMainFrame(UM_DESTROY_SCRIPT_TOOLBAR, 0, reinterpret_cast<LPARAM>(m_pBar));
        else
            delete m_pBar;
    }
    // From here HasBar is false. The base class call has to stay last, as it deletes this object.
    m_pBar = nullptr;
    CCmdTarget::OnFinalRelease();
}

CString CXToolBar::CommandName(const CString& path, int index) const
{
    CString name;
    name.Format(u"%s:toolbar%i%u", LPCTSTR(path), index, m_serial);
    return name;
}

// The entry is addressed by position because its command id is the very thing being changed, and a
// freshly appended entry still has id 0. The redraw is limited to the entry's own rectangle and
// skipped while the bar is hidden.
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

// Both checks are needed: the window can be destroyed while the object still holds its bar
// pointer.
bool CXToolBar::HasBar() const { return m_pBar && ::IsWindow(m_pBar->m_hWnd); }

int CXToolBar::GetButtonCommand(int index, const CString& path, const CString& description, const CString& toolTip,
                                bool runAsync, const VARIANT& parameter)
{
    if (!HasBar()) return -1;
    // The name is built from the path as the caller passed it, not from the completed one. Binding
    // the same position again with the same spelling therefore finds the existing command, while
    // another spelling registers a new one.
    const CString name = CommandName(path, index);
    CString completed = path;
    ResolveScriptPath(completed);
    bool taken = false;
    CXCommand* command = FindScriptItemCommand(u".main", name, taken);
    if (taken) return -1;
    if (!command) {
        command = RegisterScriptItemCommand(u".main", name, completed, description, runAsync);
        if (!command) return -1;
        // VT_EMPTY comes from SetButton, which has no parameter to pass, and VT_ERROR from a
        // script that left the argument out. In both cases the command gets no data.
        if (V_VT(&parameter) != VT_EMPTY && V_VT(&parameter) != VT_ERROR) command->SetData(parameter);
    }
    command->m_strToolTip = toolTip;
    // Checked before the bar is touched, so an id outside the script range never reaches the
    // entry.
    if (!InScriptCommandRange(command->m_nID)) return -1;
    SetButtonCommand(index, command->m_nID);
    return static_cast<int>(command->m_nID);
}

// A button placed twice is still held once, which matches the single release per list entry in
// OnFinalRelease.
void CXToolBar::KeepButton(CXToolBarButton* button)
{
    if (!button) return;
    for (CXToolBarButton* kept : m_buttons)
        if (kept == button) return;
    button->ExternalAddRef();
    m_buttons.push_back(button);
}

long CXToolBar::SetButton(const VARIANT& which, const VARIANT& script, const VARIANT& description,
                          const VARIANT& toolTip, const VARIANT& runAsync)
{
    // Script engines may pass a variable as a reference to another variant, possibly several deep;
    // the type can be judged only on the innermost one.
    const VARIANT* second = &script;
    while (V_VT(second) == (VT_VARIANT | VT_BYREF)) second = second->pvarVal;
    // The type of the second argument decides the mode: an object means placing a button, anything
    // else is read as a script path. In object mode the remaining arguments are ignored and the
    // index is passed on without a range check here.
    if (V_VT(second) == VT_DISPATCH) {
        // A button object takes the place of the entry at the index.
        const int index = GetIntParam(which, u"1", u"ToolBar::setButton()");
        auto* button = dynamic_cast<CXToolBarButton*>(CCmdTarget::FromIDispatch(second->pdispVal));
        if (!button) return -1;
        // The request lives on this stack frame, so the receiver may use it only until the send
        // returns.
        SetToolBarButtonRequest request{button, index};
        const LRESULT result = SendToMainFrame(UM_SET_TOOLBAR_BUTTON, reinterpret_cast<WPARAM>(this),
                                               reinterpret_cast<LPARAM>(&request));
        // The reference is taken only after the main window reports a positive result, so a button
        // that was not placed is not kept alive by this toolbar.
        if (result > 0) KeepButton(button);
        return static_cast<long>(result);
    }
    const CString path = GetStringParam(script, u"2", u"ToolBar::setButton()").c_str();
    CString resolved = path;
    // Resolves a copy just to see that the script exists. The unresolved path goes on to
    // GetButtonCommand, which names the command after it and completes it itself.
    if (ResolveScriptPath(resolved) == INVALID_FILE_ATTRIBUTES) return -1;
    const CString prompt = GetStringParam(description, u"3", u"ToolBar::setButton()").c_str();
    const CString tip = GetStringParam(toolTip, u"4", u"ToolBar::setButton()").c_str();
    const bool async = V_VT(&runAsync) != VT_EMPTY && OptionalBoolParam(runAsync, false);
    if (!HasBar()) return -1;
    const HWND bar = m_pBar->m_hWnd;
    const VARIANT* first = &which;
    while (V_VT(first) == (VT_VARIANT | VT_BYREF)) first = first->pvarVal;
    int index;
    // A non-empty string is always taken as a name, even "3"; an empty string falls through to the
    // index branch. The main bar matches its fixed list of names, other bars the texts of their
    // buttons.
    if (V_VT(first) == VT_BSTR && first->bstrVal && *first->bstrVal) {
        const CString name = first->bstrVal;
        index = m_name == u"Main" ? MainButtonIndex(bar, name) : TextButtonIndex(bar, name);
        if (index < 0) return -1;
    } else {
        index = GetIntParam(which, u"1", u"ToolBar::setButton()");
        const int count = static_cast<int>(::SendMessage(bar, TB_BUTTONCOUNT, 0, 0));
        // Positions count from 0: with five entries 0 to 4 pass, and 5 raises the script error. An
        // unknown name, in contrast, just returns -1.
        if (index < 0 || index >= count)
            throw DispatchException(1000, u"Button index is out of range in call to setButton()");
    }
    // An empty variant tells GetButtonCommand that there is no parameter to store.
    VARIANT none;
    VariantInit(&none);
    return GetButtonCommand(index, path, prompt, tip, async, none);
}

BSTR CXToolBar::GetType()
{
    // Reading the type also records this object as the last one asked for its type, so the getter
    // has a side effect.
    g_pLastTypedObject = this;
    return AllocBstr(u"ToolBar");
}

BSTR CXToolBar::GetName() { return AllocBstr(std::u16string(m_name.View())); }

// With an object as first argument the main window places the button and the other arguments are
// ignored; otherwise the first argument is the text of a new entry. Without a bar window the
// result is 0, while a wrong object, an unresolved script or a failed add gives -1.
long CXToolBar::AppendButton(const VARIANT& value, const VARIANT& script, const VARIANT& description,
                             const VARIANT& toolTip, const VARIANT& runAsync, const VARIANT& parameter)
{
    const VARIANT* v = &value;
    while (V_VT(v) == (VT_VARIANT | VT_BYREF)) v = v->pvarVal;
    if (V_VT(v) == VT_DISPATCH) {
        if (!HasBar()) return 0;
        auto* button = dynamic_cast<CXToolBarButton*>(CCmdTarget::FromIDispatch(v->pdispVal));
        if (!button) return -1;
        const LRESULT result =
            SendToMainFrame(UM_APPEND_TOOLBAR_BUTTON, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(button));
        if (result > 0) KeepButton(button);
        return static_cast<long>(result);
    }
    // A text button running a script command.
    const CString text = GetStringParam(value, u"1", u"ToolBar.appendButton()").c_str();
    const CString path = GetStringParam(script, u"2", u"ToolBar.appendButton()").c_str();
    const CString prompt = GetStringParam(description, u"3", u"ToolBar::setButton()").c_str();
    const CString tip = GetStringParam(toolTip, u"4", u"ToolBar::setButton()").c_str();
    if (!HasBar()) return 0;
    CString resolved = path;
    // Tested before the bar is changed, so a missing script leaves no dead entry behind.
    if (ResolveScriptPath(resolved) == INVALID_FILE_ATTRIBUTES) return -1;
    // The zero bitmap size keeps the bar from reserving room for pictures beside the texts.
    const HWND bar = m_pBar->m_hWnd;
    ::SendMessage(bar, TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
    ::SendMessage(bar, TB_AUTOSIZE, 0, 0);
    // The string list takes texts ending in an extra zero.
    std::u16string strings(text.View());
    strings.push_back(u'\0');
    strings.push_back(u'\0');
    const LRESULT string = ::SendMessage(bar, TB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strings.c_str()));
    TBBUTTON entry{};
    entry.iBitmap = 0;
    // A placeholder; GetButtonCommand writes the real id once the entry's position is known.
    entry.idCommand = 0;
    entry.fsState = TBSTATE_ENABLED;
    entry.fsStyle = BTNS_BUTTON;
    // The string's position in the control's own list, as returned by TB_ADDSTRING, not a pointer
    // to the text.
    entry.iString = string;
    if (!::SendMessage(bar, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&entry))) return -1;
    // A new entry goes to the end: if the bar had three entries, the count is now 4 and the new
    // position 3.
    const int index = static_cast<int>(::SendMessage(bar, TB_BUTTONCOUNT, 0, 0)) - 1;
    const bool async = V_VT(&runAsync) != VT_EMPTY && OptionalBoolParam(runAsync, false);
    return GetButtonCommand(index, path, prompt, tip, async, parameter);
}

BOOL CXToolBar::GetVisible() { return HasBar() && ::IsWindowVisible(m_pBar->m_hWnd); }

long CXToolBar::GetCount()
{
    return HasBar() ? static_cast<long>(::SendMessage(m_pBar->m_hWnd, TB_BUTTONCOUNT, 0, 0)) : 0;
}

namespace {

RECT FirstButtonRect(HWND bar)
{
    // Starts as zeros, so a bar without entries measures 0 by 0 when the message fails.
    RECT r{};
    ::SendMessage(bar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    return r;
}

} // namespace

// The first entry's size stands for the whole bar; a wide later entry does not show in the result.
long CXToolBar::GetButtonWidth()
{
    if (!HasBar()) return 0;
    const RECT r = FirstButtonRect(m_pBar->m_hWnd);
    return r.right - r.left;
}

long CXToolBar::GetButtonHeight()
{
    if (!HasBar()) return 0;
    const RECT r = FirstButtonRect(m_pBar->m_hWnd);
    return r.bottom - r.top;
}

void CXToolBar::SetButtonWidth(long width) { ResizeButtons(width, -1); }

void CXToolBar::SetButtonHeight(long height) { ResizeButtons(-1, height); }

// A negative side means "keep the present one". With a first button of 24 by 22,
// SetButtonWidth(40) arrives as (40, -1) and sets 40 by 22. A negative size from a script likewise
// changes nothing on that side.
void CXToolBar::ResizeButtons(long width, long height)
{
    if (!HasBar()) return;
    const HWND bar = m_pBar->m_hWnd;
    const RECT r = FirstButtonRect(bar);
    if (width < 0) width = r.right - r.left;
    if (height < 0) height = r.bottom - r.top;
    ::SendMessage(bar, TB_SETBUTTONSIZE, 0, MAKELPARAM(width, height));
    ::SendMessage(bar, TB_AUTOSIZE, 0, 0);
    // The frame around the bar takes the bar's new size.
    if (HWND frame = ::GetParent(bar)) ::RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    ::InvalidateRect(bar, nullptr, TRUE);
}

BOOL CXToolBar::SaveState() { return TRUE; }

BOOL CXToolBar::RestoreState() { return TRUE; }

VARIANT CXToolBar::GetButtonText(long index)
{
    VARIANT result;
    VariantInit(&result);
    V_VT(&result) = VT_BSTR;
    std::u16string text;
    // An index out of range or a missing bar gives an empty string, not an error or an empty
    // variant.
    if (HasBar() && index >= 0 && index < GetCount()) text = ButtonText(m_pBar->m_hWnd, static_cast<int>(index));
    result.bstrVal = AllocBstr(text);
    return result;
}

BOOL CXToolBar::Show()
{
    SendToMainFrame(UM_SHOW_TOOLBAR, 0, reinterpret_cast<LPARAM>(m_pBar));
    AfterShowOrHide(u"OnShow", u"toolbar.show");
    // What the bar is after the call, as the caller sees it.
    return GetVisible();
}

BOOL CXToolBar::Hide()
{
    SendToMainFrame(UM_HIDE_TOOLBAR, 0, reinterpret_cast<LPARAM>(m_pBar));
    AfterShowOrHide(u"OnHide", u"toolbar.hide");
    return GetVisible();
}

// The order shows to scripts: the toolbar's own handler runs first, then pending window messages
// are handled, and only then are other listeners notified. Show and Hide read the visibility after
// this, so a handler that hides the bar again makes Show return false.
void CXToolBar::AfterShowOrHide(LPCTSTR function, LPCTSTR notification)
{
    if (!m_scriptPath.IsEmpty()) CallScriptFunctionChecked(m_scriptPath, nullptr, function, nullptr, nullptr);
    PumpMessagesOnUiThread();
    PostNotification(this, notification);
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
    // Recorded before the window check, so the id counts as script-controlled even when there is
    // no bar to change.
    MarkScriptControlled(static_cast<UINT>(id));
    if (!m_pBar || !::IsWindow(m_pBar->m_hWnd)) return;
    ::SendMessage(m_pBar->m_hWnd, TB_ENABLEBUTTON, static_cast<WPARAM>(id), MAKELPARAM(enable ? TRUE : FALSE, 0));
}

void CXToolBar::PressButton(long id, BOOL pressed)
{
    MarkScriptControlled(static_cast<UINT>(id));
    if (!m_pBar || !::IsWindow(m_pBar->m_hWnd)) return;
    const LRESULT state = ::SendMessage(m_pBar->m_hWnd, TB_GETSTATE, static_cast<WPARAM>(id), 0);
    // An id that is not on the bar gives -1, which has all bits set and must not be written back
    // as a state.
    if (state == -1) return;
    // Only the checked bit changes. An enabled, pressed button has state 5 (4 enabled, 1 checked);
    // clearing the bit leaves 4, so releasing it does not disable it.
    const BYTE kept = static_cast<BYTE>(state & ~TBSTATE_CHECKED);
    ::SendMessage(m_pBar->m_hWnd, TB_SETSTATE, static_cast<WPARAM>(id),
                  MAKELPARAM(pressed ? (kept | TBSTATE_CHECKED) : kept, 0));
}

long CXToolBar::IsButtonPressed(long id)
{
    if (!HasBar()) return 0;
    const LRESULT state = ::SendMessage(m_pBar->m_hWnd, TB_GETSTATE, static_cast<WPARAM>(id), 0);
    // Without the test for -1 an unknown id would read as pressed, since the checked bit is set in
    // it.
    return state != -1 && (state & TBSTATE_CHECKED) ? 1 : 0;
}
