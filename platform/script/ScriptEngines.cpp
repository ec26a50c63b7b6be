/*
 * Keeps a process-wide list of script engine factories by language name and creates engines from
 * it. CreateScriptEngine looks in the registered entries first and turns to the built-in names
 * only when none matches. The list and its mutex are function-local statics, and every function
 * that reads or changes the list holds the mutex while doing so.
 */
#include "platform/script/ScriptEngines.h"

#include "platform/com/comutil.h"

#include <mutex>
#include <vector>

namespace {

struct Entry {
    std::u16string name;
    ScriptEngineFactory factory;
};

std::mutex& RegistryLock()
{
    static std::mutex m;
    return m;
}

// Built on first use, so registering from another file's static initializer works. Callers hold
// RegistryLock for as long as they use the reference.
std::vector<Entry>& Registered()
{
    static std::vector<Entry> entries;
    return entries;
}

ScriptEngineFactory BuiltIn(std::u16string_view name)
{
    using vesk::com::NamesEqualNoCase;
    if (NamesEqualNoCase(name, u"JScript") || NamesEqualNoCase(name, u"JavaScript")) return CreateJScriptEngine;
#ifdef VESK_HAVE_VBSCRIPT
    if (NamesEqualNoCase(name, u"VBScript")) return CreateVBScriptEngine;
#endif
    // An empty factory is the sign for an unknown name.
    return {};
}

}  // namespace

HRESULT RegisterScriptEngine(LPCOLESTR language, ScriptEngineFactory factory)
{
    // An empty factory must stay out of the list, because CreateScriptEngine takes one to mean
    // that nothing was found.
    if (!language || !*language || !factory) return E_INVALIDARG;
    const std::u16string_view name = vesk::com::StrView(language);
    std::lock_guard lock(RegistryLock());
    for (Entry& e : Registered()) {
        if (vesk::com::NamesEqualNoCase(e.name, name)) {
            // Replacing in place keeps at most one entry per name, so the searches can stop at the
            // first match.
            e.factory = std::move(factory);
            return S_OK;
        }
    }
    Registered().push_back({std::u16string(name), std::move(factory)});
    return S_OK;
}

// S_FALSE, which still passes SUCCEEDED, means the name was not registered. Built-in engines are
// not in the list: removing a registered "JScript" brings the built-in one back.
HRESULT UnregisterScriptEngine(LPCOLESTR language)
{
    if (!language) return E_INVALIDARG;
    const std::u16string_view name = vesk::com::StrView(language);
    std::lock_guard lock(RegistryLock());
    auto& list = Registered();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (vesk::com::NamesEqualNoCase(it->name, name)) {
            list.erase(it);
            return S_OK;
        }
    }
    return S_FALSE;
}

HRESULT CreateScriptEngine(LPCOLESTR language, IActiveScript** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!language) return E_INVALIDARG;
    const std::u16string_view name = vesk::com::StrView(language);
    ScriptEngineFactory factory;
    {
        std::lock_guard lock(RegistryLock());
        for (const Entry& e : Registered()) {
            if (vesk::com::NamesEqualNoCase(e.name, name)) {
                // The factory is copied so that it can run after the lock is released. It may then
                // call these functions itself without deadlocking, and a concurrent unregister
                // cannot destroy it in mid-call.
                factory = e.factory;
                break;
            }
        }
    }
    if (!factory) factory = BuiltIn(name);
    if (!factory) return CO_E_CLASSSTRING;
    const HRESULT hr = factory(out);
    // A factory that fails after storing an object has its reference released, so on failure the
    // caller gets null and owns nothing.
    if (FAILED(hr) && *out) {
        (*out)->Release();
        *out = nullptr;
    }
    return hr;
}
