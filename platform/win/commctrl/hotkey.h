// The hot-key control ("msctls_hotkey32"): shows and edits a key with its
// modifiers.
#pragma once

#include "platform/win/commctrl/commctrl_common.h"

#define HOTKEY_CLASS u"msctls_hotkey32"

constexpr UINT HKM_SETHOTKEY = WM_USER + 1;
constexpr UINT HKM_GETHOTKEY = WM_USER + 2;
constexpr UINT HKM_SETRULES = WM_USER + 3;

constexpr BYTE HOTKEYF_SHIFT = 0x01;
constexpr BYTE HOTKEYF_CONTROL = 0x02;
constexpr BYTE HOTKEYF_ALT = 0x04;
constexpr BYTE HOTKEYF_EXT = 0x08;

// Combinations HKM_SETRULES can forbid.
constexpr WPARAM HKCOMB_NONE = 0x0001;
constexpr WPARAM HKCOMB_S = 0x0002;
constexpr WPARAM HKCOMB_C = 0x0004;
constexpr WPARAM HKCOMB_A = 0x0008;
constexpr WPARAM HKCOMB_SC = 0x0010;
constexpr WPARAM HKCOMB_SA = 0x0020;
constexpr WPARAM HKCOMB_CA = 0x0040;
constexpr WPARAM HKCOMB_SCA = 0x0080;
