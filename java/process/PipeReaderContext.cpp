/*
 * Sets up and tears down what a pipe reader and a pump share, and hands the buffered bytes over as
 * text.
 */
#include "java/process/PipeReaderContext.h"

#include "app/shared/CodePages.h"
#include "java/process/MultiByteCarry.h"
#include "platform/base/codepage.h"
#include "platform/base/handle.h"

// The events are auto-reset and start unsignalled, so a signal releases one wait and is then used
// up.
PipeReaderContext::PipeReaderContext(HANDLE readHandle)
    : readHandle(readHandle), byteEvent(::CreateEvent(nullptr, FALSE, FALSE, nullptr)),
      lineEvent(::CreateEvent(nullptr, FALSE, FALSE, nullptr)), endEvent(::CreateEvent(nullptr, FALSE, FALSE, nullptr))
{
    buffer.reserve(2048);
    ::InitializeCriticalSection(&lock);
}

PipeReaderContext::~PipeReaderContext()
{
    for (HANDLE event : {byteEvent, lineEvent, endEvent})
        if (event) ::CloseHandle(event);
    ::DeleteCriticalSection(&lock);
}

CString PipeReaderContext::TakeText(bool all)
{
    ::EnterCriticalSection(&lock);
    // A character whose last bytes have not come yet stays for the next time.
    const UINT codePage = g_defaultCodePage ? static_cast<UINT>(g_defaultCodePage) : ::GetACP();
    // With UTF-8 bytes 41 E2 82 the tail is 2, so only 41 is converted and E2 82 stays in the
    // buffer.
    const size_t length =
        all ? buffer.size() : buffer.size() - MultiByteCarry::IncompleteTail(buffer.data(), buffer.size(), codePage);
    CString text = MultiByteToNewWide(buffer.data(), static_cast<int>(length));
    buffer.erase(0, length);
    ::LeaveCriticalSection(&lock);
    return text;
}
