// OLE for the life of a worker thread's scope: initialised when made, ended
// when it goes, when the initialisation had succeeded.
#pragma once

#include "platform/com/objbase.h"

class ThreadOle {
public:
    ThreadOle() : m_ok(SUCCEEDED(::CoInitialize(nullptr))) {}
    ~ThreadOle()
    {
        if (m_ok) ::CoUninitialize();
    }
    ThreadOle(const ThreadOle&) = delete;
    ThreadOle& operator=(const ThreadOle&) = delete;

private:
    bool m_ok;
};
