#pragma once

#include "platform/com/oaidl.h"
#include "platform/com/comutil.h"
#include "platform/com/oleauto.h"

#include <string>

class CObject;
struct CRuntimeClass;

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
// The same conversion as StringFromVariant, stored into `out`, which is returned.
std::u16string& StringFromOptionalVariant(const VARIANT& value, const char16_t* defaultValue, std::u16string& out);
// The text of a VT_BSTR value; any other type gives the empty string.
std::u16string BstrFromVariant(const VARIANT& value);
// As StringFromVariant, in the program's default code page.
std::string NarrowStringFromVariant(const VARIANT& value, const char* defaultValue);

// Results. A failed allocation gives a one-character empty string instead of null.
using vesk::com::AllocBstr;
BSTR AnsiToBstr(const char* text);
// On a fresh VARIANT: the previous content is not cleared.
void SetVariantString(VARIANT& value, const std::u16string& text);
// These clear the VARIANT first.
void SetVariantInt(VARIANT& value, LONG number);
void SetVariantBool(VARIANT& value, bool flag);

// The program object of class `cls` (or derived) held in the VARIANT, else null.
CObject* VariantToObject(const VARIANT& value, const CRuntimeClass* cls);
// The same, raising exception 1000 ("... Expected <Name> object.") otherwise.
CObject* GetObjectParam(const VARIANT& value, const std::u16string& param, const std::u16string& member,
                        const CRuntimeClass* cls);
// The dispatch held directly or by reference (no reference added), else null.
IDispatch* VariantToDispatch(const VARIANT& value);
