/*
 * Creates one unnamed manual-reset event at first use, and sets or resets that same event.
 */
#include "app/shared/WakeUpEvent.h"

#include "platform/base/synch.h"

HANDLE GetWakeUpEvent()
{
    static const HANDLE event = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    return event;
}

void SignalWakeUpEvent() { ::SetEvent(GetWakeUpEvent()); }

void ResetWakeUpEvent() { ::ResetEvent(GetWakeUpEvent()); }
