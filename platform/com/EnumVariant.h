// An IEnumVARIANT over a copy of the given items, as a collection's
// DISPID_NEWENUM member returns it. Next hands out copies the caller clears.
#pragma once

#include "platform/com/oaidl.h"

#include <vector>

HRESULT CreateEnumVariant(const VARIANT* items, ULONG count, IEnumVARIANT** out);
// Takes ownership of the variants.
HRESULT CreateEnumVariant(std::vector<VARIANT>&& items, IEnumVARIANT** out);
