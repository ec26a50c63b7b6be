// The private messages of the popup text editors (the four mini editor
// views), sent by their frame and by the page that opened them. The popup
// lists share UM_POPUP_SHOW and UM_POPUP_HIDE with the completion popup
// (editor/view/CAutoCompletePopup.h).
#pragma once

#include "platform/base/windef.h"

// Fills the editor through its load callback; the text counts as unchanged
// afterwards. 1.
constexpr UINT UM_MINIEDIT_COMMIT = 35561;
// A changed text goes to the save callback and the page's document is
// marked changed. 0 when saved, 1 when there was nothing to do.
constexpr UINT UM_MINIEDIT_COMMIT_IF_CHANGED = 35562;
// The popup has closed: the page's view comes to the front again. 0.
constexpr UINT UM_MINIEDIT_CLOSED = 35563;
