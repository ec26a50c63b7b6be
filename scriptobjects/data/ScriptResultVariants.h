// The VARIANTs the file objects hand back to scripts.
#pragma once

#include "platform/com/oaidl.h"

class CCmdTarget;

// An empty result.
VARIANT EmptyVariant();
// The object's dispatch as a result: it takes over the new object's one
// reference.
VARIANT DispatchVariant(CCmdTarget* object);
