#include "scripting/objects/ScriptGlobals.h"

#include "app/shared/CXMap.h"
#include "app/shared/NamedScriptObjects.h"
#include "app/shared/ScriptParams.h"
#include "platform/base/collections.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CCmdTarget.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {

// Recursive: a Map member working under the lock may let go of a value whose
// release reaches the globals again on the same thread.
std::recursive_mutex g_globalsLock;
// Name to heap VARIANT, the table owning each; the Map of getGlobalMap
// works on this table itself.
CMapStringToPtr& Globals()
{
    static auto* globals = new CMapStringToPtr(17);
    return *globals;
}

VARIANT* Find(const std::u16string& name)
{
    void* item = nullptr;
    return Globals().Lookup(name.c_str(), item) ? static_cast<VARIANT*>(item) : nullptr;
}

// Clears and frees a value taken out of the table.
void Free(VARIANT* value)
{
    if (!value) return;
    VariantClear(value);
    delete value;
}

// The value as it is stored: by-reference values read through, program
// objects by their own IDispatch.
void StoredCopy(const VARIANT& value, VARIANT& out)
{
    VariantInit(&out);
    if (FAILED(VariantCopyInd(&out, const_cast<VARIANT*>(&value)))) return;
    if (V_VT(&out) != VT_DISPATCH || !out.pdispVal) return;
    auto* target = dynamic_cast<CCmdTarget*>(DispatchToObject(out.pdispVal));
    if (!target) return;
    IDispatch* own = target->GetIDispatch(FALSE);
    if (!own || own == out.pdispVal) return;
    own->AddRef();
    out.pdispVal->Release();
    out.pdispVal = own;
}

// The Map over the globals: a Map wrapping the table, every call of which
// runs under the globals' lock, so scripts on several threads see the table
// whole. The Map's own members do the work.
class GlobalsMap final : public IDispatch {
public:
    GlobalsMap() : m_map((new CXMap(&Globals()))->GetIDispatch(FALSE)) {}
    GlobalsMap(const GlobalsMap&) = delete;
    GlobalsMap& operator=(const GlobalsMap&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }
    HRESULT GetTypeInfoCount(UINT* count) override { return m_map->GetTypeInfoCount(count); }
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override
    {
        return m_map->GetTypeInfo(index, lcid, info);
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override
    {
        return m_map->GetIDsOfNames(riid, names, count, lcid, ids);
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excep, UINT* argErr) override
    {
        std::lock_guard lock(g_globalsLock);
        return m_map->Invoke(id, riid, lcid, flags, params, result, excep, argErr);
    }

private:
    ~GlobalsMap() { m_map->Release(); }

    std::atomic<ULONG> m_refs{1};
    IDispatch* m_map;
};

} // namespace

void SetScriptGlobal(const std::u16string& name, const VARIANT& value)
{
    auto* stored = new VARIANT;
    StoredCopy(value, *stored);
    VARIANT* old = nullptr;
    {
        std::lock_guard lock(g_globalsLock);
        old = Find(name);
        Globals().SetAt(name.c_str(), stored);
    }
    Free(old); // outside the lock: an object's release may run its code
}

bool GetScriptGlobal(const std::u16string& name, VARIANT& out)
{
    VariantClear(&out);
    std::lock_guard lock(g_globalsLock);
    VARIANT* value = Find(name);
    if (!value) return false;
    // Copying only adds references; it runs no object's code.
    return SUCCEEDED(VariantCopy(&out, value));
}

namespace {
// The editor finds the debugger a script stored with Host.setGlobal.
const bool kNamedFallback = (SetNamedScriptObjectFallback(&GetScriptGlobal), true);
} // namespace

bool RemoveScriptGlobal(const std::u16string& name)
{
    VARIANT* old = nullptr;
    {
        std::lock_guard lock(g_globalsLock);
        void* item = nullptr;
        if (!Globals().Lookup(name.c_str(), item)) return false;
        Globals().RemoveKey(name.c_str());
        old = static_cast<VARIANT*>(item);
    }
    Free(old);
    return true;
}

IDispatch* GetScriptGlobalObject(const std::u16string& name)
{
    std::lock_guard lock(g_globalsLock);
    VARIANT* value = Find(name);
    if (!value || V_VT(value) != VT_DISPATCH || !value->pdispVal) return nullptr;
    value->pdispVal->AddRef();
    return value->pdispVal;
}

size_t CountScriptGlobals()
{
    std::lock_guard lock(g_globalsLock);
    return static_cast<size_t>(Globals().GetCount());
}

IDispatch* NewScriptGlobalsMap() { return new GlobalsMap; }

void ReleaseScriptGlobals()
{
    std::vector<VARIANT*> taken;
    {
        std::lock_guard lock(g_globalsLock);
        for (auto* pair = Globals().PGetFirstAssoc(); pair; pair = Globals().PGetNextAssoc(pair))
            taken.push_back(static_cast<VARIANT*>(pair->value));
        Globals().RemoveAll();
    }
    for (VARIANT* value : taken) Free(value);
}
