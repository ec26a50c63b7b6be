#include "platform/gdi/GdiObject.h"

#include <mutex>
#include <unordered_map>

namespace vesk::gdi {
namespace {

struct Table {
    std::mutex lock;
    std::unordered_map<std::uintptr_t, std::shared_ptr<GdiObject>> objects;
    // Handle values are never reused within a run, so a stale handle cannot
    // name a newer object. They start high and step by 4 so that they look
    // like (and are as wide as) pointers without being any.
    std::uintptr_t next = 0x7d0000010000;
};

Table& table()
{
    static Table* t = new Table; // outlives static destructors of users
    return *t;
}

} // namespace

HGDIOBJ RegisterObject(std::shared_ptr<GdiObject> object)
{
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    std::uintptr_t value = t.next;
    t.next += 4;
    HGDIOBJ h = reinterpret_cast<HGDIOBJ>(value);
    object->handle = h;
    t.objects.emplace(value, std::move(object));
    return h;
}

std::shared_ptr<GdiObject> LookupObject(const void* h)
{
    if (!h) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == t.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

bool UnregisterObject(const void* h)
{
    std::shared_ptr<GdiObject> dying; // released outside the lock
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == t.objects.end()) return false;
    dying = std::move(it->second);
    t.objects.erase(it);
    return true;
}

std::size_t LiveObjectCount()
{
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    return t.objects.size();
}

} // namespace vesk::gdi
