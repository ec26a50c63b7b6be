/*
 * Builds the dispatch table through which scripts drive a workspace tab. Apart from the name and
 * type, which are answered here, each member becomes a message to the main window, with the tab's
 * name in WPARAM and a flag or path in LPARAM. The table is built on first request and shared by
 * the instances, so its handlers find their object through the call instead of capturing it.
 */
#include "scriptobjects/ui/CXWorkspaceTab.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/ScriptParams.h"
#include "mainframe/MainFrameMessages.h"
#include "scripting/objects/HostMemberTable.h"

namespace {

CXWorkspaceTab& Owner(DispCall& call) { return *static_cast<CXWorkspaceTab*>(vesk::afx::DispOwner(call)); }

// The tab's request; 0 without a main window.
LRESULT SendForTab(DispCall& call, UINT message, LPARAM lParam)
{
    return SendToMainFrame(message, reinterpret_cast<WPARAM>(Owner(call).m_strName.GetString()), lParam);
}

// An item request for a path that is not empty; the answer is empty.
void ItemMethod(DispatchTable& table, const char16_t* name, DISPID id, UINT message)
{
    table.Method(name, id, VT_VARIANT, {DispParam{VT_VARIANT, true}}, [message](DispCall& call) {
        // The argument is optional, so the count is checked before Arg(0) is read; a call without
        // it ends with an empty path and sends nothing.
        const std::u16string path = call.ArgCount() ? StringFromVariant(call.Arg(0), u"") : std::u16string();
        if (!path.empty()) SendForTab(call, message, reinterpret_cast<LPARAM>(path.c_str()));
    });
}

void PathMethod(DispatchTable& table, const char16_t* name, DISPID id, UINT message)
{
    table.Method(name, id, VT_EMPTY, {DispParam{VT_BSTR}}, [message](DispCall& call) {
        const std::u16string folder = call.ArgStr(0);
        // The pointer is into a local string that dies with this handler, so a receiver has to
        // copy a path it keeps.
        SendForTab(call, message, reinterpret_cast<LPARAM>(folder.c_str()));
    });
}

DispatchTable MakeWorkspaceTabDispatchTable()
{
    DispatchTable table = CCmdTarget::GetThisDispatchTable();
    table.Property(u"name", 1, VT_BSTR, [](DispCall& call) { call.Return(Owner(call).m_strName.View()); });
    table.Property(u"type", 2, VT_BSTR, [](DispCall& call) {
        g_pLastTypedObject = &Owner(call);
        call.Return(u"WorkspaceTab");
    });
    // One message both reads and sets: LPARAM -1 asks, 1 shows and 0 hides. The setter finds the
    // new value in the last argument.
    table.Property(
        u"visible", 3, VT_BOOL,
        // -1 answers a tab the panel does not have: not shown.
        [](DispCall& call) { call.Return(SendForTab(call, UM_WORKSPACE_TAB_VISIBLE, -1) > 0); },
        [](DispCall& call) { SendForTab(call, UM_WORKSPACE_TAB_VISIBLE, call.ArgBool(call.ArgCount() - 1) ? 1 : 0); });
    table.Method(u"activate", 4, VT_EMPTY, {}, [](DispCall& call) { SendForTab(call, UM_ACTIVATE_WORKSPACE_TAB, -1); });
    ItemMethod(table, u"selectItem", 5, UM_SELECT_WORKSPACE_ITEM);
    ItemMethod(table, u"openItem", 6, UM_OPEN_WORKSPACE_ITEM);
    ItemMethod(table, u"closeItem", 7, UM_CLOSE_WORKSPACE_ITEM);
    table.Method(u"close", 8, VT_EMPTY, {}, [](DispCall& call) { SendForTab(call, UM_CLOSE_WORKSPACE_TAB, -1); });
    PathMethod(table, u"addWatchedPath", 9, UM_ADD_WATCHED_PATH);
    PathMethod(table, u"removeWatchedPath", 10, UM_REMOVE_WATCHED_PATH);
    return table;
}

// Registers the name during static initialisation, as a side effect of setting the constant.
const bool kRegistered = [] {
    RegisterHostTarget(u"WorkspaceTab");
    return true;
}();

} // namespace

CXWorkspaceTab::CXWorkspaceTab(const CString& name) : m_strName(name)
{
    (void)kRegistered;
    EnableAutomation();
}

const DispatchTable* CXWorkspaceTab::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXWorkspaceTab::GetThisDispatchTable()
{
    static const DispatchTable table = MakeWorkspaceTabDispatchTable();
    return table;
}
