// The private messages an editor view answers: scripts, worker threads and
// other windows drive editors through them. Each is sent, never posted;
// the records they carry are laid out as 32-bit fields without gaps.
#pragma once

#include "app/shared/MainWndMessaging.h"

// wParam: a description or null; lParam: a command or null, which the view
// then owns. A non-empty description names the open group.
constexpr UINT UM_EDITOR_ADD_UNDO_COMMAND = 35183;

// Sent by a view to the other views of its document after it changed the
// text. wParam: the sending view; lParam: a CSourceEditUpdate or null.
// Answer 0.
constexpr UINT UM_EDITOR_UPDATE = 35415;
// No payload, answer 0: a preview page brings itself up to date with the
// document it follows.
constexpr UINT UM_EDITOR_UPDATE_PREVIEW = 35385;
// No payload, answer 0: a preview page saves its document when modified.
constexpr UINT UM_EDITOR_SAVE_PREVIEW = 35386;
