// What a property tree asks of the script objects behind its rows: the
// property that holds a row's value, and the option lists of its drop-down
// rows. The scripting side implements it and installs it once at start;
// until then no row has a script object to ask (values are not drawn, edits
// store nothing) and a drop-down row gets no entries.
#pragma once

#include "platform/base/CString.h"
#include "platform/com/oleauto.h"

#include <functional>

class CPropTreeScriptBridge {
public:
    // Property state flags.
    static constexpr DWORD kReadOnly = 0x01;
    static constexpr DWORD kModified = 0x20;
    static constexpr DWORD kInherited = 0x100;
    // The type of the two options of the default true/false list.
    static constexpr int kBooleanOption = 4;

    virtual ~CPropTreeScriptBridge() = default;

    // --- A property (a row's script object)
    virtual DWORD GetFlags(IDispatch* property) = 0;
    // The value as display text ("true"/"false" for booleans).
    virtual CString FormatValue(IDispatch* property) = 0;
    // The current value; the caller clears it.
    virtual VARIANT GetValue(IDispatch* property) = 0;
    // Runs the property's edit handler; its boolean answer.
    virtual bool RunEditHandler(IDispatch* property) = 0;
    // Stores a value the user gave (`optionName` null for typed text).
    virtual void SetValueFromEditor(IDispatch* property, const VARIANT& value, int editorCookie,
                                    LPCTSTR optionName) = 0;

    // --- Option lists
    // A new empty list and a new option, each with one reference for the caller.
    virtual IDispatch* NewList() = 0;
    virtual IDispatch* NewOption(LPCTSTR name, const VARIANT& value, int type, LPCTSTR description) = 0;
    // Appends an object to a list; the caller's reference passes to the list.
    virtual void AddToList(IDispatch* list, IDispatch* object) = 0;
    // Calls `visit` with every item of the list, in order.
    virtual void ForEachListItem(IDispatch* list, const std::function<void(const VARIANT&)>& visit) = 0;
    // When the value is an option: its object (not referenced), name and value
    // (the caller clears it).
    virtual bool ReadOption(const VARIANT& item, IDispatch** option, CString* name, VARIANT* value) = 0;

    // The installed bridge, or null.
    static CPropTreeScriptBridge* Installed();
    // Installs a bridge (null removes it); the previous one is returned.
    static CPropTreeScriptBridge* Install(CPropTreeScriptBridge* bridge);
};
