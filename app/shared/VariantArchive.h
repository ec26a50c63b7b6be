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


using ObjectsReadMap = std::map<CObject*, IDispatch*>;

void WriteVariant(const VARIANT& value, CArchive& ar);
void ReadVariant(CArchive& ar, VARIANT& value, ObjectsReadMap& objectsRead);
