/*
 * Serves the IMoniker calls that need no data of a derived class: composition, common prefix and
 * relative path go to free moniker functions, with this object as the first moniker. An object
 * deletes itself when its last reference is released.
 */
#include "platform/com/SystemMoniker.h"

HRESULT SystemMoniker::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    // IMoniker derives from the other three in a single chain, so one pointer serves them all.
    if (riid == IID_IUnknown || riid == IID_IPersist || riid == IID_IPersistStream || riid == IID_IMoniker) {
        *ppv = static_cast<IMoniker*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG SystemMoniker::Release()
{
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

HRESULT SystemMoniker::Reduce(IBindCtx*, DWORD, IMoniker** left, IMoniker** reduced)
{
    if (!reduced) return E_POINTER;
    if (left) *left = nullptr;
    *reduced = this;
    AddRef();
    return MK_S_REDUCED_TO_SELF;
}

HRESULT SystemMoniker::ComposeWith(IMoniker* right, BOOL onlyIfNotGeneric, IMoniker** composite)
{
    if (!composite) return E_INVALIDARG;
    *composite = nullptr;
    if (!right) return E_INVALIDARG;
    // A generic composite is the only kind built here, so a caller that rules it out gets an error
    // and a null composite.
    if (onlyIfNotGeneric) return MK_E_NEEDGENERIC;
    return CreateGenericComposite(this, right, composite);
}

HRESULT SystemMoniker::CommonPrefixWith(IMoniker* other, IMoniker** prefix)
{
    return MonikerCommonPrefixWith(this, other, prefix);
}

HRESULT SystemMoniker::RelativePathTo(IMoniker* other, IMoniker** relative)
{
    return MonikerRelativePathTo(this, other, relative, TRUE);
}

HRESULT SystemMoniker::ParseDisplayName(IBindCtx*, IMoniker*, LPOLESTR, ULONG* eaten, IMoniker** result)
{
    if (eaten) *eaten = 0;
    if (result) *result = nullptr;
    return E_NOTIMPL;
}
