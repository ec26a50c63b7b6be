// The private messages the main window receives. Each id is defined once,
// here; a message that other windows also receive under the same name keeps
// the number given below. Messages that had no number of their own got one
// from the free block 35600.. so that no two mean the same here.
#pragma once

#include "platform/base/windef.h"

constexpr UINT UM_RUN_IDLE_UPDATE = 35057;
constexpr UINT UM_RELOAD_DOCUMENT = 35058;
constexpr UINT UM_GET_FIND_TARGET = 35071;
constexpr UINT UM_ACTIVATE_EDITOR = 35093;
constexpr UINT UM_SET_PROJECT_PROPERTY = 35118;
constexpr UINT UM_GET_PROJECT_PROPERTY = 35119;
constexpr UINT UM_REMOVE_PROJECT_PROPERTY = 35120;
constexpr UINT UM_APPEND_OUTPUT = 35132;
constexpr UINT UM_CLEAR_OUTPUT = 35133;
constexpr UINT UM_DEFINE_DOCUMENT_TYPE = 35134;
constexpr UINT UM_GET_DOCUMENT_TEMPLATE = 35136;
constexpr UINT UM_POST_SCRIPT_CALL = 35141;
constexpr UINT UM_ADD_CUSTOM_FILE_TYPE = 35147;
constexpr UINT UM_SIGNAL_EVENT = 35151;
constexpr UINT UM_MATCH_DOCUMENT_TEMPLATES = 35159;
constexpr UINT UM_GET_LINE_COUNT = 35174;
constexpr UINT UM_POST_INVOKE_CALLBACK = 35198;
constexpr UINT UM_POST_OUTPUT_TEXT = 35207;
constexpr UINT UM_DELETE_FILE_LATER = 35268;
constexpr UINT UM_UPDATE_MAIN_TOOLBAR = 35280;
constexpr UINT UM_GET_ACTIVE_DOCUMENT = 35293;
constexpr UINT UM_NEW_DOCUMENT = 35320;
constexpr UINT UM_POST_NAMED_OBJECT = 35346;
constexpr UINT UM_FORWARD_KEYDOWN = 35347;
constexpr UINT UM_POST_RUN_EVENT_SCRIPT_TEXT = 35360;
constexpr UINT UM_CHOOSE_DIRECTORY = 35399;
constexpr UINT UM_INPUT_BOX = 35402;
constexpr UINT UM_RUN_SCRIPT_EVENT = 35423;
constexpr UINT UM_REGISTER_STOP_COMMAND = 35429;
// Numbers of our own.
constexpr UINT UM_POST_LOAD_PROJECT = 35600; // lParam: heap path (LPTSTR from _wcsdup), freed by the receiver
constexpr UINT UM_RELEASE_MUTEX = 35601;     // releases the single-instance mutex when this start owns it
