// The private messages the main window receives. Each id is defined once
// program-wide: those that the shared routines send or post come from
// app/shared/MainWndMessagingIds.h, those of the editor from
// editor/seams/MainWindowMessages.h, the rest are defined here. Messages that had no
// number of their own got one from the free block 35600.. so that no two
// mean the same.
#pragma once

#include "app/shared/MainWndMessagingIds.h"
#include "editor/seams/MainWindowMessages.h"
#include "platform/base/windef.h"

constexpr UINT UM_GET_FIND_TARGET = 35071;
constexpr UINT UM_SET_PROJECT_PROPERTY = 35118;
constexpr UINT UM_OUTPUT_GO_TO_ERROR = 35177; // wParam: next (non-zero) or previous; answers whether one opened
constexpr UINT UM_GET_PROJECT_PROPERTY = 35119;
constexpr UINT UM_REMOVE_PROJECT_PROPERTY = 35120;
constexpr UINT UM_DEFINE_DOCUMENT_TYPE = 35134;
constexpr UINT UM_GET_DOCUMENT_TEMPLATE = 35136;
constexpr UINT UM_ADD_CUSTOM_FILE_TYPE = 35147;
constexpr UINT UM_MATCH_DOCUMENT_TEMPLATES = 35159;
constexpr UINT UM_GET_ACTIVE_DOCUMENT = 35293;
constexpr UINT UM_NEW_DOCUMENT = 35320;
constexpr UINT UM_FORWARD_KEYDOWN = 35347;
constexpr UINT UM_CHOOSE_DIRECTORY = 35399;
constexpr UINT UM_INPUT_BOX = 35402;
// Numbers of our own.
constexpr UINT UM_POST_LOAD_PROJECT = 35600; // lParam: heap path (LPTSTR from _wcsdup), freed by the receiver
constexpr UINT UM_RELEASE_MUTEX = 35601;     // releases the single-instance mutex when this start owns it
