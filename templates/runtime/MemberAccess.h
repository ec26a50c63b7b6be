// Reading and writing members of template data objects (expando objects
// whose members may be such objects again), by name and by dotted path.
// Lookup flags are those of GetDispID: 1 case-sensitive, 2 create.
#pragma once

#include "platform/com/oaidl.h"

#include <string>

class COutputEdit;

bool GetMember(const std::u16string& name, IDispatchEx* object, VARIANT* out, DWORD flags);
bool SetMember(const std::u16string& name, IDispatchEx* object, const VARIANT& value, DWORD flags);
bool SetStringMember(const std::u16string& name, IDispatchEx* object, const std::u16string& text, DWORD flags);
// On success the text becomes the value as a string; an empty or
// unconvertible value leaves it as it was.
bool GetStringMember(const std::u16string& name, IDispatchEx* object, DWORD flags, std::u16string& text);
bool GetIntMember(const std::u16string& name, IDispatchEx* object, DWORD flags, long& value);
// The member as an object (no reference for the caller): an empty member
// becomes a new object, a literal too (its text kept in "__constructor",
// with two warning lines unless the path is under "__attributes").
IDispatchEx* GetObjectMember(const std::u16string& name, IDispatchEx* object, DWORD flags,
                             const std::u16string& pathText, COutputEdit* output);
// The object holding the last piece of a dotted path, or null; `last` gets
// that piece.
IDispatchEx* WalkMemberPath(const std::u16string& path, IDispatchEx* start, DWORD flags, COutputEdit* output,
                            std::u16string& last);
