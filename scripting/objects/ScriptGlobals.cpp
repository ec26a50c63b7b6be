#include "scripting/objects/ScriptGlobals.h"

#include "app/shared/ScriptParams.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CCmdTarget.h"

#include <map>
#include <mutex>
#include <vector>

namespace {

std::mutex g_globalsLock;
std::map<std::u16string, VARIANT>& Globals()
{
    static auto* globals = new std::map<std::u16string, VARIANT>;
    return *globals;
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

} // namespace

void SetScriptGlobal(const std::u16string& name, const VARIANT& value)
{
    VARIANT stored;
    StoredCopy(value, stored);
    VARIANT old;
    VariantInit(&old);
    {
        std::lock_guard lock(g_globalsLock);
        auto [it, added] = Globals().try_emplace(name, stored);
        if (!added) {
            old = it->second;
            it->second = stored;
        }
    }
    VariantClear(&old); // outside the lock: an object's release may run its code
}

bool GetScriptGlobal(const std::u16string& name, VARIANT& out)
{
    VariantClear(&out);
    std::lock_guard lock(g_globalsLock);
    auto it = Globals().find(name);
    if (it == Globals().end()) return false;
    // Copying only adds references; it runs no object's code.
    return SUCCEEDED(VariantCopy(&out, &it->second));
}

bool RemoveScriptGlobal(const std::u16string& name)
{
    VARIANT old;
    VariantInit(&old);
    {
        std::lock_guard lock(g_globalsLock);
        auto it = Globals().find(name);
        if (it == Globals().end()) return false;
        old = it->second;
        Globals().erase(it);
    }
    VariantClear(&old);
    return true;
}

IDispatch* GetScriptGlobalObject(const std::u16string& name)
{
    std::lock_guard lock(g_globalsLock);
    auto it = Globals().find(name);
    if (it == Globals().end() || V_VT(&it->second) != VT_DISPATCH || !it->second.pdispVal) return nullptr;
    it->second.pdispVal->AddRef();
    return it->second.pdispVal;
}

size_t CountScriptGlobals()
{
    std::lock_guard lock(g_globalsLock);
    return Globals().size();
}

void ReleaseScriptGlobals()
{
    std::map<std::u16string, VARIANT> taken;
    {
        std::lock_guard lock(g_globalsLock);
        taken.swap(Globals());
    }
    for (auto& [name, value] : taken) VariantClear(&value);
}
