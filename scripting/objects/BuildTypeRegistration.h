// Build types defined by scripts (Application.addBuildType and its twin
// addPackageType) and the settings trees they keep in ".map.prop" files.
#pragma once

#include "platform/base/CString.h"
#include "platform/com/oaidl.h"

class CXPropertyTree;

// What a script gives addBuildType, texts already taken from its values.
struct BuildTypeRequest {
    CString name;
    CString fileTypes;
    CString text3;
    CString text4;
    CString advanceHandler;
    CString scriptsFolder;
    CString packageType;
    CString description;
    DWORD flags = 0;
    IDispatch* initialiser = nullptr; // not owned; called as a function
    CString page{u"build/build.html"};
    CString referenceFile;
    VARIANT targets{}; // not owned; copied into the type
    CString versionArgument{u"1"};
};

// The settings tree of that name (one reference for the caller): an empty
// tree in memory for an empty name, else the ".map.prop" file of the name in
// the data folder, or in its "Solution" folder, made when missing.
// `existed` tells whether the file was there before.
CXPropertyTree* OpenSettingsTree(const CString& name, bool inSolutionFolder, bool* existed = nullptr);

// Registers the type and answers its settings tree (one reference for the
// caller), or null without a package type. A missing advance handler or
// scripts folder raises error 1000 before anything is written or registered.
CXPropertyTree* RegisterBuildType(const BuildTypeRequest& request);
