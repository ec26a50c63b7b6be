/*
 * Keeps VARIANTs under names in one mutex-guarded map and hands out copies. A lookup that misses
 * the map goes on to an optional fallback held in an atomic pointer. Values are released, and the
 * fallback is called, after the lock is let go, because either may come back into this table and
 * the mutex is not recursive.
 */
#include "app/shared/NamedScriptObjects.h"

#include <atomic>
#include <map>
#include <mutex>

namespace {

struct Table {
    std::mutex lock;
    std::map<std::u16string, VARIANT> entries;
};

Table& NamedTable()
{
    static Table table;
    return table;
}

std::atomic<NamedScriptObjectLookup> g_fallback{nullptr};

} // namespace

void SetNamedScriptObject(const std::u16string& name, const VARIANT* value)
{
    // Copied before the lock is taken; when the copy fails the earlier entry stays as it was.
    VARIANT copy;
    VariantInit(&copy);
    if (value && V_VT(value) != VT_EMPTY && FAILED(VariantCopy(&copy, value))) return;
    VARIANT old;
    VariantInit(&old);
    {
        Table& t = NamedTable();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.entries.find(name);
        if (it != t.entries.end()) {
            // VARIANT has no destructor, so the old bytes are kept here for VariantClear to free.
            old = it->second;
            if (V_VT(&copy) == VT_EMPTY)
                t.entries.erase(it);
            else
                it->second = copy;
        } else if (V_VT(&copy) != VT_EMPTY) {
            t.entries.emplace(name, copy);
        }
    }
    // Outside the lock: releasing an object may run code that looks names up.
    VariantClear(&old);
}

bool GetNamedScriptObject(const std::u16string& name, VARIANT& out)
{
    VariantInit(&out);
    {
        Table& t = NamedTable();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.entries.find(name);
        // Copied under the lock, so that no other thread can free the value midway.
        if (it != t.entries.end()) return SUCCEEDED(VariantCopy(&out, &it->second));
    }
    // Outside the lock: the other table takes its own.
    const NamedScriptObjectLookup lookup = g_fallback.load();
    if (lookup && lookup(name, out)) return true;
    VariantClear(&out);
    return false;
}

void SetNamedScriptObjectFallback(NamedScriptObjectLookup lookup) { g_fallback.store(lookup); }

void ClearNamedScriptObjects()
{
    std::map<std::u16string, VARIANT> entries;
    {
        Table& t = NamedTable();
        std::lock_guard<std::mutex> guard(t.lock);
        entries.swap(t.entries);
    }
    for (auto& [name, value] : entries) VariantClear(&value);
}
