#pragma once

#include "platform/com/oaidl.h"
#include "platform/com/oleauto.h"

#include <map>

class CArchive;
class CObject;

// Links a stored program object to the IDispatch that scripts hold. A program
// object that can be written into an archive derives from CObject and this.
class ScriptObjectLink {
public:
    virtual IDispatch* GetLinkedDispatch() = 0; // no added reference
protected:
    ~ScriptObjectLink() = default;
};

// The program object behind a dispatch, or null for a foreign one. Detection
// is direct (the object answers for itself), so script threads share no state.
CObject* DispatchToObject(IDispatch* dispatch);

using ObjectsReadMap = std::map<CObject*, IDispatch*>;

void WriteVariant(const VARIANT& value, CArchive& ar);
void ReadVariant(CArchive& ar, VARIANT& value, ObjectsReadMap& objectsRead);
