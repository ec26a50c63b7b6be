// An automation object with no fixed members: every member is added at run
// time by name and holds one VARIANT. Template data lives in such objects;
// scripts see plain objects whose properties can be added, read, deleted,
// enumerated and called.
//
// Members get DISPIDs 0, 1, 2 ... in creation order. A deleted member keeps
// its record and DISPID, reads as empty, is skipped by enumeration and comes
// back with the same DISPID when a value is put into it again.
#pragma once

#include "platform/com/oaidl.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CIDispatchExEntry {
public:
    explicit CIDispatchExEntry(std::u16string name, DISPID id);
    virtual ~CIDispatchExEntry();
    CIDispatchExEntry(const CIDispatchExEntry&) = delete;
    CIDispatchExEntry& operator=(const CIDispatchExEntry&) = delete;

    std::u16string name;
    VARIANT value;
    DISPID dispid;
    bool deleted = false;
};

class IDispatchExImpl : public IDispatchEx {
public:
    // One reference, held by the creator.
    IDispatchExImpl();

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

    // Whether an object is one of these (its members can be walked).
    static IDispatchExImpl* FromDispatch(IDispatch* object);

protected:
    virtual ~IDispatchExImpl();
    // A put may be refused by clearing `allow`.
    virtual void OnBeforePut(const std::u16string& name, const VARIANT& value, bool& allow);
    virtual void OnAfterPut(const std::u16string& name, const VARIANT& value);
    virtual CIDispatchExEntry* FindEntry(std::u16string_view name, DWORD flags);

private:
    CIDispatchExEntry* ById(DISPID id);
    HRESULT Call(CIDispatchExEntry& entry, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excep);

    // A value object can reach another thread through the Host's globals.
    std::atomic<ULONG> refs_{1};
    DISPID next_ = 0;
    std::vector<std::unique_ptr<CIDispatchExEntry>> entries_; // creation order
    std::map<DISPID, CIDispatchExEntry*> byId_;
    bool constructed_ = false;
};
