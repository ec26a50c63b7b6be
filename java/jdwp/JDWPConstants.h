// The debug wire protocol's numbers this debugger uses, and the names of its
// error codes for messages.
#pragma once

#include "platform/base/CString.h"

#include <cstdint>

namespace jdwp {

// Event kinds.
constexpr std::uint8_t EVENT_SINGLE_STEP = 1;
constexpr std::uint8_t EVENT_BREAKPOINT = 2;
constexpr std::uint8_t EVENT_CLASS_PREPARE = 8;
constexpr std::uint8_t EVENT_VM_START = 90;
constexpr std::uint8_t EVENT_VM_DEATH = 99;

// Every request this debugger sets suspends all threads.
constexpr std::uint8_t SUSPEND_ALL = 2;

// Event request modifier kinds.
constexpr std::uint8_t MOD_THREAD_ONLY = 3;
constexpr std::uint8_t MOD_CLASS_MATCH = 5;
constexpr std::uint8_t MOD_LOCATION_ONLY = 7;
constexpr std::uint8_t MOD_STEP = 10;

constexpr std::int32_t STEP_SIZE_LINE = 1;
constexpr std::int32_t STEP_INTO = 0;
constexpr std::int32_t STEP_OVER = 1;
constexpr std::int32_t STEP_OUT = 2;

// Type tag of a location's class.
constexpr std::uint8_t TYPE_TAG_CLASS = 1;

// Command sets and commands.
constexpr std::uint8_t SET_VIRTUAL_MACHINE = 1;
constexpr std::uint8_t CMD_VERSION = 1;
constexpr std::uint8_t CMD_CLASSES_BY_SIGNATURE = 2;
constexpr std::uint8_t CMD_ID_SIZES = 7;
constexpr std::uint8_t CMD_RESUME = 9;
constexpr std::uint8_t SET_REFERENCE_TYPE = 2;
constexpr std::uint8_t CMD_SIGNATURE = 1;
constexpr std::uint8_t CMD_FIELDS = 4;
constexpr std::uint8_t CMD_METHODS = 5;
constexpr std::uint8_t CMD_STATIC_VALUES = 6;
constexpr std::uint8_t SET_CLASS_TYPE = 3;
constexpr std::uint8_t CMD_SUPERCLASS = 1;
constexpr std::uint8_t SET_OBJECT_REFERENCE = 9;
constexpr std::uint8_t CMD_REFERENCE_TYPE = 1;
constexpr std::uint8_t CMD_OBJECT_VALUES = 2;
constexpr std::uint8_t CMD_INVOKE_METHOD = 6;
constexpr std::uint8_t SET_ARRAY_REFERENCE = 13;
constexpr std::uint8_t CMD_ARRAY_LENGTH = 1;
constexpr std::uint8_t CMD_ARRAY_VALUES = 2;
constexpr std::uint8_t SET_METHOD = 6;
constexpr std::uint8_t CMD_LINE_TABLE = 1;
constexpr std::uint8_t CMD_VARIABLE_TABLE = 2;
constexpr std::uint8_t SET_STRING_REFERENCE = 10;
constexpr std::uint8_t CMD_STRING_VALUE = 1;
constexpr std::uint8_t SET_STACK_FRAME = 16;
constexpr std::uint8_t CMD_FRAME_GET_VALUES = 1;
constexpr std::uint8_t SET_THREAD_REFERENCE = 11;
constexpr std::uint8_t CMD_FRAMES = 6;
constexpr std::uint8_t SET_EVENT_REQUEST = 15;
constexpr std::uint8_t CMD_SET = 1;
constexpr std::uint8_t CMD_CLEAR = 2;
constexpr std::uint8_t SET_EVENT = 64;
constexpr std::uint8_t CMD_COMPOSITE = 100;

// Error codes the debugger acts on.
constexpr int ERROR_ABSENT_INFORMATION = 101;

// Packet header.
constexpr int HEADER_LENGTH = 11;
constexpr std::uint8_t FLAG_REPLY = 0x80;

} // namespace jdwp

// The name of a reply's error code ("ABSENT_INFORMATION"), or "Unknown error N".
CString JDWPErrorName(int code);
