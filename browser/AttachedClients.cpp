/*
 * Keeps one counted reference to each attached client, from Attach until it is detached, released
 * in bulk or the holder is destroyed.
 */
#include "browser/AttachedClients.h"

#include "editor/view/CallReleaseEditor.h"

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
    // The local list now owns the references. A Detach during the call finds nothing and returns,
    // so the client is released once, here.
    for (IDispatch* client : clients) {
        CallReleaseEditor(client, path);
        client->Release();
    }
}
