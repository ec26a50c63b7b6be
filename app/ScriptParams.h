#pragma once

#include "platform/com/oaidl.h"
#include "platform/com/oleauto.h"

#include <string>

class CObject;

// Set by a program object's `type` getter; per thread, since script threads
// ask their own objects at the same time.
extern thread_local CObject* g_pLastTypedObject;

CObject* DispatchToObject(IDispatch* dispatch);

// Raise the dispatch exception 1000 that the calling script can catch.
LONG GetIntParam(const VARIANT& value, const std::u16string& param, const std::u16string& member);
bool GetBoolParam(const VARIANT& value, const std::u16string& param, const std::u16string& member);
std::u16string GetStringParam(const VARIANT& value, const std::u16string& param, const std::u16string& member);

// Never raise: the default stands for a missing or unconvertible value.
LONG VariantToInt(const VARIANT& value, LONG defaultValue);
LONG OptionalIntParam(const VARIANT& value, LONG defaultValue);
LONG IntFromVariant(const VARIANT& value);
bool VariantToBool(const VARIANT& value, bool defaultValue);
bool OptionalBoolParam(const VARIANT& value, bool defaultValue);
std::u16string StringFromVariant(const VARIANT& value, const char16_t* defaultValue);
