// The script object "Project" of solutions: the script's view of the
// solution open at the moment of each call (it holds no document, so it
// outlives one solution and works on the next). Without a solution it works
// on the default solution map: its values, tool-level properties and target
// configuration. A read-only solution refuses every change with false or an
// empty value. Values go through the main window, on the user-interface
// thread; the build list through the solution's lock.
#pragma once

#include "app/shared/CXPosition.h"

#include "platform/base/CString.h"
#include "platform/mfc/afxdisp.h"

class CXBuild;
class CXMapFile;
class CXProperty;
class CSolutionDoc;

class CXSolution : public CCmdTarget, public PositionContainer {
    DECLARE_DYNCREATE(CXSolution)
public:
    // One reference, held by the creator.
    CXSolution();
    ~CXSolution() override;
    CXSolution(const CXSolution&) = delete;
    CXSolution& operator=(const CXSolution&) = delete;

    // The property stored under the key (no reference): with defaultMapOnly
    // only the default solution map, else the open solution first.
    CXProperty* FindProperty(bool defaultMapOnly, const CString& key);
    // Scope 0: the default solution map only; else the current build (of
    // the last getNext) first, then as FindProperty.
    CXProperty* FindScopedProperty(int scope, const CString& key);
    // Stores by the property's owner: 2 into the open solution through
    // setProperty (refused when read-only), 1 into the default solution map.
    // A "tool\default" key clears the cache of default builds first.
    void StoreProperty(CXProperty* property, const CString& key);
    // The last build of the current target that holds the file (a new
    // reference), or null.
    static CXBuild* FindBuildForFile(const CString& path);
    CXBuild* GetCurrentBuild() const { return m_currentBuild; }

    // Script members.
    BSTR GetType();
    BSTR GetName();
    BSTR GetSolutionPath();
    BOOL GetReadOnly();
    BSTR GetSourceControl();
    void SetSourceControl(LPCTSTR name);
    long GetBuildCount();
    VARIANT GetBuildList();
    void SetBuildList(const VARIANT& list);
    BOOL AddBuild(const VARIANT& build);
    BOOL RemoveBuild(const VARIANT& build);
    VARIANT GetDestinationPathFor(const VARIANT& file);
    VARIANT GetBuild(const VARIANT& file, const VARIANT& typeFilter);
    BOOL SetProperty(LPCTSTR key, const VARIANT& value);
    VARIANT GetProperty(LPCTSTR key, const VARIANT& defaultValue);
    VARIANT RemoveProperty(LPCTSTR key);
    void ForceUpdate();
    VARIANT GetHeadPosition();
    VARIANT GetNext(const VARIANT& position);
    VARIANT GetConfiguration(LPCTSTR key, const VARIANT& defaultValue, const VARIANT& scope);
    VARIANT SetConfiguration(LPCTSTR key, const VARIANT& value, const VARIANT& scope);
    BOOL IsBuildable();
    VARIANT GetTargetList();
    BOOL SetTarget(LPCTSTR text);
    BSTR GetTarget();
    BSTR GetTargetMode();
    VARIANT GetTargetBuildList();
    BOOL SaveAll();
    VARIANT NewBuild(LPCTSTR typeName);
    DECLARE_DISPATCH_MAP()

protected:
    void OnFinalRelease() override;
    // Index positions stay valid while their solution object lives.
    bool HasPositionTarget(const CXPosition&) const override { return true; }

private:
    void SetCurrentBuild(CXBuild* build);

    CXMapFile* m_defaultMap = nullptr; // one reference
    CXBuild* m_currentBuild = nullptr; // one reference
    PositionOwnerRef m_positionOwner;
};

// Releases every build the getBuild member made for a file extension while
// no solution was open.
void ClearDefaultBuildCache();
