// What the output pump of an interactive session shares with its pipe
// reader: the bytes assembled so far and the events that tell the pump a
// byte came, a line ended or the output ended.
#pragma once

#include "java/process/OutputByteAssembler.h"
#include "platform/base/CString.h"
#include "platform/base/synch.h"

#include <string>

struct PipeReaderContext {
    explicit PipeReaderContext(HANDLE readHandle);
    ~PipeReaderContext();
    PipeReaderContext(const PipeReaderContext&) = delete;
    PipeReaderContext& operator=(const PipeReaderContext&) = delete;

    // Under the lock: the complete characters of the buffer, converted from
    // the default code page, taken out of it (`all`: the cut end of a
    // character too, at the end of the output).
    CString TakeText(bool all);

    std::string buffer;
    OutputByteAssembler assembler;
    HANDLE readHandle;
    CRITICAL_SECTION lock;
    HANDLE byteEvent;
    HANDLE lineEvent;
    HANDLE endEvent;
};
