// Acting as the user on a modal dialog from inside its modal loop: a step
// runs once the dialog that `ready` recognises is up and shown, checked by a
// short timer until it is (the framework shows a modal dialog only once its
// queue is first idle).
#pragma once

#include "platform/win/winuser.h"

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

namespace modal_step {

inline std::function<HWND()>& Ready()
{
    static std::function<HWND()> ready;
    return ready;
}
inline std::function<void(HWND)>& Step()
{
    static std::function<void(HWND)> step;
    return step;
}
inline UINT_PTR& Timer()
{
    static UINT_PTR timer = 0;
    return timer;
}

inline void CALLBACK Act(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    Timer() = 0;
    const HWND dialog = Ready() ? Ready()() : nullptr;
    if (!dialog || !::IsWindowVisible(dialog)) Timer() = ::SetTimer(nullptr, 0, 30, Act);
    else if (auto step = std::exchange(Step(), nullptr)) step(dialog);
}

// Arms the step; `ready` answers the dialog when it is there.
inline void WhenUp(std::function<HWND()> ready, std::function<void(HWND)> step)
{
    Ready() = std::move(ready);
    Step() = std::move(step);
    Timer() = ::SetTimer(nullptr, 0, 30, Act);
}

// Disarms a step that never ran (the dialog did not come up).
inline void Disarm()
{
    if (Timer()) ::KillTimer(nullptr, Timer());
    Timer() = 0;
    Step() = nullptr;
}

// Where tests leave their snapshots for a look by eye.
inline std::string SnapshotPath(const char* name)
{
    std::filesystem::path dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

} // namespace modal_step
