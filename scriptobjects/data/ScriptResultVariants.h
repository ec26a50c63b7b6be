// The VARIANTs the file and code-insight objects hand back to scripts.
#pragma once

#include "platform/com/oaidl.h"

#include <string>

class CCmdTarget;

// An empty result.
VARIANT EmptyVariant();
// The object's dispatch as a result: it takes over the new object's one
// reference.
VARIANT DispatchVariant(CCmdTarget* object);
// The dispatch as a result, taking over the caller's reference; an empty
// result for none.
VARIANT DispatchVariant(IDispatch* object);
// A new Association of the two texts as a result.
VARIANT AssociationVariant(const std::u16string& key, const std::u16string& value);
