// In-process drag and drop of data objects between windows of the program.
//
// A window that accepts drops registers an IDropTarget (RegisterDragDrop,
// which holds a reference until RevokeDragDrop). DoDragDrop runs a modal
// loop with the mouse captured: it asks the source whether to go on at each
// input (QueryContinueDrag; releasing the button drops, Escape cancels),
// finds the registered window under the pointer (the window itself or its
// nearest registered ancestor) and tells it DragEnter, DragOver, DragLeave
// and Drop with screen points and the effects the source allows, and lets
// the source show feedback. It answers DRAGDROP_S_DROP with the target's
// effect, or DRAGDROP_S_CANCEL with DROPEFFECT_NONE.
#pragma once

#include "platform/com/oleidl.h"
#include "platform/win/winuser.h"

HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target);
HRESULT RevokeDragDrop(HWND hwnd);
HRESULT DoDragDrop(IDataObject* dataObject, IDropSource* dropSource, DWORD okEffects, DWORD* effect);
