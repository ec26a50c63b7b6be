// The script object "Project": the script's view of the project that is
// open at the moment of each call (it keeps nothing of its own, so it
// outlives a project and works on the next one). Without a project its
// members answer false or empty; a project whose file is read-only refuses
// every change the same way. Properties go through the main window, on the
// user-interface thread.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/afxdisp.h"

class CWorkspaceDoc;

class CXProject : public CCmdTarget {
    DECLARE_DYNCREATE(CXProject)
public:
    // One reference, held by the creator.
    CXProject();
    ~CXProject() override;
    CXProject(const CXProject&) = delete;
    CXProject& operator=(const CXProject&) = delete;

    // Script members.
    BSTR GetType();
    BSTR GetName();
    BSTR GetProjectPath();
    BOOL GetReadOnly();
    BSTR GetSourceControl();
    void SetSourceControl(LPCTSTR name);
    VARIANT GetPackageList();
    void SetPackageList(const VARIANT& list);
    BOOL AddPackage(const VARIANT& package);
    BOOL RemovePackage(const VARIANT& package);
    VARIANT GetDestinationPathFor(const VARIANT& file);
    VARIANT GetPackage(const VARIANT& file);
    BOOL SetProperty(LPCTSTR key, const VARIANT& value);
    VARIANT GetProperty(LPCTSTR key, const VARIANT& defaultValue);
    VARIANT RemoveProperty(LPCTSTR key);
    void ForceUpdate();

    DECLARE_DISPATCH_MAP()

private:
    // The open project when its file may be changed, else null.
    static CWorkspaceDoc* WritableProject();
};
