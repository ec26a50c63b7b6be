// A reference-counted automation object driven by a DispatchTable, with
// IDispatchEx on top: program objects derive from it and fill Table() in
// their constructor (or share one table among instances).
//
// With expandos enabled, GetDispID(fdexNameEnsure) adds members at run
// time. Their DISPIDs follow creation order from kFirstExpandoId; a deleted
// one keeps its DISPID, reads as VT_EMPTY, is skipped by GetNextDispID, and
// comes back when it is assigned again. GetNextDispID with fdexEnumAll lists
// the table's members, then the live expandos; fdexEnumDefault lists only the
// expandos. Calling an expando that holds an object calls that object's
// default member (how script functions stored on an object are run).
#pragma once

#include "platform/com/DispatchTable.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class DispatchObject : public IDispatchEx, public IProvideClassInfo {
public:
    static constexpr DISPID kFirstExpandoId = 0x40000000;

    DispatchObject();
    // Shares a table among instances; handlers get this object as target.
    explicit DispatchObject(std::shared_ptr<const DispatchTable> table);
    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excep, UINT* argErr) override;

    HRESULT GetDispID(BSTR name, DWORD grfdex, DISPID* id) override;
    HRESULT InvokeEx(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                     IServiceProvider* caller) override;
    HRESULT DeleteMemberByName(BSTR name, DWORD grfdex) override;
    HRESULT DeleteMemberByDispID(DISPID id) override;
    HRESULT GetMemberProperties(DISPID id, DWORD grfdexFetch, DWORD* grfdex) override;
    HRESULT GetMemberName(DISPID id, BSTR* name) override;
    HRESULT GetNextDispID(DWORD grfdex, DISPID id, DISPID* next) override;
    HRESULT GetNameSpaceParent(IUnknown** parent) override;

    // IProvideClassInfo, answered only after SetClassInfo.
    HRESULT GetClassInfo(ITypeInfo** info) override;

    // The object a shared table's handler runs on (the table's target is
    // always the DispatchObject).
    template <class T>
    static T* Self(const DispCall& call)
    {
        return static_cast<T*>(static_cast<DispatchObject*>(call.Target()));
    }

    // The object's identity (its IUnknown), e.g. as the outer object of a
    // ConnectionPointContainer.
    IUnknown* GetUnknown() { return static_cast<IDispatchEx*>(this); }

    const DispatchTable& GetTable() const { return shared_ ? *shared_ : own_; }
    void EnableExpandos(bool on) { expandos_ = on; }
    // The interface id and name the type information reports.
    void SetInterfaceInfo(REFIID iid, std::u16string name);
    // Makes IProvideClassInfo answer with a class of this CLSID whose event
    // interface (if any) is described by eventTable under eventIid.
    void SetClassInfo(REFCLSID clsid, std::u16string name, const DispatchTable* eventTable = nullptr,
                      const IID& eventIid = IID_NULL);

protected:
    virtual ~DispatchObject();
    DispatchTable& Table() { return own_; }
    // Further interfaces of a derived object (connection points and so on).
    virtual HRESULT QueryExtraInterface(REFIID riid, void** ppv);
    // Runs when the last reference goes, before the object is deleted.
    virtual void OnFinalRelease() {}

private:
    struct Expando {
        std::u16string name;
        VARIANT value;
        bool deleted;
    };

    Expando* FindExpando(DISPID id);
    HRESULT InvokeExpando(Expando& e, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                          IServiceProvider* caller);

    std::atomic<ULONG> refs_{1};
    DispatchTable own_;
    std::shared_ptr<const DispatchTable> shared_;
    bool expandos_ = false;
    std::vector<Expando> expandoList_;
    IID iid_ = IID_IDispatch;
    std::u16string interfaceName_;
    bool hasClassInfo_ = false;
    CLSID clsid_{};
    std::u16string className_;
    const DispatchTable* eventTable_ = nullptr;
    IID eventIid_{};
};
