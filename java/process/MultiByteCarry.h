// Text that a child writes arrives in reads of whatever size the pipe
// gives, so a character of several bytes can be cut between two reads.
// Converting each half on its own would turn one character into two
// replacement marks; this keeps the cut-off start of a character back and
// puts it before the next read's bytes.
#pragma once

#include "platform/base/windef.h"

#include <string>

class MultiByteCarry {
public:
    // `codePage` 0 takes the program's default code page at each call.
    explicit MultiByteCarry(UINT codePage = 0) : m_codePage(codePage) {}

    // The bytes kept from before followed by `bytes`, less an incomplete
    // character at the end, which is kept for the next call. A sequence
    // that can never become a character is not kept: it converts as the
    // invalid bytes it is.
    std::string Take(const char* bytes, std::size_t count);
    // What is kept (an incomplete character at the end of the output), now
    // given up.
    std::string Flush();
    bool HasCarry() const { return !m_kept.empty(); }

    // How many bytes at the end of `bytes` start a character that is not
    // complete yet in `codePage` (UTF-8 or a double-byte code page; 0 for
    // the single-byte ones).
    static std::size_t IncompleteTail(const char* bytes, std::size_t count, UINT codePage);

private:
    UINT m_codePage;
    std::string m_kept;
};
