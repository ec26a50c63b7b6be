// Everything of the object layer that program code written for OLE
// automation includes: the runtime, the interfaces and the automation data.
#pragma once

#include "platform/com/objbase.h"
#include "platform/com/oaidl.h"
#include "platform/com/objidl.h"
#include "platform/com/oleauto.h"
