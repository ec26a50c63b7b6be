// The in-place label editor the list and tree views share: an Edit child
// over the label where Enter commits, Escape cancels and losing the focus
// commits.
#pragma once

#include "platform/win/winuser.h"

#include <string>

namespace vesk::cc {

using LabelEditEnd = void (*)(HWND owner, bool commit);

// Creates, shows and focuses the editor with all its text selected; `end`
// is called with the owner when the user commits or cancels. With `show`
// false the editor is made hidden and unfocused, for the owner to announce it
// first and show it with ShowLabelEdit.
HWND CreateLabelEdit(HWND owner, const RECT& r, const std::u16string& text, HFONT font, LabelEditEnd end,
                     bool show = true);
void ShowLabelEdit(HWND edit);

} // namespace vesk::cc
