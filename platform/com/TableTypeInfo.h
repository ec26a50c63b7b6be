// Type information built from a member table, as much as script hosts read:
// for an interface its id, name and members (DISPID, name, invoke kind,
// parameter names, types and optional count, result type); for a class its
// CLSID and its default and event interfaces. Type libraries, type
// compilation and variable descriptions are not provided (E_NOTIMPL).
#pragma once

#include "platform/com/DispatchTable.h"

// A dispatch interface (TKIND_DISPATCH) describing the table's members.
// ITypeInfo::Invoke on it calls the instance's IDispatch::Invoke.
HRESULT CreateDispatchTypeInfo(const DispatchTable& table, REFIID iid, std::u16string_view name, ITypeInfo** out);
// A class (TKIND_COCLASS) whose default interface and, if given, default
// event (source) interface are the ones passed.
HRESULT CreateClassTypeInfo(REFCLSID clsid, std::u16string_view name, ITypeInfo* defaultInterface,
                            ITypeInfo* eventInterface, ITypeInfo** out);
