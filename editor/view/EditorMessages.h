// The private messages an editor view answers: scripts, worker threads and
// other windows drive editors through them. Each is sent, never posted;
// the records they carry are laid out as 32-bit fields without gaps.
#pragma once

#include "app/shared/MainWndMessaging.h"

// wParam: a description or null; lParam: a command or null, which the view
// then owns. A non-empty description names the open group.
constexpr UINT UM_EDITOR_ADD_UNDO_COMMAND = 35183;

// lParam: the new state of the document's modified flag.
constexpr UINT UM_EDITOR_SET_MODIFIED = 35317;
