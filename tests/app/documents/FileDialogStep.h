// Acts as the user once a file dialog is up in its modal loop: a thread
// timer polls for the Explorer-style dialog (its name combo) and runs the
// step on it.
#pragma once

#include "platform/win/commdlg/commdlg.h"
#include "platform/win/winuser.h"

#include <functional>

namespace file_dialog_step {

inline std::function<void(HWND)>& Step()
{
    static std::function<void(HWND)> step;
    return step;
}

inline void CALLBACK ActOnDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    const HWND dialog = ::GetForegroundWindow();
    if (!dialog || !::GetDlgItem(dialog, cmb13)) ::SetTimer(nullptr, 0, 30, ActOnDialog); // not up yet
    else if (Step()) Step()(dialog);
}

inline void WhenTheDialogIsUp(std::function<void(HWND)> step)
{
    Step() = std::move(step);
    ::SetTimer(nullptr, 0, 30, ActOnDialog);
}

} // namespace file_dialog_step
