/*
 * Checks the MD5 digest and the Base64 coder against published vectors and against inputs chosen
 * for their edges. Md5Hex runs the init, update and final sequence, optionally in pieces, and
 * returns the digest as lower-case hex. The Base64 tests use one coder for many inputs in a row,
 * so they also show that a result replaces the one before it, even when decoding fails.
 */
#include "app/shared/Base64Coder.h"
#include "app/shared/Md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Hashes the text in updates of at most piece bytes; zero means in one go. An empty text makes no
// update at all, so its digest comes from MD5Init and MD5Final alone.
std::string Md5Hex(const std::string& text, std::size_t piece = 0)
{
    MD5_CTX ctx;
    MD5Init(&ctx);
    const auto* data = reinterpret_cast<const BYTE*>(text.data());
    if (piece == 0) piece = text.size() ? text.size() : 1;
    // The last piece may be shorter: 26 letters in pieces of 7 are fed as 7, 7, 7 and 5 bytes.
    for (std::size_t i = 0; i < text.size(); i += piece)
        MD5Update(static_cast<UINT>(std::min(piece, text.size() - i)), &ctx, data + i);
    MD5Final(&ctx);
    std::string hex;
    // Room for two hex digits and the terminating zero.
    char two[3];
    for (BYTE b : ctx.digest) {
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    return hex;
}

TEST(Md5, Rfc1321TestSuite)
{
    const std::string digits = "1234567890";
    std::string eighty;
    // Eighty bytes are more than one 64-byte block, so this case carries state from one block to
    // the next.
    for (int i = 0; i < 8; ++i) eighty += digits;
    const struct {
        std::string text, digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {eighty, "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Md5Hex(c.text), c.digest) << c.text;
        // Fed in uneven pieces, across the 64-byte blocks, the digest is the same.
        EXPECT_EQ(Md5Hex(c.text, 7), c.digest) << c.text;
    }
    // Padding that spills into a second block (55, 56 and 64 bytes).
    EXPECT_EQ(Md5Hex(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
    // Padding needs one marker byte and eight bytes of length. With 55 bytes that makes exactly
    // 64, while 56 would make 65 and need a second block.
    EXPECT_EQ(Md5Hex(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
    // The text fills the first block, so the second holds padding alone.
    EXPECT_EQ(Md5Hex(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
}

// The bytes field is what the coder must hold after the call; for refused input that is nothing.
struct DecodeCase {
    const char* text;
    bool ok;
    std::string bytes;
};

TEST(Base64, Rfc4648VectorsBothWays)
{
    const struct {
        std::string plain, encoded;
    } cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"Hello", "SGVsbG8="},
        {std::string("\0\xff\xfe", 3), "AP/+"},
    };
    Base64Coder coder;
    for (const auto& c : cases) {
        // The length is passed separately because a plain text may contain a zero byte, as the
        // last case does. Its bytes 00 FF FE also bring out the letters / and +.
        coder.Encode(reinterpret_cast<const BYTE*>(c.plain.data()), static_cast<DWORD>(c.plain.size()));
        EXPECT_EQ(std::string(coder.EncodedMessage(), coder.EncodedLength()), c.encoded);
        // The terminating zero is there, but EncodedLength does not count it.
        EXPECT_EQ(coder.EncodedMessage()[coder.EncodedLength()], 0);
        ASSERT_TRUE(coder.Decode(c.encoded.c_str())) << c.encoded;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(coder.DecodedMessage()), coder.DecodedLength()),
                  c.plain)
            << c.encoded << ": padding adds no bytes";
        EXPECT_EQ(coder.DecodedMessage()[coder.DecodedLength()], 0) << "zero-terminated";
    }
}

TEST(Base64, DecodingAcceptsWhiteSpaceAndRejectsEverythingElse)
{
    const DecodeCase cases[] = {
        {"SGVs\r\nbG8=", true, "Hello"},    // line breaks inside the data
        {" SG Vs\tbG8=\n", true, "Hello"},
        {"SGVsbG8", true, "Hello"},         // an unpadded last group
        {"Zm8", true, "fo"},
        {"SGVsbG8*", false, ""},            // a character outside the alphabet
        {"SGVs\xc7G8=", false, ""},         // a high-bit byte is no letter
        {"SGVs-G8=", false, ""},            // the URL alphabet is another one
        {"Zg==Zg==", false, ""},            // data after padding
        {"Zg=a", false, ""},
        {"Z===", false, ""},                // padding cannot fill three places
        {"Zm9v=", false, ""},               // nor follow a full group
        {"Zg=", false, ""},                 // half a padding
        {"Z", false, ""},                   // one character holds no byte
        {"Zm9vY", false, ""},
        {"====", false, ""},
        {"", true, ""},
    };
    Base64Coder coder;
    for (const auto& c : cases) {
        EXPECT_EQ(coder.Decode(c.text), c.ok) << c.text;
        // Checked after a refusal too: neither the start of the bad input nor the previous result
        // may remain.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(coder.DecodedMessage()), coder.DecodedLength()), c.bytes)
            << c.text;
    }
    // A null string is accepted and decodes to nothing, like an empty one.
    EXPECT_TRUE(coder.Decode(static_cast<LPCSTR>(nullptr)));
    EXPECT_EQ(coder.DecodedLength(), 0u);
    const BYTE withNul[] = {'Z', 'g', 0, '=', '='};
    // With an explicit length the zero byte is part of the input and does not end it.
    EXPECT_FALSE(coder.Decode(withNul, sizeof withNul)) << "a NUL byte is invalid input";
}

TEST(Base64, LargeInputRoundTrips)
{
    std::string all;
    // Seven is odd, so the first 256 steps already give each byte value once. The added i / 256
    // shifts the pattern from one run to the next.
    for (int i = 0; i < 10000; ++i) all += static_cast<char>(i * 7 + i / 256);
    Base64Coder coder;
    coder.Encode(reinterpret_cast<const BYTE*>(all.data()), static_cast<DWORD>(all.size()));
    // Three bytes become four characters, rounded up: 10000 bytes make 3334 groups, or 13336
    // characters.
    EXPECT_EQ(coder.EncodedLength(), (all.size() + 2) / 3 * 4);
    const std::string encoded(coder.EncodedMessage(), coder.EncodedLength());
    ASSERT_TRUE(coder.Decode(encoded.c_str()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(coder.DecodedMessage()), coder.DecodedLength()), all);
}

} // namespace
