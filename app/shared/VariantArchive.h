#pragma once

#include "platform/com/oaidl.h"
#include "platform/com/oleauto.h"

#include <functional>
#include <map>

class CArchive;
class CString;
class CObject;

// Links a stored program object to the IDispatch that scripts hold. A program
// object that can be written into an archive derives from CObject and this.
class ScriptObjectLink {
public:
    virtual IDispatch* GetLinkedDispatch() = 0; // no added reference
protected:
    ~ScriptObjectLink() = default;
};


// The objects already read from one archive, for the references to them
// later in the same archive. The archive can hand out any of them again
// until the read is done, so the table keeps each alive until then: a script
// object through a reference of its own, and an object no script can hold
// (an entry with a null dispatch) by owning it.
class ObjectsReadMap : public std::map<CObject*, IDispatch*> {
public:
    ObjectsReadMap() = default;
    ~ObjectsReadMap();
    ObjectsReadMap(const ObjectsReadMap&) = delete;
    ObjectsReadMap& operator=(const ObjectsReadMap&) = delete;
};

void WriteVariant(const VARIANT& value, CArchive& ar);
void ReadVariant(CArchive& ar, VARIANT& value, ObjectsReadMap& objectsRead);
// Reads (name, VARIANT) entries up to the empty name, as the project file and
// the package record store their properties. Each value is a new heap VARIANT
// that `store` takes over; a value that cannot be read is freed, and the
// archive's exception passes on.
void ReadNamedVariants(CArchive& ar, ObjectsReadMap& objectsRead,
                       const std::function<void(const CString& name, VARIANT* value)>& store);
