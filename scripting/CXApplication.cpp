#include "scripting/CXApplication.h"

#include "app/shared/CXPoint.h"
#include "app/shared/ScriptParams.h"
#include "mainframe/CNoteWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxdisp.h"
#include "platform/com/oleauto.h"
#include "scripting/HostScriptData.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

VARIANT g_privateClipboard{};

namespace {

struct NotificationScripts {
    std::mutex lock;
    std::vector<std::pair<std::u16string, std::u16string>> entries; // name, script path
};

NotificationScripts& Registered()
{
    static NotificationScripts scripts;
    return scripts;
}

} // namespace

IMPLEMENT_DYNAMIC(CXApplication, CCmdTarget)

BEGIN_DISPATCH_MAP(CXApplication, CCmdTarget)
    DISP_PROPERTY_EX(CXApplication, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXApplication, "showNoteWindow", ShowNoteWindow, VT_VARIANT,
                  VTS_BSTR VTS_VARIANT VTS_VARIANT VTS_VARIANT)
END_DISPATCH_MAP()

CXApplication::CXApplication() { EnableAutomation(); }

BSTR CXApplication::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Application");
}

VARIANT CXApplication::ShowNoteWindow(LPCTSTR text, const VARIANT& position, const VARIANT&, const VARIANT&)
{
    VARIANT none;
    VariantInit(&none);
    // The note belongs to the main window's thread; elsewhere, or before
    // the main window exists, nothing is shown.
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->m_hWnd) return none;
    if (const CXPoint* point = CXPoint::FromVariant(position))
        CNoteWnd::Show(text ? CString(text) : CString(), POINT{point->m_x, point->m_y});
    return none;
}

void CXApplication::RegisterNotificationScript(LPCTSTR name, LPCTSTR scriptPath)
{
    if (!name || !scriptPath || !*scriptPath) return;
    NotificationScripts& r = Registered();
    std::lock_guard g(r.lock);
    std::pair<std::u16string, std::u16string> entry{name, scriptPath};
    for (const auto& e : r.entries)
        if (e == entry) return;
    r.entries.push_back(std::move(entry));
}

void CXApplication::UnregisterNotificationScripts()
{
    NotificationScripts& r = Registered();
    std::lock_guard g(r.lock);
    r.entries.clear();
}

void CXApplication::DispatchNotification(LPCTSTR name, const VARIANT* value)
{
    const std::u16string key = name ? name : u"";
    std::vector<std::u16string> paths;
    {
        // The scripts run outside the lock: one may register another.
        NotificationScripts& r = Registered();
        std::lock_guard g(r.lock);
        for (const auto& e : r.entries)
            if (e.first == key) paths.push_back(e.second);
    }
    if (paths.empty()) return;
    VARIANT nameArg;
    VariantInit(&nameArg);
    V_VT(&nameArg) = VT_BSTR;
    nameArg.bstrVal = SysAllocString(key.c_str());
    for (const auto& path : paths) RunOnNotifyScriptArgs(path, &nameArg, value);
    VariantClear(&nameArg);
}
