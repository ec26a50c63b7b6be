// What a project needs of its packages. The package interface of the
// projects subsystem (`IPackage`) derives from this, and the package class
// ("CXPackage", schema 1) implements it; a project file names that class (or
// one of the legacy package classes older files use) for every package
// record, and the project reader creates nothing else.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/CCmdTarget.h"

class CProjectPackage : public CCmdTarget {
    DECLARE_DYNAMIC(CProjectPackage)
public:
    // The one class name a current project file may give a package record.
    static constexpr const char* kClassName = "CXPackage";

    // The package's references (its automation object's count). A new
    // package holds one for its creator.
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // The project file's path: the base of the package's relative paths.
    // Called before the package reads or writes its record.
    virtual void SetProjectFolder(LPCTSTR projectPath) = 0;
    // Warns in the output about a missing source or destination folder;
    // true when the source folder exists.
    virtual BOOL CheckPaths() = 0;
    // Serialize (CObject's) reads and writes the package's own record.

protected:
    ~CProjectPackage() override = default;
};
