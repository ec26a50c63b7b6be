// What the property tree controls ask of the script objects behind their
// rows, answered by the program's own objects: a row's object is a Property
// (CXProperty), a drop-down row's choices a List (CXList) of Option
// (CXOption) objects.
#pragma once

#include "controls/CPropTreeScriptBridge.h"

class CXPropertyBridge : public CPropTreeScriptBridge {
public:
    // The one bridge of the program, installed for the property trees (again
    // after a test or another owner replaced it).
    static void InstallForProgram();

    DWORD GetFlags(IDispatch* property) override;
    CString FormatValue(IDispatch* property) override;
    VARIANT GetValue(IDispatch* property) override;
    bool RunEditHandler(IDispatch* property) override;
    void SetValueFromEditor(IDispatch* property, const VARIANT& value, int editorCookie, LPCTSTR optionName) override;
    IDispatch* NewList() override;
    IDispatch* NewOption(LPCTSTR name, const VARIANT& value, int type, LPCTSTR description) override;
    void AddToList(IDispatch* list, IDispatch* object) override;
    void ForEachListItem(IDispatch* list, const std::function<void(const VARIANT&)>& visit) override;
    bool ReadOption(const VARIANT& item, IDispatch** option, CString* name, VARIANT* value) override;
};
