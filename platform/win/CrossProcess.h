// Windows that another instance of the program can find and send data to.
//
// A program publishes a window class; while it has a top-level window of
// that class, FindWindow in another process of the same user finds that
// window and SendMessage(WM_COPYDATA) delivers the data to it. The two meet
// over a Unix socket in the per-user runtime folder named after the class;
// only a peer of the same user is served, both ways (checked with the
// socket's peer credentials).
//
// What the other process gets from FindWindow is a stand-in window: IsWindow,
// GetWindowText (the title when found), GetWindowThreadProcessId (the other
// process's id), SendMessage/SendMessageTimeout with WM_COPYDATA or WM_NULL,
// SetForegroundWindow, ShowWindow and SetWindowPos work on it; other messages
// answer 0, as they could not carry their pointers across processes anyway.
// SetWindowPos behind a window of the calling process puts the other
// process's window right below that one on the display; with
// SWP_ASYNCWINDOWPOS it returns once the other process has the request,
// without waiting for that window's procedure.
//
// EnumWindows lists, after this process's own top-level windows, stand-ins
// for the unowned top-level windows of every published class that other
// processes of the user serve; their style and extended style (so
// IsWindowVisible, IsIconic, IsZoomed, IsWindowEnabled) and title are as the
// other process had them when enumerated. PostMessage carries messages
// without pointers to a stand-in's window (WM_NULL, WM_CLOSE, WM_SYSCOMMAND
// and application messages from WM_USER up); others fail with
// ERROR_MESSAGE_SYNC_ONLY.
#pragma once

#include "platform/base/windef.h"

namespace vesk {

// Makes top-level windows of `className` findable from other processes.
// FALSE with ERROR_INVALID_PARAMETER for an empty name.
BOOL PublishWindowClass(LPCWSTR className);

} // namespace vesk
