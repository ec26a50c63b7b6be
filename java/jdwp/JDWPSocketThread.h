// The worker that owns a debug connection: it listens for the VM or attaches
// to it, performs the handshake, sends the session's commands one packet at
// a time and hands what arrives to the channel, until the VM dies, the
// connection closes, the debugged program ends or the session is told to
// quit. It frees the session at the end. 0 after a connection, -1 when it
// could not set one up (nothing answered, or a connection error).
#pragma once

#include "platform/base/windef.h"

class CJPDASession;

DWORD JDWPSocketThread(CJPDASession* session);
