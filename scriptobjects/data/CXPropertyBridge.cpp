/*
 * Answers what the property tree controls ask about their rows by casting each IDispatch back to
 * its C++ class and forwarding the call. An object of another class yields an empty answer: zero
 * flags, an empty text, VT_EMPTY or false. Reading, showing, editing and setting a property can
 * run script handlers, so those calls go through Guarded, which turns an exception into that same
 * empty answer. The list members build and walk the choices of a drop-down row.
 */
#include "scriptobjects/data/CXPropertyBridge.h"

#include "scriptobjects/data/CXOption.h"
#include "scriptobjects/data/CXProperty.h"

#include "app/shared/CXList.h"
#include "app/shared/ScriptParams.h"
#include "platform/com/DispatchTable.h"
#include "platform/mfc/CException.h"

namespace {

// A row's object when it is a property; an object of another kind is no
// property (its row shows and stores nothing).
CXProperty* PropertyOf(IDispatch* object) { return dynamic_cast<CXProperty*>(DispatchToObject(object)); }

CXList* ListOf(IDispatch* object) { return dynamic_cast<CXList*>(DispatchToObject(object)); }

// The trees ask while they paint and while the user edits: a value that
// cannot be read or shown costs that row its text, never the window.
template <class Work, class Fallback>
auto Guarded(Work work, Fallback fallback) -> decltype(work())
{
    try {
        return work();
    } catch (CException* e) {
        // MFC exceptions are thrown as pointers, so the catcher has to free the object;
        // DispatchException is caught by reference and needs no such step.
        e->Delete();
    } catch (const DispatchException&) {
    }
    return fallback();
}

} // namespace

void CXPropertyBridge::InstallForProgram()
{
    // Built on the first call and kept until the program ends, so the pointer given to Install
    // stays valid however often this runs.
    static CXPropertyBridge bridge;
    CPropTreeScriptBridge::Install(&bridge);
}

DWORD CXPropertyBridge::GetFlags(IDispatch* object)
{
    CXProperty* property = PropertyOf(object);
    return property ? property->GetOptions() : 0;
}

CString CXPropertyBridge::FormatValue(IDispatch* object)
{
    CXProperty* property = PropertyOf(object);
    if (!property) return CString();
    return Guarded([&] { return property->FormatValue(); }, [] { return CString(); });
}

VARIANT CXPropertyBridge::GetValue(IDispatch* object)
{
    auto empty = [] {
        VARIANT none;
        VariantInit(&none);
        return none;
    };
    CXProperty* property = PropertyOf(object);
    if (!property) return empty();
    return Guarded([&] { return property->GetValue(); }, empty);
}

bool CXPropertyBridge::RunEditHandler(IDispatch* object)
{
    CXProperty* property = PropertyOf(object);
    return property && Guarded([&] { return property->Edit(); }, [] { return false; });
}

void CXPropertyBridge::SetValueFromEditor(IDispatch* object, const VARIANT& value, int editorCookie,
                                          LPCTSTR optionName)
{
    if (CXProperty* property = PropertyOf(object))
        Guarded([&] { return property->SetValueFromEditor(value, editorCookie, optionName); }, [] { return false; });
}

// The new object starts with one reference and GetIDispatch(FALSE) adds none, so that one passes
// to the caller. NewOption hands out its object in the same way.
IDispatch* CXPropertyBridge::NewList() { return (new CXList)->GetIDispatch(FALSE); }

IDispatch* CXPropertyBridge::NewOption(LPCTSTR name, const VARIANT& value, int type, LPCTSTR description)
{
    return (new CXOption(name, value, type, description))->GetIDispatch(FALSE);
}

void CXPropertyBridge::AddToList(IDispatch* list, IDispatch* object)
{
    if (CXList* target = ListOf(list)) {
        target->AddObject(object, false);
        return;
    }
    // Nothing takes the reference: it goes.
    if (object) object->Release();
}

void CXPropertyBridge::ForEachListItem(IDispatch* list, const std::function<void(const VARIANT&)>& visit)
{
    CXList* source = ListOf(list);
    if (!source) return;
    for (POSITION pos = source->GetHeadPosition(); pos;)
        if (const VARIANT* item = source->GetNext(pos)) visit(*item);
}

bool CXPropertyBridge::ReadOption(const VARIANT& item, IDispatch** option, CString* name, VARIANT* value)
{
    auto* found = dynamic_cast<CXOption*>(VariantToObject(item, RUNTIME_CLASS(CXOption)));
    if (!found) return false;
    // No reference is added: the pointer is good only while something else, such as the item,
    // holds the option. Callers pass null for the outputs they don't need.
    if (option) *option = found->GetIDispatch(FALSE);
    if (name) *name = found->Name();
    if (value) VariantCopy(value, &found->Value());
    return true;
}
