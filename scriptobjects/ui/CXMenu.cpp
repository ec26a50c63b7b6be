/*
 * Lets a script read and change a Windows menu through its handle. The object does not own the
 * handle, which can become invalid while the object lives, so members that use it test IsMenu
 * first. An item that runs a script first gets a command from ScriptItemCommand, whose id then
 * becomes the menu item's id. The file type is handed from menu to popup, so both name the same
 * command table. The editing members do not call DrawMainMenuBar; a script asks for the redraw
 * with drawMenuBar.
 */
#include "scriptobjects/ui/CXMenu.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/NamedFolders.h"
#include "platform/base/file.h"
#include "app/shared/ScriptParams.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/com/DispatchTable.h"
#include "scriptobjects/data/CXCommand.h"
#include "scriptobjects/ui/ScriptItemCommand.h"
#include "framework/docking/COXMDIFrameWndSizeDock.h"
#include "framework/menus/COXMenuBarHost.h"
#include "framework/menus/MenuPopupFinder.h"
#include "platform/base/thread.h"
#include "platform/win/menus/menus.h"

#include <vector>

IMPLEMENT_DYNAMIC(CXMenu, CCmdTarget)

BEGIN_DISPATCH_MAP(CXMenu, CCmdTarget)
    DISP_PROPERTY_EX(CXMenu, "count", GetCount, SetNotSupported, VT_I4)
    DISP_PROPERTY_EX(CXMenu, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXMenu, "valid", GetValid, SetNotSupported, VT_BOOL)
    DISP_PROPERTY_EX(CXMenu, "fileType", GetFileType, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXMenu, "appendSeparator", AppendSeparator, VT_I4, VTS_NONE)
    DISP_FUNCTION(CXMenu, "appendMenu", AppendMenuMember, VT_I4, VTS_VARIANT)
    DISP_FUNCTION(CXMenu, "insertMenu", InsertMenuMember, VT_I4, VTS_VARIANT VTS_I4)
    DISP_FUNCTION(CXMenu, "insertSeparator", InsertSeparator, VT_I4, VTS_I4)
    // Commands
    DISP_FUNCTION(CXMenu, "removeAll", RemoveAll, VT_EMPTY, VTS_NONE)
    // Commands end
    DISP_FUNCTION(CXMenu, "drawMenuBar", DrawMenuBarMember, VT_EMPTY, VTS_NONE)
    // Commands
    DISP_FUNCTION(CXMenu, "setItemLabel", SetItemLabel, VT_BOOL, VTS_BSTR VTS_I4)
    // Commands end
    DISP_FUNCTION(CXMenu, "getItemLabel", GetItemLabel, VT_BSTR, VTS_I4)
    DISP_FUNCTION(CXMenu, "remove", Remove, VT_BOOL, VTS_VARIANT)
    DISP_FUNCTION(CXMenu, "getMenu", GetMenu, VT_VARIANT, VTS_BSTR)
    DISP_FUNCTION(CXMenu, "enable", Enable, VT_I4, VTS_I4 VTS_BOOL)
    DISP_FUNCTION(CXMenu, "getItemIndex", GetItemIndex, VT_I4, VTS_BSTR)
    // Commands
    DISP_FUNCTION(CXMenu, "appendItem", AppendItem, VT_I4,
                  VTS_BSTR VTS_BSTR VTS_BSTR VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXMenu, "insertItem", InsertItem, VT_I4,
                  VTS_BSTR VTS_BSTR VTS_BSTR VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT)
    // Commands end
END_DISPATCH_MAP()

CXMenu::CXMenu() { EnableAutomation(); }

CXMenu::CXMenu(LPCTSTR label, LPCTSTR fileType, HMENU menu)
    : m_hMenu(menu), m_strLabel(label ? label : u""), m_strFileType(fileType ? fileType : u"")
{
    EnableAutomation();
}

// For example, "&Open\tCtrl+O" becomes "Open". The tab part goes first, so an ampersand inside the
// key text is not the one removed; in "Save && Exit" one of the two ampersands stays.
CString StripMenuItemText(const CString& text)
{
    if (text.GetLength() >= 260) return text;
    CString result = text;
    const int tab = result.Find(u'\t');
    if (tab >= 0) result = result.Left(tab);
    const int amp = result.Find(u'&');
    if (amp >= 0) result.Delete(amp, 1);
    return result;
}

CString MenuItemText(HMENU menu, int position)
{
    // The first call, without a buffer, only measures; the text is then read into a buffer one
    // character longer, for the closing null. A separator, or a position without an item, has no
    // length and gives an empty string.
    const int length = ::GetMenuString(menu, UINT(position), nullptr, 0, MF_BYPOSITION);
    if (length <= 0) return CString();
    std::vector<char16_t> buffer(size_t(length) + 1);
    ::GetMenuString(menu, UINT(position), buffer.data(), length + 1, MF_BYPOSITION);
    return CString(buffer.data());
}

// Minus one means the handle is no menu, which a script can tell from the 0 of an empty menu.
long CXMenu::GetCount() { return ::IsMenu(m_hMenu) ? ::GetMenuItemCount(m_hMenu) : -1; }

BSTR CXMenu::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Menu");
}

BOOL CXMenu::GetValid() { return ::IsMenu(m_hMenu); }

BSTR CXMenu::GetFileType() { return AllocBstr(m_strFileType.View()); }

long CXMenu::AppendSeparator()
{
    if (!::IsMenu(m_hMenu)) return -1;
    ::AppendMenu(m_hMenu, MF_SEPARATOR, 0, nullptr);
    return ::GetMenuItemCount(m_hMenu);
}

namespace {

// Whether `menu` is `target` or holds it in a popup at any depth.
bool MenuReaches(HMENU menu, HMENU target, int depth = 0)
{
    // Being the target itself counts, so a menu cannot be added to itself either. Past 64 levels
    // the answer is true, which makes the callers refuse the popup and ends the recursion in a
    // menu that already loops.
    if (menu == target) return true;
    if (depth > 64) return true; // deeper than any real menu: treated as a loop
    for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i)
        if (HMENU sub = ::GetSubMenu(menu, i); sub && MenuReaches(sub, target, depth + 1)) return true;
    return false;
}

// Position clamping of the inserting members: at or past the end goes
// before the last item.
int ClampPosition(long position, int count)
{
    // With four items, position 9 becomes 3. In an empty menu count - 1 is -1, which the next line
    // lifts to 0, as it does any negative position.
    if (position >= count) position = count - 1;
    return position < 0 ? 0 : int(position);
}

} // namespace

long CXMenu::AppendMenuMember(const VARIANT& menu)
{
    auto* sub = static_cast<CXMenu*>(GetObjectParam(menu, u"1", u"Menu.appendMenu()", RUNTIME_CLASS(CXMenu)));
    if (!sub) return -1;
    sub->m_strFileType = m_strFileType;
    // A menu under itself would loop every walk over its items.
    if (!::IsMenu(m_hMenu) || !::IsMenu(sub->m_hMenu) || MenuReaches(sub->m_hMenu, m_hMenu)) return -1;
    // For MF_POPUP items Windows takes the submenu's handle in the id argument. From then on the
    // popup belongs to this menu and is destroyed with it, while the script's Menu object keeps
    // only the handle.
    if (!::AppendMenu(m_hMenu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub->m_hMenu),
                      sub->m_strLabel.GetString()))
        return -1;
    return ::GetMenuItemCount(sub->m_hMenu);
}

long CXMenu::InsertMenuMember(const VARIANT& menu, long position)
{
    if (!::IsMenu(m_hMenu)) return -1;
    auto* sub = static_cast<CXMenu*>(GetObjectParam(menu, u"1", u"Menu.appendMenu()", RUNTIME_CLASS(CXMenu)));
    if (!sub) return -1;
    const int at = ClampPosition(position, ::GetMenuItemCount(m_hMenu));
    sub->m_strFileType = m_strFileType;
    if (!::IsMenu(sub->m_hMenu) || MenuReaches(sub->m_hMenu, m_hMenu)) return -1;
    if (!::InsertMenu(m_hMenu, UINT(at), MF_BYPOSITION | MF_POPUP | MF_STRING,
                      reinterpret_cast<UINT_PTR>(sub->m_hMenu), sub->m_strLabel.GetString()))
        return -1;
    return at;
}

long CXMenu::InsertSeparator(long position)
{
    if (!::IsMenu(m_hMenu)) return -1;
    const int at = ClampPosition(position, ::GetMenuItemCount(m_hMenu));
    ::InsertMenu(m_hMenu, UINT(at), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    return ::GetMenuItemCount(m_hMenu);
}

void CXMenu::DrawMenuBarMember() { DrawMainMenuBar(); }

// The program's menu bar is a bar of buttons its frame rebuilds from the
// menu, on the frame's own thread: a script on a worker thread waits for
// that, so that the bar shows a change the script made before the call.
void CXMenu::DrawMainMenuBar()
{
    RunOnMainThread([] {
        HWND main = GetMainFrameWindow();
        if (!main) return;
        // Only a frame that hosts the button bar can rebuild it; for another frame the system's
        // own redraw is requested.
        if (auto* host = dynamic_cast<COXMenuBarHost<COXMDIFrameWndSizeDock>*>(g_pMainFrame)) host->DrawMenuBar();
        else ::DrawMenuBar(main);
    });
}

BSTR CXMenu::GetItemLabel(long position)
{
    if (!::IsMenu(m_hMenu) || position < 0) return AllocBstr(u"");
    return AllocBstr(MenuItemText(m_hMenu, int(position)).View());
}

long CXMenu::GetItemIndex(LPCTSTR text)
{
    if (!::IsMenu(m_hMenu)) return 0;
    const CString wanted = text ? text : u"";
    const int count = ::GetMenuItemCount(m_hMenu);
    for (int i = 0; i < count; ++i) {
        const CString item = MenuItemText(m_hMenu, i);
        // An item matches by its whole text or by its text without key part and first ampersand,
        // so "&Open\tCtrl+O" is found as "open". The first match ends the search: of two equal
        // labels the upper one is reported.
        if (item.CompareNoCase(wanted) == 0 || StripMenuItemText(item).CompareNoCase(wanted) == 0) return i;
    }
    return 0;
}

BOOL CXMenu::Remove(const VARIANT& item)
{
    if (!::IsMenu(m_hMenu)) return FALSE;
    const int count = ::GetMenuItemCount(m_hMenu);
    int at = -1;
    VARIANT number;
    VariantInit(&number);
    // A text that converts to a number is taken as a position, so a label such as "2" is not
    // looked up. With five items, 7 means index 4; a negative number, or any number in an empty
    // menu, ends with FALSE.
    const bool byPosition = SUCCEEDED(VariantChangeType(&number, &item, 0, VT_I4));
    if (byPosition) {
        at = number.lVal >= count ? count - 1 : int(number.lVal);
        if (at < 0) return FALSE;
    } else {
        const CString wanted(GetStringParam(item, u"1", u"Menu.remove()").c_str());
        for (int i = 0; i < count && at < 0; ++i)
            if (MenuItemText(m_hMenu, i).Left(260).CompareNoCase(wanted) == 0) at = i;
        if (at < 0) return FALSE;
    }
    // The temporary Menu object only lends its RemoveAll to the popup and does not own the handle.
    // DeleteMenu then destroys the emptied popup along with its item.
    if (HMENU sub = ::GetSubMenu(m_hMenu, at); ::IsMenu(sub)) CXMenu(u"", m_strFileType.GetString(), sub).RemoveAll();
    return ::DeleteMenu(m_hMenu, UINT(at), MF_BYPOSITION);
}

VARIANT CXMenu::GetMenu(LPCTSTR name)
{
    VARIANT result;
    VariantInit(&result);
    if (!::IsMenu(m_hMenu)) return result;
    const CString wanted = name ? name : u"";
    HMENU popup = FindOrCreateMenuPopup(m_hMenu, wanted.GetString());
    if (!popup) popup = FindOrCreateMenuPopup(m_hMenu, StripMenuItemText(wanted).GetString());
    if (!::IsMenu(popup)) return result;
    V_VT(&result) = VT_DISPATCH;
    // The new object's single reference passes to the caller with the result, so nothing is
    // released here. The label is the name asked for, not the text of the item found.
    V_DISPATCH(&result) = (new CXMenu(wanted.GetString(), m_strFileType.GetString(), popup))->GetIDispatch(FALSE);
    return result;
}

long CXMenu::Enable(long commandId, BOOL enable)
{
    if (!::IsMenu(m_hMenu)) return -1;
    // EnableMenuItem returns the state before the call, so the answer describes the past: enabling
    // a greyed item gives 0 although it is enabled now. For an unknown id Windows returns -1,
    // which falls through to the last return.
    const int before = int(::EnableMenuItem(m_hMenu, UINT(commandId), MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED)));
    if (before == MF_ENABLED) return 1;
    if (before == MF_GRAYED || before == MF_DISABLED || before == (MF_GRAYED | MF_DISABLED)) return 0;
    return before;
}

// Commands

namespace {

bool IsMissing(const VARIANT& value) { return V_VT(&value) == VT_EMPTY || V_VT(&value) == VT_ERROR; }

bool FlagOf(const VARIANT& value, bool otherwise)
{
    if (IsMissing(value)) return otherwise;
    VARIANT flag;
    VariantInit(&flag);
    const bool result = SUCCEEDED(VariantChangeType(&flag, &value, 0, VT_BOOL)) ? flag.boolVal != VARIANT_FALSE
                                                                                  : otherwise;
    VariantClear(&flag);
    return result;
}


} // namespace

void CXMenu::RemoveAll()
{
    if (!::IsMenu(m_hMenu)) return;
    // Deleting position 0 moves the next item up, so the loop works on the first item until none
    // is left. The break ends it when a deletion fails, where the count would otherwise stay the
    // same for ever.
    while (::GetMenuItemCount(m_hMenu) > 0) {
        if (HMENU sub = ::GetSubMenu(m_hMenu, 0); ::IsMenu(sub)) CXMenu(u"", m_strFileType.GetString(), sub).RemoveAll();
        if (!::DeleteMenu(m_hMenu, 0, MF_BYPOSITION)) break;
    }
}

BOOL CXMenu::SetItemLabel(LPCTSTR text, long position)
{
    if (!::IsMenu(m_hMenu) || position < 0) return FALSE;
    const CString label = text ? text : u"";
    const UINT id = ::GetMenuItemID(m_hMenu, int(position));
    MENUITEMINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<LPTSTR>(label.GetString());
    ::SetMenuItemInfo(m_hMenu, UINT(position), TRUE, &info);
    // GetMenuItemID gives -1 for a popup and 0 for a separator; neither has a command, so no key
    // is set for them.
    if (id != UINT(-1) && id > 0) {
        // The pointer crosses the message as a CTemplateCommand*, the same type in both
        // directions; an integer carries no type, so casting it straight to CXCommand* could give
        // a wrong address.
        auto* command = dynamic_cast<CXCommand*>(reinterpret_cast<CTemplateCommand*>(
            SendToMainFrame(UM_GET_COMMAND_BY_ID, reinterpret_cast<WPARAM>(m_strFileType.GetString()), LPARAM(id))));
        if (!command && GetMainFrameWindow()) {
            // A program command: a built-in command carries its key.
            command = new CXCommand(id);
            // Id 120 gives the name "120:buildin". When the main window refuses the registration,
            // the new command is released here; otherwise it is left registered.
            command->m_strName.Format(u"%i:buildin", int(id));
            if (!SendToMainFrame(UM_REGISTER_COMMAND, reinterpret_cast<WPARAM>(m_strFileType.GetString()),
                                 reinterpret_cast<LPARAM>(static_cast<CTemplateCommand*>(command)))) {
                command->Release();
                command = nullptr;
            }
        }
        if (command && label.Find(u'\t') >= 0) command->SetAcceleratorText(label);
    }
    return FALSE;
}

long CXMenu::AppendItem(LPCTSTR text, LPCTSTR path, LPCTSTR description, const VARIANT& runAsync,
                        const VARIANT& parameter, const VARIANT& name, const VARIANT& update)
{
    if (!::IsMenu(m_hMenu)) return -1;
    const CString given = path ? path : u"";
    CString completed = given;
    const std::u16string suffix = StringFromVariant(name, u"");
    if (ResolveScriptPath(completed) == INVALID_FILE_ATTRIBUTES)
        throw DispatchException(1000, u"Script path, \"" + std::u16string(given.View()) +
                                          u"\", is not a valid path in call to method Menu.appendItem()");
    CString commandName = completed;
    // Items that run one script with different parameters get different command names. With path
    // C:\t\run.js and parameter x the name is C:\t\run.js:x; with the name argument n it is
    // C:\t\run.jsn, and the parameter is left out.
    if (!suffix.empty()) commandName += suffix.c_str();
    else commandName += (u":" + StringFromVariant(parameter, u"")).c_str();
    CXCommand* command = ScriptItemCommand(m_strFileType, commandName, completed, description, FlagOf(runAsync, false),
                                     FlagOf(update, true), parameter, text);
    if (!command || !InScriptCommandRange(command->m_nID)) return -1;
    ::AppendMenu(m_hMenu, MF_STRING, command->m_nID, text ? text : u"");
    return long(command->m_nID);
}

long CXMenu::InsertItem(LPCTSTR text, LPCTSTR path, LPCTSTR description, const VARIANT& position,
                        const VARIANT& runAsync, const VARIANT& parameter, const VARIANT& name, const VARIANT& update)
{
    if (!::IsMenu(m_hMenu)) return -1;
    const int count = ::GetMenuItemCount(m_hMenu);
    int at = -1;
    VARIANT number;
    VariantInit(&number);
    // Unlike in Remove, a text is looked up as a label even when it looks like a number.
    if (V_VT(&position) != VT_BSTR && !IsMissing(position) &&
        SUCCEEDED(VariantChangeType(&number, &position, 0, VT_I4))) {
        at = number.lVal;
    } else {
        const CString after(StringFromVariant(position, u"").c_str());
        for (int i = 0; !after.IsEmpty() && i < count; ++i) {
            // The search matches by beginning, so "Open" finds "Open folder", but not "&Open", as
            // the raw text is compared. A match at index 1 gives position 2.
            if (MenuItemText(m_hMenu, i).Left(after.GetLength()).CompareNoCase(after) == 0) {
                at = i + 1;
                break;
            }
        }
    }
    VariantClear(&number);
    // In a menu of five a match on the last item gives 5, which is cut to 4. No match leaves -1,
    // which becomes 0, the top; an empty menu ends at 0 too.
    if (at >= count) at = count - 1;
    if (at < 0) at = 0;
    const CString given = path ? path : u"";
    CString completed = given;
    if (ResolveScriptPath(completed) == INVALID_FILE_ATTRIBUTES)
        throw DispatchException(1000, u"Script path, \"" + std::u16string(given.View()) +
                                          u"\", is not a valid path in call to method Menu.insertItem()");
    CString commandName = completed;
    // The parameter takes no part in this name, unlike in AppendItem: the path and the name
    // argument alone make it.
    commandName += StringFromVariant(name, u"").c_str();
    if (!GetMainFrameWindow()) return -1;
    CXCommand* command = ScriptItemCommand(m_strFileType, commandName, completed, description, FlagOf(runAsync, false),
                                     FlagOf(update, true), parameter, text);
    if (!command || !InScriptCommandRange(command->m_nID)) return -1;
    if (!::InsertMenu(m_hMenu, UINT(at), MF_BYPOSITION | MF_STRING, command->m_nID, text ? text : u"")) return -1;
    return long(command->m_nID);
}

// Commands end
