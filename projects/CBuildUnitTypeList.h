// The program's registry of build types: every type in the order scripts
// registered it, and a look-up by the key each is registered under (its
// package type; a later type with the same key takes the look-up, the list
// keeps both). Scripts fill it at start-up from their own threads while the
// dialogs and Build objects read it, so every use takes its lock.
#pragma once

#include "platform/base/CString.h"

#include <mutex>
#include <vector>

class CBuildUnitType;

class CBuildUnitTypeList {
public:
    CBuildUnitTypeList() = default;
    // Deletes every type it holds.
    ~CBuildUnitTypeList();
    CBuildUnitTypeList(const CBuildUnitTypeList&) = delete;
    CBuildUnitTypeList& operator=(const CBuildUnitTypeList&) = delete;

    // The list takes the type.
    void Add(CBuildUnitType* type);
    // The type registered last under the key (case counts), or null.
    CBuildUnitType* Find(const CString& key) const;
    // The types in registration order.
    std::vector<CBuildUnitType*> Types() const;
    // Deletes every type (the scripts' clean-up at program end).
    void RemoveAll();

private:
    mutable std::mutex m_lock;
    std::vector<CBuildUnitType*> m_types;
};

// The one registry of the program.
CBuildUnitTypeList& GetBuildUnitTypes();

// Registers a stand-in type for a build type that is missing: its title is
// "Error[" + name + "]" and its description says what went wrong; it cannot
// be built. Answers it (the registry owns it).
CBuildUnitType* AddErrorBuildType(const CString& requestedName);
// The registered type named "Error", registered when missing.
CBuildUnitType* GetDefaultBuildType();
