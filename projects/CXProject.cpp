/*
 * Answers script calls about whatever project g_currentProject points at, looking it up again in
 * each call. Work on the package list is packed into a lambda and run through OnProjectThread,
 * while script arguments are turned into paths or packages beforehand on the calling thread.
 * Property calls put key and value into a CPropertyValue, send its address to the main frame and
 * take the answer from the same object. Package and property changes first ask WritableProject,
 * which folds "no project" and "read-only project" into one null.
 */
#include "projects/CXProject.h"

#include "app/shared/CPropertyValue.h"
#include "app/shared/CXList.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/ScriptParams.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "mainframe/MainFrameMessages.h"
#include "projects/CXPackage.h"
#include "scripting/objects/HostMemberTable.h"
#include "scriptobjects/data/CXFile.h"

#include <functional>
#include <vector>

// The framework converts script arguments by the VT and VTS codes below, so each entry must agree
// with the C++ signature of its member. Entries with SetNotSupported can be read by a script but
// not assigned.
IMPLEMENT_DYNCREATE(CXProject, CCmdTarget)

BEGIN_DISPATCH_MAP(CXProject, CCmdTarget)
    DISP_PROPERTY_EX(CXProject, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXProject, "name", GetName, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXProject, "projectPath", GetProjectPath, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXProject, "readOnly", GetReadOnly, SetNotSupported, VT_BOOL)
    DISP_PROPERTY_EX(CXProject, "sourceControl", GetSourceControl, SetSourceControl, VT_BSTR)
    DISP_FUNCTION(CXProject, "getPackageList", GetPackageList, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION(CXProject, "setPackageList", SetPackageList, VT_EMPTY, VTS_VARIANT)
    DISP_FUNCTION(CXProject, "addPackage", AddPackage, VT_BOOL, VTS_VARIANT)
    DISP_FUNCTION(CXProject, "removePackage", RemovePackage, VT_BOOL, VTS_VARIANT)
    DISP_FUNCTION(CXProject, "getDestinationPathFor", GetDestinationPathFor, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION(CXProject, "getPackage", GetPackage, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION(CXProject, "setProperty", SetProperty, VT_BOOL, VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXProject, "getProperty", GetProperty, VT_VARIANT, VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXProject, "removeProperty", RemoveProperty, VT_VARIANT, VTS_BSTR)
    DISP_FUNCTION(CXProject, "forceUpdate", ForceUpdate, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

namespace {

// The comma expression runs the registration while the program's statics are initialised; the
// constant exists to give that call a place.
const bool kRegistered = (RegisterHostTarget(u"Project"), true);

// A VARIANT has no constructor, and VariantCopy clears its target before writing, so an
// uninitialised result would make it free garbage.
VARIANT EmptyVariant()
{
    VARIANT out;
    VariantInit(&out);
    return out;
}

// The project's package list belongs to the user-interface thread (the
// project panel follows it): changes and walks run there, or right here
// when there is no main window to ask.
void OnProjectThread(const std::function<void()>& work)
{
    // Callers capture their locals by reference and read the results on the next line, so the work
    // has to be finished when this returns.
    if (!RunOnMainThread(work)) work();
}

// The path a file argument names: a File object's path, else the value as text.
CString FileArgument(const VARIANT& file, const char16_t* member)
{
    if (CXFile* object = CXFile::FromVariant(file)) return object->m_strPath;
    return CString(GetStringParam(file, u"1", member).c_str());
}

CXPackage* PackageArgument(const VARIANT& package, const char16_t* member)
{
    // The static_cast depends on GetObjectParam returning only objects of the runtime class it is
    // given.
    return static_cast<CXPackage*>(GetObjectParam(package, u"1", member, RUNTIME_CLASS(CXPackage)));
}

} // namespace

// Without EnableAutomation the object has no IDispatch to hand to a script.
CXProject::CXProject() { EnableAutomation(); }

CXProject::~CXProject() = default;

CWorkspaceDoc* CXProject::WritableProject()
{
    // The global is copied once so that the test and the result concern the same project.
    CWorkspaceDoc* project = g_currentProject;
    return project && !project->IsReadOnlyFile() ? project : nullptr;
}

BSTR CXProject::GetType()
{
    // Reading the type has a side effect: it records this object in g_pLastTypedObject.
    g_pLastTypedObject = this;
    return AllocBstr(u"Project");
}

BSTR CXProject::GetName()
{
    CWorkspaceDoc* project = g_currentProject;
    return AllocBstr(project ? project->GetTitle().GetString() : u"");
}

BSTR CXProject::GetProjectPath()
{
    CWorkspaceDoc* project = g_currentProject;
    return AllocBstr(project ? project->GetPathName().GetString() : u"");
}

BOOL CXProject::GetReadOnly()
{
    CWorkspaceDoc* project = g_currentProject;
    // No project counts as read-only, in step with WritableProject giving null for both.
    return project ? project->IsReadOnlyFile() : TRUE;
}

BSTR CXProject::GetSourceControl()
{
    CWorkspaceDoc* project = g_currentProject;
    return AllocBstr(project ? project->GetSourceControl().GetString() : u"");
}

void CXProject::SetSourceControl(LPCTSTR name)
{
    const CString text = name ? name : u"";
    // The project is looked up again inside the work, since it may have been closed before the
    // other thread gets to it.
    OnProjectThread([&] {
        if (g_currentProject) g_currentProject->SetSourceControl(text);
    });
}

VARIANT CXProject::GetPackageList()
{
    VARIANT out = EmptyVariant();
    // Without a project the script gets an empty value; a project without packages gives an empty
    // list instead.
    if (!g_currentProject) return out;
    auto* list = new CXList;
    OnProjectThread([&] {
        CWorkspaceDoc* project = g_currentProject;
        const int count = project ? project->GetPackageCount() : 0;
        for (int i = 0; i < count; ++i) {
            // GetPackage hands out the interface type, so entries of another class are skipped.
            // The project keeps its own reference, hence the list is asked to add one.
            if (auto* package = dynamic_cast<CXPackage*>(project->GetPackage(i)))
                list->AddObject(package->GetIDispatch(FALSE), true);
        }
    });
    V_VT(&out) = VT_DISPATCH;
    // The creator's reference to the list passes to the returned value, so nothing is released
    // here.
    V_DISPATCH(&out) = list->GetIDispatch(FALSE);
    return out;
}

void CXProject::SetPackageList(const VARIANT& list)
{
    auto* items = static_cast<CXList*>(GetObjectParam(list, u"1", u"Project.setPackageList()", RUNTIME_CLASS(CXList)));
    // The packages are held while the project lets go of its own, so that a
    // list holding the project's packages puts them back.
    std::vector<CXPackage*> packages;
    for (POSITION pos = items->GetHeadPosition(); pos;) {
        const VARIANT* item = items->GetNext(pos);
        // Items that are not packages are passed over without an error.
        if (auto* package = static_cast<CXPackage*>(VariantToObject(*item, RUNTIME_CLASS(CXPackage)))) {
            package->AddRef();
            packages.push_back(package);
        }
    }
    OnProjectThread([&] {
        // The writable test comes before the release, so a refused call leaves the existing
        // packages in place.
        CWorkspaceDoc* project = WritableProject();
        if (!project) return;
        project->ReleaseAllPackages();
        for (CXPackage* package : packages) project->AddProjectItem(package);
    });
    // The temporary holds are dropped on the refused path too, and only after the project has had
    // its chance to take the packages.
    for (CXPackage* package : packages) package->Release();
}

BOOL CXProject::AddPackage(const VARIANT& package)
{
    // Tested before the argument is read, and again inside the work because the project can change
    // between the two.
    if (!WritableProject()) return FALSE;
    CXPackage* item = PackageArgument(package, u"Project.addPackage()");
    // A package already in the project stays where it is.
    OnProjectThread([&] {
        if (CWorkspaceDoc* project = WritableProject()) project->AddProjectItem(item);
    });
    return TRUE;
}

BOOL CXProject::RemovePackage(const VARIANT& package)
{
    if (!WritableProject()) return FALSE;
    CXPackage* item = PackageArgument(package, u"Project.removePackage()");
    // Stays false when the project can no longer be changed once the work runs.
    bool removed = false;
    OnProjectThread([&] {
        if (CWorkspaceDoc* project = WritableProject()) removed = project->RemoveProjectItem(item);
    });
    return removed ? TRUE : FALSE;
}

VARIANT CXProject::GetDestinationPathFor(const VARIANT& file)
{
    VARIANT out = EmptyVariant();
    if (!g_currentProject) return out;
    const CString path = FileArgument(file, u"Project.getDestinationPathFor()");
    CString destination;
    OnProjectThread([&] {
        // With false, a path that merely lies below a package's source folder does not count; the
        // file must be a build source.
        if (CXPackage* package = FindPackageForPath(path, false)) destination = package->GetDestinationFile(path);
    });
    // An empty destination covers both "no package" and "source out of reach"; the script then
    // sees an empty value, not an empty string.
    if (!destination.IsEmpty()) {
        V_VT(&out) = VT_BSTR;
        V_BSTR(&out) = AllocBstr(destination.GetString());
    }
    return out;
}

VARIANT CXProject::GetPackage(const VARIANT& file)
{
    VARIANT out = EmptyVariant();
    if (!g_currentProject) return out;
    const CString path = FileArgument(file, u"Project.getPackage()");
    OnProjectThread([&] {
        if (CXPackage* package = FindPackageForPath(path, true)) {
            V_VT(&out) = VT_DISPATCH;
            // The package still belongs to the project, so TRUE adds a reference for the script to
            // release.
            V_DISPATCH(&out) = package->GetIDispatch(TRUE);
        }
    });
    return out;
}

BOOL CXProject::SetProperty(LPCTSTR key, const VARIANT& value)
{
    CWorkspaceDoc* project = WritableProject();
    if (!project || !key || !*key) return FALSE;
    CPropertyValue request(key);
    // VariantCopyInd follows a by-reference argument to its value, so the request does not depend
    // on the script's variable. The request lives on the stack, which requires the message to be
    // handled before the call returns.
    VariantCopyInd(&request.m_value, &value);
    SendToMainFrame(UM_SET_PROJECT_PROPERTY, reinterpret_cast<WPARAM>(project), reinterpret_cast<LPARAM>(&request));
    return TRUE;
}

VARIANT CXProject::GetProperty(LPCTSTR key, const VARIANT& defaultValue)
{
    VARIANT out = EmptyVariant();
    CWorkspaceDoc* project = g_currentProject;
    if (!project) return out;
    CPropertyValue request(key ? key : u"");
    // The default is loaded into the request first: if the handler leaves the value alone, or an
    // empty key skips the message, the default is what comes back. For example, key "" with
    // default 5 returns 5.
    VariantCopyInd(&request.m_value, &defaultValue);
    if (!request.m_name.IsEmpty())
        SendToMainFrame(UM_GET_PROJECT_PROPERTY, reinterpret_cast<WPARAM>(project),
                        reinterpret_cast<LPARAM>(&request));
    VariantCopy(&out, &request.m_value);
    return out;
}

VARIANT CXProject::RemoveProperty(LPCTSTR key)
{
    VARIANT out = EmptyVariant();
    CWorkspaceDoc* project = WritableProject();
    if (!project || !key || !*key) return out;
    CPropertyValue request(key);
    // The request goes out without a value; whatever the handler puts into it becomes the result.
    SendToMainFrame(UM_REMOVE_PROJECT_PROPERTY, reinterpret_cast<WPARAM>(project),
                    reinterpret_cast<LPARAM>(&request));
    VariantCopy(&out, &request.m_value);
    return out;
}

void CXProject::ForceUpdate()
{
    if (CWorkspaceDoc* project = WritableProject()) project->SetModifiedFlag(TRUE);
}
