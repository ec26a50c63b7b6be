// Owning wrappers for interface pointers, BSTRs and VARIANTs, so program code
// does not pair AddRef/Release, SysAllocString/SysFreeString and
// VariantInit/VariantClear by hand.
#pragma once

#include "platform/com/objbase.h"
#include "platform/com/oaidl.h"

#include <memory>
#include <string_view>
#include <utility>

// Ties the lifetime of a COM reference, a string or a VARIANT to a C++ object: copying takes
// another reference or duplicates the data, and destruction frees what is still held. The pointer
// and string wrappers keep one raw member that is null when empty, and moving from them leaves
// null behind. The VARIANT wrapper derives from VARIANT, so it can be passed where one is
// expected. Attach and Detach hand ownership over as it stands, with no new reference or copy. The
// first two overload the address-of operator to empty themselves, so code that needs a wrapper's
// real address uses std::addressof.
template <class T>
class CComPtr {
public:
    CComPtr() = default;
    CComPtr(T* p) : p_(p)  // NOLINT: takes a reference of its own, like the original
    {
        if (p_) p_->AddRef();
    }
    CComPtr(const CComPtr& o) : CComPtr(o.p_) {}
    CComPtr(CComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~CComPtr() { Release(); }
    CComPtr& operator=(const CComPtr& o) { return *this = o.p_; }
    CComPtr& operator=(CComPtr&& o) noexcept
    {
        // Without this check a self-move would release the pointer and then store the null left
        // behind.
        if (this != std::addressof(o)) {
            Release();
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }
    CComPtr& operator=(T* p)
    {
        // The new reference is taken before the old one is dropped, so assigning the pointer
        // already held cannot destroy the object in between.
        if (p) p->AddRef();
        Release();
        p_ = p;
        return *this;
    }

    T* operator->() const { return p_; }
    operator T*() const { return p_; }
    // For out parameters; what was held is released first so that it cannot leak.
    T** operator&()
    {
        Release();
        return &p_;
    }
    T* Get() const { return p_; }

    void Release()
    {
        // p_ is null before the call, so a last release that leads back to this wrapper finds
        // nothing to release twice.
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    // Takes over a reference the caller owns.
    void Attach(T* p)
    {
        Release();
        p_ = p;
    }
    T* Detach() { return std::exchange(p_, nullptr); }
    HRESULT CopyTo(T** out) const
    {
        if (!out) return E_POINTER;
        *out = p_;
        if (p_) p_->AddRef();
        return S_OK;
    }
    template <class Q>
    HRESULT QueryInterface(Q** out) const
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!p_) return E_POINTER;
        return p_->QueryInterface(uuidof<Q>(), reinterpret_cast<void**>(out));
    }
    HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL)
    {
        Release();
        return ::CoCreateInstance(clsid, outer, context, uuidof<T>(), reinterpret_cast<void**>(&p_));
    }

private:
    T* p_ = nullptr;
};

class CComBSTR {
public:
    CComBSTR() = default;
    CComBSTR(LPCOLESTR text) : b_(SysAllocString(text)) {}  // NOLINT
    explicit CComBSTR(std::u16string_view text) : b_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    CComBSTR(const CComBSTR& o) : b_(o.Copy()) {}
    CComBSTR(CComBSTR&& o) noexcept : b_(std::exchange(o.b_, nullptr)) {}
    ~CComBSTR() { SysFreeString(b_); }
    CComBSTR& operator=(const CComBSTR& o)
    {
        if (this != std::addressof(o)) Attach(o.Copy());
        return *this;
    }
    CComBSTR& operator=(CComBSTR&& o) noexcept
    {
        if (this != std::addressof(o)) Attach(std::exchange(o.b_, nullptr));
        return *this;
    }

    operator BSTR() const { return b_; }
    // For out parameters; the old string is freed first.
    BSTR* operator&()
    {
        Empty();
        return &b_;
    }
    UINT Length() const { return SysStringLen(b_); }
    std::u16string_view View() const { return {b_ ? b_ : u"", Length()}; }
    // Copies by byte count, so embedded nulls and odd lengths survive: a 3-byte string has a
    // Length() of 1, and copying by characters would keep only 2 bytes.
    BSTR Copy() const { return b_ ? SysAllocStringByteLen(reinterpret_cast<LPCSTR>(b_), SysStringByteLen(b_)) : nullptr; }
    void Attach(BSTR b)
    {
        // Attaching the string already held would otherwise free it and keep the dead pointer.
        if (b == b_) return;
        SysFreeString(b_);
        b_ = b;
    }
    BSTR Detach() { return std::exchange(b_, nullptr); }
    void Empty() { Attach(nullptr); }

private:
    BSTR b_ = nullptr;
};

class CComVariant : public VARIANT {
public:
    CComVariant() { VariantInit(this); }
    CComVariant(const VARIANT& v)  // NOLINT
    {
        // VariantCopy clears its destination first, so the raw memory must be a valid empty
        // VARIANT by then.
        VariantInit(this);
        VariantCopy(this, &v);
    }
    CComVariant(const CComVariant& v) : CComVariant(static_cast<const VARIANT&>(v)) {}
    CComVariant(LONG value) { Set(VT_I4).lVal = value; }  // NOLINT
    CComVariant(double value) { Set(VT_R8).dblVal = value; }  // NOLINT
    CComVariant(bool value) { Set(VT_BOOL).boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; }  // NOLINT
    CComVariant(LPCOLESTR text) { Set(VT_BSTR).bstrVal = SysAllocString(text ? text : u""); }  // NOLINT
    CComVariant(std::u16string_view text)  // NOLINT
    {
        Set(VT_BSTR).bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
    CComVariant(IDispatch* object)  // NOLINT
    {
        Set(VT_DISPATCH).pdispVal = object;
        if (object) object->AddRef();
    }
    ~CComVariant() { VariantClear(this); }
    CComVariant& operator=(const CComVariant& v)
    {
        VariantCopy(this, &v);
        return *this;
    }
    CComVariant& operator=(const VARIANT& v)
    {
        VariantCopy(this, &v);
        return *this;
    }

    HRESULT Clear() { return VariantClear(this); }
    HRESULT ChangeType(VARTYPE type, const VARIANT* from = nullptr)
    {
        // With no source given, the value is converted in place.
        return VariantChangeType(this, from ? from : this, 0, type);
    }
    // Moves the value out; this becomes VT_EMPTY.
    HRESULT Detach(VARIANT* out)
    {
        if (!out) return E_POINTER;
        // out is cleared here, so it must already be an initialised VARIANT, unlike in CopyTo.
        const HRESULT hr = VariantClear(out);
        if (FAILED(hr)) return hr;
        *out = *static_cast<VARIANT*>(this);
        // Resetting the type is enough: the destructor's VariantClear then frees nothing, and out
        // is the sole owner.
        vt = VT_EMPTY;
        return S_OK;
    }
    HRESULT CopyTo(VARIANT* out) const
    {
        if (!out) return E_POINTER;
        // Whatever out held is overwritten without being freed, so it may be raw memory but must
        // not own anything.
        VariantInit(out);
        return VariantCopy(out, this);
    }

private:
    // Meant for constructors, where the base is still raw memory: it frees nothing and zeroes the
    // payload before the caller stores a value.
    VARIANT& Set(VARTYPE type)
    {
        VariantInit(this);
        vt = type;
        llVal = 0;
        return *this;
    }
};
