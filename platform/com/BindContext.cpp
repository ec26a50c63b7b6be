/*
 * A reference-counted context that keeps objects alive for a binding operation, together with its
 * options and a table of named parameters. Each entry in the bound list or the parameter table
 * owns one reference, given up when the entry is revoked or replaced or the context is destroyed.
 */
#include "platform/com/BindContext.h"

#include <algorithm>
#include <cstring>

HRESULT CreateBindCtx(DWORD reserved, IBindCtx** context)
{
    if (!context) return E_INVALIDARG;
    *context = nullptr;
    if (reserved != 0) return E_INVALIDARG;
    return BindContext::Create(context);
}

HRESULT BindContext::Create(IBindCtx** out)
{
    *out = new (std::nothrow) BindContext;
    return *out ? S_OK : E_OUTOFMEMORY;
}

BindContext::~BindContext()
{
    ReleaseBoundObjects();
    for (auto& [key, object] : params_) object->Release();
}

HRESULT BindContext::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IBindCtx) {
        *ppv = static_cast<IBindCtx*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG BindContext::AddRef() { return ++refs_; }

ULONG BindContext::Release()
{
    // Kept in a local because refs_ is gone once the object deletes itself.
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

HRESULT BindContext::RegisterObjectBound(IUnknown* object)
{
    if (!object) return E_INVALIDARG;
    object->AddRef();
    // Duplicates are allowed: an object registered twice holds two references and must be revoked
    // twice.
    bound_.push_back(object);
    return S_OK;
}

HRESULT BindContext::RevokeObjectBound(IUnknown* object)
{
    if (!object) return E_INVALIDARG;
    const auto it = std::find(bound_.begin(), bound_.end(), object);
    if (it == bound_.end()) return MK_E_NOTBOUND;
    // Removed before the release, so code run by Release finds the list already up to date.
    bound_.erase(it);
    object->Release();
    return S_OK;
}

HRESULT BindContext::ReleaseBoundObjects()
{
    std::vector<IUnknown*> objects;
    // The list is emptied first, so an object that calls back into the context while being
    // released cannot disturb this loop.
    objects.swap(bound_);
    for (IUnknown* object : objects) object->Release();
    return S_OK;
}

HRESULT BindContext::SetBindOptions(BIND_OPTS* options)
{
    if (!options) return E_INVALIDARG;
    // Copies no more than the caller's structure claims to hold; with a shorter one the remaining
    // options keep their values.
    std::memcpy(&options_, options, std::min<size_t>(options->cbStruct, sizeof options_));
    // The copy brought in the caller's size, so the own size is restored.
    options_.cbStruct = sizeof options_;
    return S_OK;
}

HRESULT BindContext::GetBindOptions(BIND_OPTS* options)
{
    if (!options) return E_INVALIDARG;
    // Saved because the assignment below overwrites it.
    const DWORD size = options->cbStruct;
    if (size < sizeof options_) return E_INVALIDARG;
    *options = options_;
    options->cbStruct = size;
    return S_OK;
}

HRESULT BindContext::GetRunningObjectTable(IRunningObjectTable** table)
{
    if (!table) return E_INVALIDARG;
    *table = nullptr;
    return E_NOTIMPL;
}

HRESULT BindContext::RegisterObjectParam(LPOLESTR key, IUnknown* object)
{
    if (!key || !object) return E_INVALIDARG;
    // Taken before the old reference is dropped, so registering the same object again under its
    // key cannot destroy it.
    object->AddRef();
    // A new key gets a null slot here, which the next line skips.
    IUnknown*& slot = params_[key];
    if (slot) slot->Release();
    slot = object;
    return S_OK;
}

HRESULT BindContext::GetObjectParam(LPOLESTR key, IUnknown** object)
{
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    if (!key) return E_INVALIDARG;
    const auto it = params_.find(key);
    if (it == params_.end()) return E_FAIL;
    *object = it->second;
    (*object)->AddRef();
    return S_OK;
}

HRESULT BindContext::EnumObjectParam(IEnumString** keys)
{
    if (!keys) return E_INVALIDARG;
    *keys = nullptr;
    return E_NOTIMPL;
}

HRESULT BindContext::RevokeObjectParam(LPOLESTR key)
{
    if (!key) return E_INVALIDARG;
    const auto it = params_.find(key);
    // An unknown key is no error here, unlike an unknown object in RevokeObjectBound.
    if (it == params_.end()) return S_FALSE;
    it->second->Release();
    params_.erase(it);
    return S_OK;
}
