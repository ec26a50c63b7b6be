/*
 * Implements the script-visible Application object and the named notifications. Member calls go
 * through a dispatch table built once from the member rows, and each object owns a host context
 * for them. The notification functions are static: registration fills a list of script paths by
 * name, and dispatching runs the scripts listed for that name one after another.
 */
#include "scripting/CXApplication.h"

#include "app/shared/CXPoint.h"
#include "app/shell/GlobalObjects.h"
#include "mainframe/CNoteWnd.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxdisp.h"
#include "scripting/CXHost.h"
#include "scripting/HostScriptData.h"
#include "scripting/objects/ApplicationMemberTable.h"

#include <string>
#include <vector>

// Zero-initialised, which is the same as VT_EMPTY, so it is a valid empty variant before anything
// sets it.
VARIANT g_privateClipboard{};

IMPLEMENT_DYNAMIC(CXApplication, CCmdTarget)

// The dispatch map is generated from the member table.
const DispatchTable* CXApplication::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXApplication::GetThisDispatchTable()
{
    static const DispatchTable table = MakeApplicationDispatchTable();
    return table;
}

CXApplication::CXApplication(bool restricted) : m_restricted(restricted), m_context(new CXHost(nullptr))
{
    EnableAutomation();
}

// The lookup adds no reference, so this Release gives up the one the context was created with.
CXApplication::~CXApplication() { m_context->GetIDispatch(FALSE)->Release(); }

VARIANT CXApplication::ShowNoteWindow(LPCTSTR text, const VARIANT& position, const VARIANT&, const VARIANT&)
{
    VARIANT none;
    VariantInit(&none);
    // The note belongs to the main window's thread; elsewhere, or before
    // the main window exists, nothing is shown.
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->m_hWnd) return none;
    if (const CXPoint* point = CXPoint::FromVariant(position))
        CNoteWnd::Show(text ? CString(text) : CString(), POINT{static_cast<LONG>(point->m_x), static_cast<LONG>(point->m_y)});
    return none;
}

void CXApplication::RegisterNotificationScript(LPCTSTR name, LPCTSTR scriptPath)
{
    if (!name || !scriptPath || !*scriptPath) return;
    // Paths are compared exactly, so the same file spelled in another letter case counts as a
    // different script.
    for (const std::u16string& path : NotifyScriptsOf(name))
        if (path == scriptPath) return;
    AppendNotifyScript(name, scriptPath);
}

void CXApplication::UnregisterNotificationScripts() { ClearNotifyScripts(); }

void CXApplication::DispatchNotification(LPCTSTR name, const VARIANT* value)
{
    // Nothing is told once closing began.
    if (g_bShuttingDown) return;
    // A null name is looked up as the empty name.
    const std::u16string key = name ? name : u"";
    // A copy: a script told may register or unregister others.
    const std::vector<std::u16string> paths = NotifyScriptsOf(key);
    for (const auto& path : paths) {
        // Both arguments are made anew for each script, so a script that replaces one does not
        // change what the next receives.
        VARIANT nameArg, valueArg;
        VariantInit(&nameArg);
        VariantInit(&valueArg);
        V_VT(&nameArg) = VT_BSTR;
        nameArg.bstrVal = SysAllocString(key.c_str());
        // Without a value the argument stays VT_EMPTY, but it is still passed.
        if (value) VariantCopy(&valueArg, const_cast<VARIANT*>(value));
        RunOnNotifyScriptArgs(path, &nameArg, &valueArg);
        VariantClear(&nameArg);
        VariantClear(&valueArg);
    }
}
