// The framework's socket classes: the event-driven socket and the blocking
// socket built on it, with the process-wide start of the socket layer.
#pragma once

#include "platform/net/CAsyncSocket.h"
#include "platform/net/CSocket.h"

// Starts the socket layer once per process; later calls answer TRUE.
BOOL AfxSocketInit(WSADATA* data = nullptr);
