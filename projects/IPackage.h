// A set of files that is built together: a project's package or a solution's
// build. Code that holds an IPackage (the project views, the project object,
// build scripts' helpers) works on either. AddRef and Release come from the
// project's package base; the rest, in this order, is what a file-set owner
// answers.
#pragma once

#include "app/workspace/CProjectPackage.h"

class CStringList;

class IPackage : public CProjectPackage {
    DECLARE_DYNAMIC(IPackage)
public:
    // Whether a file belongs to the set (sources, and the extra files the
    // project views show beside them).
    virtual BOOL IsBuildFile(LPCTSTR path) = 0;
    virtual BOOL HasSourceControl() = 0;
    virtual BOOL IsInSourceControl(LPCTSTR path) = 0;
    virtual BOOL HasIncludeFolders() = 0;
    // Whether a folder is left out while files are included automatically.
    virtual BOOL IsFolderExcluded(LPCTSTR folder) = 0;
    virtual BOOL IsAutoInclude() = 0;
    virtual CString GetSubdirectoryPath() = 0;
    virtual CString GetSourcePath() = 0;
    virtual CString GetDestinationPath() = 0;
    virtual CString GetBuildName() = 0;
    virtual CString GetBuildTypeName() = 0;
    // The source file types, as a filter the project views use.
    virtual CString GetSourceFileTypes() = 0;
    // Takes a file out of the set.
    virtual BOOL ExcludeFile(LPCTSTR path) = 0;
    // The same object, or one with the same name, type and folders.
    virtual BOOL IsEqualTo(IPackage* other) = 0;
    // Appends the full paths of the set's source files.
    virtual void GetFileList(CStringList& list) = 0;

protected:
    ~IPackage() override = default;
};
