// Variant helpers shared by the layer's variant, array and coercion sources.
#pragma once

#include "platform/com/oleauto.h"

#include <cstddef>

namespace vesk::com {

bool IsValidScalarType(VARTYPE t);
bool IsValidVariantType(VARTYPE vt);

// Bytes of one value of a scalar type, 0 for types without a fixed size.
inline std::size_t ScalarSize(VARTYPE t)
{
    switch (t) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: return 4;
    case VT_R8: case VT_CY: case VT_DATE: case VT_I8: case VT_UI8: return 8;
    case VT_BSTR: case VT_DISPATCH: case VT_UNKNOWN: return sizeof(void*);
    case VT_VARIANT: return sizeof(VARIANT);
    case VT_DECIMAL: return sizeof(DECIMAL);
    default: return 0;
    }
}

}  // namespace vesk::com
