// The dialogs VBScript's MsgBox and InputBox show. The window layer installs
// its message box and input dialog here; without them MsgBox answers vbOK
// and InputBox is cancelled (an empty string), so scripts never block in a
// headless process.
#pragma once

#include "platform/base/windef.h"

#include <functional>
#include <string>

// owner is the site's window (IActiveScriptSiteWindow), or null.
using VbsMessageBoxHandler = std::function<int(HWND owner, const std::u16string& prompt, const std::u16string& title, int buttons)>;
// True with the answer when the user confirmed the dialog.
using VbsInputBoxHandler = std::function<bool(HWND owner, const std::u16string& prompt, const std::u16string& title,
                                              const std::u16string& defaultText, std::u16string& answer)>;

void SetVbsMessageBoxHandler(VbsMessageBoxHandler handler);
void SetVbsInputBoxHandler(VbsInputBoxHandler handler);
