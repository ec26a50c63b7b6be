// Kernel-object handles.
//
// A HANDLE names an entry of one process-wide table. The table holds a shared
// reference to the object, so an object lives while any handle (or any
// in-flight call that looked it up) still refers to it. A stale or made-up
// handle is looked up as null and the call fails with ERROR_INVALID_HANDLE;
// nothing dereferences a handle value directly.
#pragma once

#include "platform/base/windef.h"

#include <memory>

namespace vesk {

class Waitable;

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Objects that WaitForSingleObject and its siblings accept answer non-null.
    virtual Waitable* AsWaitable() { return nullptr; }
    // Called when a handle to the object is closed (the object may live on
    // through other handles).
    virtual void OnHandleClosed() {}
    // ReadFile/WriteFile/FlushFileBuffers reach files, pipes and other byte
    // streams through these. The defaults fail as Windows does for an object
    // that is no stream.
    virtual BOOL Read(void* buffer, DWORD bytes, DWORD* done);
    virtual BOOL Write(const void* buffer, DWORD bytes, DWORD* done);
    virtual BOOL Flush();
};

// Adds an object to the table and returns its new handle (never null, never
// INVALID_HANDLE_VALUE).
HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);

// The object behind a handle, or null (with ERROR_INVALID_HANDLE set) for a
// closed or unknown handle.
std::shared_ptr<KernelObject> LookupHandle(HANDLE h);

template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE h)
{
    auto obj = std::dynamic_pointer_cast<T>(LookupHandle(h));
    if (!obj) SetLastError(ERROR_INVALID_HANDLE);
    return obj;
}

// Removes a handle; the object goes when its last reference does.
bool UnregisterHandle(HANDLE h);

// Number of open handles (for leak checks in tests).
std::size_t OpenHandleCount();

} // namespace vesk

BOOL CloseHandle(HANDLE h);

constexpr DWORD DUPLICATE_CLOSE_SOURCE = 0x1;
constexpr DWORD DUPLICATE_SAME_ACCESS = 0x2;
HANDLE GetCurrentProcess();
HANDLE GetCurrentThread();
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target,
                     DWORD access, BOOL inherit, DWORD options);
