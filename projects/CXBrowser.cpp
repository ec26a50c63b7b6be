/*
 * Keeps the packages and builds that scripts have handed to the project panel. A package is
 * referenced and appended to m_packages before the panel hears of it, and on removal it leaves the
 * vector first and loses its reference last. The panel is reached through RunOnMainThread, and
 * g_pProjectPanel is tested again inside each call because the panel may be gone by then.
 * Destroying the object releases what is still held without telling the panel.
 */
#include "projects/CXBrowser.h"

#include "app/shared/CXList.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/ScriptParams.h"
#include "projects/CProjectPanel.h"
#include "projects/CXPackage.h"
#include "projects/IPackage.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CXBrowser, CCmdTarget)

BEGIN_DISPATCH_MAP(CXBrowser, CCmdTarget)
    DISP_PROPERTY_EX(CXBrowser, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXBrowser, "addPackage", AddPackage, VT_BOOL, VTS_VARIANT)
    DISP_FUNCTION(CXBrowser, "removePackage", RemovePackage, VT_BOOL, VTS_VARIANT)
    DISP_FUNCTION(CXBrowser, "getPackageList", GetPackageList, VT_VARIANT, VTS_NONE)
END_DISPATCH_MAP()

namespace {

// A package or a build; anything else raises the script error that names
// the member.
IPackage* PackageArgument(const VARIANT& value, const char16_t* member)
{
    if (auto* package = dynamic_cast<IPackage*>(VariantToObject(value, RUNTIME_CLASS(IPackage)))) return package;
    GetObjectParam(value, u"1", member, RUNTIME_CLASS(CXPackage));
    return nullptr;
}

} // namespace

CXBrowser::CXBrowser() { EnableAutomation(); }

CXBrowser::~CXBrowser()
{
    for (IPackage* package : m_packages) package->Release();
}

IDispatch* CXBrowser::Make() { return (new CXBrowser)->GetIDispatch(FALSE); }

BSTR CXBrowser::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Browser");
}

BOOL CXBrowser::AddPackage(const VARIANT& value)
{
    IPackage* package = PackageArgument(value, u"Browser.addPackage()");
    if (!package || !g_pProjectPanel) return FALSE;
    // One entry, and so one reference, per package: a second add answers FALSE and a single
    // removal is enough.
    if (std::find(m_packages.begin(), m_packages.end(), package) != m_packages.end()) return FALSE;
    package->AddRef();
    m_packages.push_back(package);
    RunOnMainThread([package] {
        if (g_pProjectPanel) g_pProjectPanel->AddPackage(package);
    });
    return TRUE;
}

BOOL CXBrowser::RemovePackage(const VARIANT& value)
{
    IPackage* package = PackageArgument(value, u"Browser.removePackage()");
    auto it = std::find(m_packages.begin(), m_packages.end(), package);
    if (!package || it == m_packages.end()) return FALSE;
    m_packages.erase(it);
    RunOnMainThread([package] {
        if (g_pProjectPanel) g_pProjectPanel->RemovePackage(package);
    });
    package->Release();
    return TRUE;
}

VARIANT CXBrowser::GetPackageList()
{
    auto* list = new CXList;
    // The packages stay owned by m_packages, so GetIDispatch adds no reference and the list is
    // told so with true.
    for (IPackage* package : m_packages)
        if (auto* object = dynamic_cast<CCmdTarget*>(package)) list->AddObject(object->GetIDispatch(FALSE), true);
    VARIANT out;
    ::VariantInit(&out);
    V_VT(&out) = VT_DISPATCH;
    // The new list's first reference leaves with the VARIANT, hence no release here.
    V_DISPATCH(&out) = list->GetIDispatch(FALSE);
    return out;
}
