// The event-handler scripts that start-up and the main window's closing run
// (onInit, onPreStartup, onStartup, onRestore, onPostStartup, onPreCleanup,
// onCleanup under the tools folder's "EventHandlers") come from the
// event-script module.
#pragma once

#include "app/shared/EventScripts.h"
