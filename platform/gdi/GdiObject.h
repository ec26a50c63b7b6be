// The table of live graphics objects.
//
// Every HGDIOBJ, HDC, HICON and HIMAGELIST names an entry of one process-wide
// table holding a shared reference to the object. A call looks the handle up
// and works on the shared reference, so a handle deleted meanwhile (or made
// up) fails with ERROR_INVALID_HANDLE instead of touching freed memory, and
// an object still selected into a DC lives until it is deselected.
#pragma once

#include "platform/base/windef.h"

#include <memory>

namespace vesk::gdi {

class GdiObject {
public:
    virtual ~GdiObject() = default;
    // OBJ_PEN, OBJ_BRUSH, ... (0 for icons and image lists).
    virtual DWORD ObjectType() const = 0;

    HGDIOBJ handle = nullptr;
    bool stock = false;
    // Number of DCs the object is selected into (bitmaps refuse deletion then).
    int selectCount = 0;
};

// Adds an object and returns its handle (stored in object->handle too).
HGDIOBJ RegisterObject(std::shared_ptr<GdiObject> object);
// The live object behind a handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<GdiObject> LookupObject(const void* h);
// Removes the handle; the object goes when its last reference does.
bool UnregisterObject(const void* h);
std::size_t LiveObjectCount();

template <class T>
std::shared_ptr<T> Lookup(const void* h)
{
    auto obj = std::dynamic_pointer_cast<T>(LookupObject(h));
    if (!obj) SetLastError(ERROR_INVALID_HANDLE);
    return obj;
}

} // namespace vesk::gdi
