#include "java/process/ReadPipe.h"

#include "java/process/MultiByteCarry.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/file.h"
#include "platform/base/handle.h"

#include <functional>
#include <string>

namespace {

constexpr DWORD kReadSize = 4096;

// Reads until the pipe ends, handing every piece to `deliver`. False when
// the write end could not be closed (then nothing was read).
bool ReadPipe(HANDLE readEnd, HANDLE writeEnd, COutputEdit* messageTarget,
              const std::function<void(const char*, DWORD)>& deliver)
{
    bool read = true;
    if (!::CloseHandle(writeEnd)) {
        WriteOutput(u"System Error: Closing handle failed\r\n", -1, messageTarget, 1, 1);
        read = false;
    }
    char buffer[kReadSize];
    DWORD got = 0;
    while (read && ::ReadFile(readEnd, buffer, kReadSize, &got, nullptr) && got > 0) deliver(buffer, got);
    ::CloseHandle(readEnd);
    if (!g_bShuttingDown) PostToMainFrame(UM_ACQUIRE_FILE_LOCKS, 0, 0);
    return read;
}

// The bytes as text, zero bytes left out.
void WriteBytes(const std::string& bytes, COutputEdit* outputEdit)
{
    std::string text;
    text.reserve(bytes.size());
    for (char c : bytes)
        if (c != '\0') text += c;
    if (!text.empty()) WriteNarrowOutput(text.c_str(), outputEdit);
}

} // namespace

void ReadPipeToOutput(HANDLE readEnd, HANDLE writeEnd, COutputEdit* outputEdit)
{
    MultiByteCarry carry;
    ReadPipe(readEnd, writeEnd, outputEdit,
             [&](const char* bytes, DWORD count) { WriteBytes(carry.Take(bytes, count), outputEdit); });
    // An output that ends inside a character still shows what it has.
    WriteBytes(carry.Flush(), outputEdit);
}

void ReadPipeToFile(HANDLE readEnd, HANDLE writeEnd, FILE* file)
{
    ReadPipe(readEnd, writeEnd, nullptr, [&](const char* bytes, DWORD count) {
        if (file) std::fwrite(bytes, 1, count, file);
    });
}
