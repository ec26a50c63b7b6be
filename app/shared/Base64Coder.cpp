/*
 * Converts bytes to Base64 text and back, keeping the result of each direction in its own buffer,
 * which the next call in that direction replaces. Encoding packs three bytes into a 24-bit group
 * and cuts it into four 6-bit indexes. Decoding first turns the whole input into checked 6-bit
 * values and only then packs them, so a rejected input leaves no partial bytes.
 */
#include "app/shared/Base64Coder.h"

#include <array>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Both markers lie above 63, so they cannot collide with a 6-bit value.
constexpr BYTE kInvalid = 0xFE;
constexpr BYTE kPad = 0xFF;

const std::array<BYTE, 256>& DecodeTable()
{
    static const std::array<BYTE, 256> table = [] {
        std::array<BYTE, 256> t;
        t.fill(kInvalid);
        for (BYTE i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i;
        t['='] = kPad;
        return t;
    }();
    return table;
}

bool IsSkipped(BYTE c) { return (c >= 7 && c <= 13) || c == ' '; }

} // namespace

void Base64Coder::Encode(const BYTE* data, DWORD length)
{
    encoded_.clear();
    encoded_.reserve((length + 2) / 3 * 4 + 1);
    for (DWORD i = 0; data && i < length; i += 3) {
        const DWORD left = length - i;
        // Absent bytes count as zero: the single byte 0x4D gives 0x4D0000, indexes 19 and 16, and
        // so "TQ==".
        const DWORD group = (DWORD(data[i]) << 16) | (left > 1 ? DWORD(data[i + 1]) << 8 : 0) |
                            (left > 2 ? DWORD(data[i + 2]) : 0);
        encoded_.push_back(kAlphabet[(group >> 18) & 63]);
        encoded_.push_back(kAlphabet[(group >> 12) & 63]);
        encoded_.push_back(left > 1 ? kAlphabet[(group >> 6) & 63] : '=');
        encoded_.push_back(left > 2 ? kAlphabet[group & 63] : '=');
    }
    // Pushed for null or empty input too: EncodedLength subtracts one from the size.
    encoded_.push_back(0);
}

void Base64Coder::Encode(LPCSTR text)
{
    Encode(reinterpret_cast<const BYTE*>(text), text ? static_cast<DWORD>(std::strlen(text)) : 0);
}

bool Base64Coder::Decode(const BYTE* data, DWORD length)
{
    const auto& table = DecodeTable();
    std::vector<BYTE> values;
    values.reserve(length);
    DWORD padding = 0;
    bool ok = true;
    for (DWORD i = 0; ok && data && i < length; ++i) {
        if (IsSkipped(data[i])) continue;
        const BYTE v = table[data[i]];
        if (v == kPad)
            ++padding;
        else
            ok = v != kInvalid && padding == 0; // nothing but padding after padding
        if (ok && v != kPad) values.push_back(v);
    }
    // A last group of one character holds no byte; padding fills up exactly
    // a last group of two or three.
    const std::size_t rest = values.size() % 4;
    // Padding is optional: "TQ" and "TQ==" both pass with a rest of 2, but "TQ=" fails, since 1 is
    // not 4 - 2.
    if (rest == 1 || (padding && padding != 4 - rest) || (padding && rest == 0)) ok = false;

    decoded_.clear();
    if (ok) {
        decoded_.reserve(values.size() / 4 * 3 + 3);
        std::size_t i = 0;
        for (; i + 4 <= values.size(); i += 4) {
            decoded_.push_back(BYTE(values[i] << 2 | values[i + 1] >> 4));
            decoded_.push_back(BYTE(values[i + 1] << 4 | values[i + 2] >> 2));
            decoded_.push_back(BYTE(values[i + 2] << 6 | values[i + 3]));
        }
        // Here i is at the start of the incomplete group; 19 and 16 give 76 | 1, which is 0x4D
        // again.
        if (rest >= 2) decoded_.push_back(BYTE(values[i] << 2 | values[i + 1] >> 4));
        if (rest == 3) decoded_.push_back(BYTE(values[i + 1] << 4 | values[i + 2] >> 2));
    }
    decoded_.push_back(0);
    return ok;
}

bool Base64Coder::Decode(LPCSTR text)
{
    return Decode(reinterpret_cast<const BYTE*>(text), text ? static_cast<DWORD>(std::strlen(text)) : 0);
}
