// The in-process class table and the active-object table.
#include "platform/com/coinit_state.h"
#include "platform/com/comutil.h"
#include "platform/com/objbase.h"
#include "platform/com/shlobj.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

using vesk::com::NamesEqualNoCase;
using vesk::com::StrView;

// Hands out instances of a class registered with a creation function.
class FunctionClassFactory final : public IClassFactory {
public:
    explicit FunctionClassFactory(ComCreateFunction create) : create_(std::move(create)) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    // The result of the atomic decrement is passed on, so only the thread that reaches zero
    // deletes the object.
    ULONG Release() override { return vesk::com::ReleaseAndDelete(this, --refs_); }

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // An aggregated object must first be asked for IUnknown, because the outer object needs
        // the inner one's own IUnknown to control its lifetime.
        if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
        return create_(outer, riid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    std::atomic<ULONG> refs_{1};
    ComCreateFunction create_;
};

// When object is set, CoGetClassObject uses it and create stays empty. The first of the progIds is
// the one ProgIDFromCLSID reports.
struct ClassEntry {
    DWORD cookie;
    CLSID clsid;
    std::vector<std::u16string> progIds;
    ComCreateFunction create;    // a creatable class, or
    IUnknown* object = nullptr;  // a registered class object (held)
};

// For a weak entry no reference is held, so whoever registered the object must revoke it before
// the object goes away; GetActiveObject would otherwise call AddRef on a dead pointer.
struct ActiveEntry {
    DWORD cookie;
    CLSID clsid;
    IUnknown* object;
    bool strong;
};

// The lock guards every other field. Classes and active objects draw cookies from one counter, but
// each revoke function searches only its own list.
struct Tables {
    std::mutex lock;
    DWORD nextCookie = 1;
    std::vector<ClassEntry> classes;
    std::vector<ActiveEntry> active;
};

Tables& TheTables()
{
    // The language runs this initialiser once even if several threads arrive together. The
    // built-in class takes cookie 1, so the first registration by a program gets 2.
    static Tables* tables = [] {
        auto* t = new Tables;  // outlives static destructors of callers
        // The classes the system registers: found by every program.
        ClassEntry link{t->nextCookie++, CLSID_ShellLink, {}, vesk::com::CreateShellLink};
        t->classes.push_back(std::move(link));
        return t;
    }();
    return *tables;
}

// The caller must hold the lock, and may use the pointer only until the class list next changes,
// since adding or erasing entries can move them.
ClassEntry* FindClass(Tables& t, REFCLSID clsid)
{
    // The latest registration wins, as with class objects registered twice.
    for (auto it = t.classes.rbegin(); it != t.classes.rend(); ++it)
        if (it->clsid == clsid) return &*it;
    return nullptr;
}

// "A.B.3" also answers as "A.B".
bool ProgIdMatches(const std::u16string& registered, std::u16string_view asked)
{
    if (NamesEqualNoCase(registered, asked)) return true;
    const auto dot = registered.rfind(u'.');
    // Nothing follows a trailing dot, so "A.B." answers only to its full text.
    if (dot == std::u16string::npos || dot + 1 >= registered.size()) return false;
    for (std::size_t i = dot + 1; i < registered.size(); ++i)
        if (registered[i] < u'0' || registered[i] > u'9') return false;
    if (registered.find(u'.') == dot) return false;  // "A.3" has no independent form
    // For a registered "Shop.Cart.12" the last dot is at 9, the tail "12" is all digits, and the
    // leading "Shop.Cart" is compared with the name asked for.
    return NamesEqualNoCase(std::u16string_view(registered).substr(0, dot), asked);
}

}  // namespace

HRESULT ComRegisterClass(REFCLSID clsid, LPCOLESTR progId, ComCreateFunction create, DWORD* cookie)
{
    if (!create || clsid == CLSID_NULL) return E_INVALIDARG;
    auto& t = TheTables();
    std::lock_guard guard(t.lock);
    // Unlike CoRegisterClassObject, this refuses a class that is already present, and also a
    // ProgID that any class already uses. Both checks come before the table is touched, so a
    // refused call changes nothing.
    for (const auto& e : t.classes) {
        if (e.clsid == clsid) return E_INVALIDARG;
        if (progId)
            for (const auto& p : e.progIds)
                if (NamesEqualNoCase(p, StrView(progId))) return E_INVALIDARG;
    }
    ClassEntry e{t.nextCookie++, clsid, {}, std::move(create), nullptr};
    // An empty ProgID counts as none given.
    if (progId && *progId) e.progIds.emplace_back(StrView(progId));
    if (cookie) *cookie = e.cookie;
    t.classes.push_back(std::move(e));
    return S_OK;
}

HRESULT ComRegisterProgID(LPCOLESTR progId, REFCLSID clsid)
{
    if (!progId || !*progId) return E_INVALIDARG;
    auto& t = TheTables();
    std::lock_guard guard(t.lock);
    ClassEntry* e = FindClass(t, clsid);
    if (!e) return REGDB_E_CLASSNOTREG;
    // The name belongs to the latest entry for the class and disappears when that entry is
    // revoked.
    e->progIds.emplace_back(StrView(progId));
    return S_OK;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD, DWORD, LPDWORD cookie)
{
    if (!classObject || !cookie) return E_INVALIDARG;
    auto& t = TheTables();
    std::lock_guard guard(t.lock);
    // This reference belongs to the table entry and is given back in RevokeClass.
    classObject->AddRef();
    ClassEntry e{t.nextCookie++, clsid, {}, nullptr, classObject};
    // A class object registered for a class the program also declared
    // creatable takes over its ProgIDs.
    if (ClassEntry* old = FindClass(t, clsid)) e.progIds = old->progIds;
    *cookie = e.cookie;
    // The new entry hides older ones for the same class without removing them, so revoking it
    // brings the previous one back.
    t.classes.push_back(std::move(e));
    return S_OK;
}

static HRESULT RevokeClass(DWORD cookie)
{
    IUnknown* release = nullptr;
    {
        auto& t = TheTables();
        std::lock_guard guard(t.lock);
        auto it = std::find_if(t.classes.begin(), t.classes.end(), [&](const ClassEntry& e) { return e.cookie == cookie; });
        if (it == t.classes.end()) return E_INVALIDARG;
        release = it->object;
        t.classes.erase(it);
    }
    // Released after the lock is dropped: this may destroy the object, and if its destructor
    // called back into these functions it would deadlock on the non-recursive mutex.
    if (release) release->Release();
    return S_OK;
}

HRESULT ComRevokeClass(DWORD cookie) { return RevokeClass(cookie); }
HRESULT CoRevokeClassObject(DWORD cookie) { return RevokeClass(cookie); }

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID, REFIID riid, LPVOID* ppv)
{
    if (!ppv) return E_INVALIDARG;
    *ppv = nullptr;
    if (!vesk::com::ThreadInitialized()) return CO_E_NOTINITIALIZED;
    if (!(context & CLSCTX_INPROC)) return REGDB_E_CLASSNOTREG;
    IUnknown* object = nullptr;
    {
        auto& t = TheTables();
        std::lock_guard guard(t.lock);
        ClassEntry* e = FindClass(t, clsid);
        if (!e) return REGDB_E_CLASSNOTREG;
        if (e->object) {
            object = e->object;
            // Taken while the lock is held, so that a revoke on another thread cannot destroy the
            // object before it is used below.
            object->AddRef();
        } else {
            // The factory receives its own copy of the creation function and keeps working after
            // the class is revoked.
            object = new FunctionClassFactory(e->create);
        }
    }
    const HRESULT hr = object->QueryInterface(riid, ppv);
    // Drops the local reference. If QueryInterface failed, a factory made just above is destroyed
    // here.
    object->Release();
    return hr;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, LPVOID* ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer && riid != IID_IUnknown) return E_INVALIDARG;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    hr = factory->CreateInstance(outer, riid, ppv);
    factory->Release();
    // Clears whatever a failing creation function may have left in the output.
    if (FAILED(hr)) *ppv = nullptr;
    return hr;
}

// Both passes run from the newest entry to the oldest. If one class has "A.B.3" and another "A.B",
// asking for "A.B" finds the second class even when the first was registered later.
HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid)
{
    if (!progId || !clsid) return E_INVALIDARG;
    auto& t = TheTables();
    std::lock_guard guard(t.lock);
    const auto asked = StrView(progId);
    // An exact ProgID beats a version-independent match.
    for (int pass = 0; pass < 2; ++pass)
        for (auto it = t.classes.rbegin(); it != t.classes.rend(); ++it)
            for (const auto& p : it->progIds)
                if (pass == 0 ? NamesEqualNoCase(p, asked) : ProgIdMatches(p, asked)) {
                    *clsid = it->clsid;
                    return S_OK;
                }
    *clsid = CLSID_NULL;
    return CO_E_CLASSSTRING;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId)
{
    if (!progId) return E_INVALIDARG;
    *progId = nullptr;
    auto& t = TheTables();
    std::lock_guard guard(t.lock);
    ClassEntry* e = FindClass(t, clsid);
    if (!e || e->progIds.empty()) return REGDB_E_CLASSNOTREG;
    const auto& p = e->progIds.front();
    // One character more than the name, for the terminator. The caller frees the block with
    // CoTaskMemFree.
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((p.size() + 1) * sizeof(OLECHAR)));
    if (!out) return E_OUTOFMEMORY;
    std::copy(p.begin(), p.end(), out);
    out[p.size()] = 0;
    *progId = out;
    return S_OK;
}

// ---------------------------------------------------------------------------
HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD flags, DWORD* cookie)
{
    if (!object || !cookie) return E_INVALIDARG;
    auto& t = TheTables();
    std::lock_guard guard(t.lock);
    // Registrations are strong unless the weak flag is given.
    const bool strong = !(flags & ACTIVEOBJECT_WEAK);
    if (strong) object->AddRef();
    *cookie = t.nextCookie++;
    t.active.push_back({*cookie, clsid, object, strong});
    return S_OK;
}

HRESULT RevokeActiveObject(DWORD cookie, void*)
{
    // The entry is copied out so that its reference can be released outside the lock, as in
    // RevokeClass.
    ActiveEntry gone{};
    {
        auto& t = TheTables();
        std::lock_guard guard(t.lock);
        auto it = std::find_if(t.active.begin(), t.active.end(), [&](const ActiveEntry& e) { return e.cookie == cookie; });
        if (it == t.active.end()) return E_INVALIDARG;
        gone = *it;
        t.active.erase(it);
    }
    if (gone.strong) gone.object->Release();
    return S_OK;
}

HRESULT GetActiveObject(REFCLSID clsid, void*, IUnknown** object)
{
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    auto& t = TheTables();
    std::lock_guard guard(t.lock);
    // The latest registration is returned, with a reference taken for the caller under the lock.
    for (auto it = t.active.rbegin(); it != t.active.rend(); ++it)
        if (it->clsid == clsid) {
            *object = it->object;
            (*object)->AddRef();
            return S_OK;
        }
    return MK_E_UNAVAILABLE;
}
