// One registered build type: the kind of build scripts define at start-up
// (Application.addBuildType) for the New Build dialog and the Build objects.
// Its package type is the key it is registered under, the root of its
// options' keypaths and the name of its settings file; its settings tree
// (a PropertyTree backed by that file) defines the options.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/collections.h"
#include "platform/com/oaidl.h"

class CXPropertyTree;

class CBuildUnitType {
public:
    // Bit 26: builds of the type can be built.
    static constexpr DWORD kBuildable = 0x4000000;
    // Either bit: the settings tree gets the standard tool items.
    static constexpr DWORD kExtendedDefaults = 0x3000000;

    // Takes a reference on the tree (may be null) and a copy of the targets.
    CBuildUnitType(const CString& name, const CString& fileTypesText, const CString& text3, const CString& text4,
                   const CString& advanceHandler, const CString& scriptsFolder, const CString& packageType,
                   const CString& description, const CString& page, CXPropertyTree* settings, DWORD flags,
                   const CString& version, const VARIANT& targets);
    virtual ~CBuildUnitType();
    CBuildUnitType(const CBuildUnitType&) = delete;
    CBuildUnitType& operator=(const CBuildUnitType&) = delete;

    CString m_name;
    CString m_fileTypesText;
    CStringList m_fileTypes;
    CString m_text3;
    CString m_text4;
    CString m_advanceHandler;
    CString m_scriptsFolder;
    CString m_packageType;
    CString m_description;
    CString m_page;
    CXPropertyTree* m_settings = nullptr;
    DWORD m_flags = 0;
    CString m_version;
    VARIANT m_targets;
};
