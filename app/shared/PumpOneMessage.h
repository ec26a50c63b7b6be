// Takes one message of the calling thread's queue, translates and
// dispatches it; false when the queue was empty. A worker thread that waits
// with MsgWaitForMultipleObjects serves its own messages so. (Defined with
// the main window's messaging.)
#pragma once

bool PumpOneMessage();
