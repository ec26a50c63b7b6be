/*
 * Calls a script object's method by name through late binding, passing a path as its one argument
 * and ignoring the outcome.
 */
#include "editor/view/CallReleaseEditor.h"

#include "platform/com/oleauto.h"

void CallReleaseEditor(IDispatch* client, const CString& path)
{
    LPOLESTR name = const_cast<LPOLESTR>(u"ReleaseEditor");
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(client->GetIDsOfNames(IID_NULL, &name, 1, 0, &id))) return;
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocStringLen(path.GetString(), path.GetLength());
    DISPPARAMS params{&arg, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    client->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    VariantClear(&result);
    // Frees the string allocated above; Invoke leaves arguments with the caller.
    VariantClear(&arg);
}
