// What the shared routines ask of parts of the program that stand above
// them: the application's message box, the main window's directory chooser
// and the tab width that a file type's editor template defines.
//
// Each is a settable handler. Until the owner installs its own, the answers
// are those of a program without a main window: a message box answers its
// default button, the directory chooser is cancelled, and no file type has a
// tab width of its own.
#pragma once

#include "platform/base/CString.h"

#include <functional>
#include <optional>

namespace AppServices {

// (text, MB_* type) -> the button id chosen (IDOK, IDYES, ...).
using MessageBoxHandler = std::function<int(const CString& text, UINT type)>;
// (prompt, title, start folder, chosen folder out) -> whether one was chosen.
using ChooseDirectoryHandler =
    std::function<bool(const CString& prompt, const CString& title, const CString& start, CString& chosen)>;
// (extension with its dot, or "." for none) -> the template's tab width.
using TabSizeHandler = std::function<std::optional<int>(const CString& extension)>;

// An empty function restores the default.
void SetMessageBoxHandler(MessageBoxHandler handler);
void SetChooseDirectoryHandler(ChooseDirectoryHandler handler);
void SetTabSizeHandler(TabSizeHandler handler);
void SetDefaultTabWidth(int width);

// The button a message box of this type answers when nobody presses one.
int DefaultButton(UINT type);

int MessageBox(const CString& text, UINT type);
bool ChooseDirectory(const CString& prompt, const CString& title, const CString& start, CString& chosen);
std::optional<int> TabSizeForExtension(const CString& extension);
int DefaultTabWidth();

} // namespace AppServices
