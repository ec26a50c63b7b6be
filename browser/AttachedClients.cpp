#include "browser/AttachedClients.h"

#include "platform/com/oleauto.h"

#include <algorithm>

AttachedClients::~AttachedClients()
{
    for (IDispatch* client : clients_) client->Release();
}

void AttachedClients::Attach(IDispatch* client)
{
    if (!client || std::find(clients_.begin(), clients_.end(), client) != clients_.end()) return;
    client->AddRef();
    clients_.push_back(client);
}

void AttachedClients::Detach(IDispatch* client)
{
    const auto it = std::find(clients_.begin(), clients_.end(), client);
    if (it == clients_.end()) return;
    clients_.erase(it);
    client->Release();
}

void AttachedClients::ReleaseAll(const CString& path)
{
    // An object's ReleaseEditor may detach it again: the list is taken first.
    const std::vector<IDispatch*> clients = std::move(clients_);
    clients_.clear();
    for (IDispatch* client : clients) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(u"ReleaseEditor")};
        DISPID id = 0;
        if (SUCCEEDED(client->GetIDsOfNames(IID_NULL, names, 1, 0x400, &id))) {
            VARIANT arg;
            VariantInit(&arg);
            arg.vt = VT_BSTR;
            arg.bstrVal = SysAllocStringLen(path.GetString(), path.GetLength());
            DISPPARAMS params{&arg, nullptr, 1, 0};
            VARIANT result;
            VariantInit(&result);
            client->Invoke(id, IID_NULL, 0x400, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
            VariantClear(&result);
            VariantClear(&arg);
        }
        client->Release();
    }
}
