#include "java/process/PipeReaderContext.h"

#include "app/shared/CodePages.h"
#include "platform/base/handle.h"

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
    const size_t length = all ? buffer.size() : CompleteCharactersLength(buffer);
    CString text = MultiByteToNewWide(buffer.data(), static_cast<int>(length));
    buffer.erase(0, length);
    ::LeaveCriticalSection(&lock);
    return text;
}
