// The MD5 message digest of RFC 1321: for hashing a script's text and for
// naming stored panel-state files.
#pragma once

#include "platform/base/windef.h"

#include <cstdint>

struct MD5_CTX {
    std::uint32_t count[2]; // bits hashed, low word first
    std::uint32_t state[4];
    BYTE buffer[64];
    BYTE digest[16];
};

// The RFC 1321 starting state.
void MD5Init(MD5_CTX* context);
void MD5Update(UINT byteCount, MD5_CTX* context, const BYTE* data);
// Pads, hashes the bit count and copies the result into context->digest.
void MD5Final(MD5_CTX* context);
