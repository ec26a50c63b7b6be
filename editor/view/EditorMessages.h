// The private messages an editor view answers: scripts, worker threads and
// other windows drive editors through them. Each is sent, never posted;
// the records they carry are laid out as 32-bit fields without gaps.
#pragma once

#include "app/shared/MainWndMessaging.h"

// wParam: a description or null; lParam: a command or null, which the view
// then owns. A non-empty description names the open group.
constexpr UINT UM_EDITOR_ADD_UNDO_COMMAND = 35183;
// lParam: flag. 0.
constexpr UINT UM_EDITOR_DEFER_CHARS = 35382;
// lParam: a character typed late. 0. May be posted.
constexpr UINT UM_EDITOR_DEFERRED_CHAR = 35383;
// wParam: virtual key, lParam: Shift flag (low 16 bits), Ctrl flag (high 16 bits). 0.
constexpr UINT UM_EDITOR_KEY_DOWN = 35391;

// lParam: the new state of the document's modified flag.
constexpr UINT UM_EDITOR_SET_MODIFIED = 35317;
