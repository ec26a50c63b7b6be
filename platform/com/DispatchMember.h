// A member of an automation object reached by its name, as a script reaches
// it: read as a property or called as a method, the arguments given first
// to last.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/oaidl.h"

#include <initializer_list>

class DispatchMember {
public:
    // The object's answer (its result in `result`, which may be null).
    static HRESULT Invoke(IDispatch* object, const char16_t* name, WORD flags, std::initializer_list<CComVariant> args,
                          VARIANT* result, LCID lcid = 0x400);
    // The property's value, empty when the object has none by that name.
    static CComVariant Get(IDispatch* object, const char16_t* name);
    // The method's result, empty when the call failed.
    static CComVariant Call(IDispatch* object, const char16_t* name, std::initializer_list<CComVariant> args = {});
};
