// Named values a script object carries for its scripts (getProperty,
// setProperty, removeProperty), keyed by name with its case, each value a
// VARIANT the map owns. Stored as name/value pairs (the value in the VARIANT
// archive form, objects as stored objects) ended by an empty name.
#pragma once

#include "platform/com/oaidl.h"

#include <map>
#include <string>

class CArchive;
class DispCall;

class ScriptPropertyMap {
public:
    ScriptPropertyMap() = default;
    ~ScriptPropertyMap();
    ScriptPropertyMap(const ScriptPropertyMap&) = delete;
    ScriptPropertyMap& operator=(const ScriptPropertyMap&) = delete;

    // A copy of the value; else a copy of `fallback` (null: empty).
    VARIANT Get(const std::u16string& name, const VARIANT* fallback) const;
    // Stores a copy, freeing the value it replaces.
    void Set(const std::u16string& name, const VARIANT& value);
    // Takes the value out and hands it to the caller; empty when none.
    VARIANT Remove(const std::u16string& name);
    void Clear();
    size_t Count() const { return m_values.size(); }

    // The script members over the map: getProperty(name, default) answers
    // the copy; setProperty(name, value) stores it and answers true;
    // removeProperty(name) answers what it took out.
    void GetMember(DispCall& call) const;
    void SetMember(DispCall& call);
    void RemoveMember(DispCall& call);

    void Store(CArchive& ar) const;
    // Replaces the values with the pairs read up to the empty name. An
    // archive error passes on; the values read before it are kept.
    void Load(CArchive& ar);

private:
    std::map<std::u16string, VARIANT> m_values;
};
