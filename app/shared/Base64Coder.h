// Base64 (the alphabet and padding of RFC 2045/4648) for the encoded words of
// mail messages and other stored text.
#pragma once

#include "platform/base/windef.h"

#include <vector>

class Base64Coder {
public:
    Base64Coder() = default;
    virtual ~Base64Coder() = default;
    Base64Coder(const Base64Coder&) = delete;
    Base64Coder& operator=(const Base64Coder&) = delete;

    // Four characters per three bytes, '=' padding, no line breaks.
    virtual void Encode(const BYTE* data, DWORD length);
    virtual void Encode(LPCSTR text);
    // Tab, line breaks, form feed and blank are skipped. Anything else outside
    // the alphabet, padding anywhere but at the end, or a last group of one
    // character makes the input invalid: false, and the decoded buffer is
    // empty. Padding adds no bytes.
    virtual bool Decode(const BYTE* data, DWORD length);
    virtual bool Decode(LPCSTR text);

    // Both buffers are zero-terminated after their length.
    LPCSTR EncodedMessage() const { return encoded_.data(); }
    DWORD EncodedLength() const { return static_cast<DWORD>(encoded_.size() - 1); }
    const BYTE* DecodedMessage() const { return decoded_.data(); }
    DWORD DecodedLength() const { return static_cast<DWORD>(decoded_.size() - 1); }

private:
    std::vector<char> encoded_ {0};
    std::vector<BYTE> decoded_ {0};
};
