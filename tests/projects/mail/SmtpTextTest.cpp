// What goes on the wire from script values: the address rule and the
// message data with its line ends, stuffed dots and end-of-data line.
#include "projects/mail/SmtpText.h"

#include <gtest/gtest.h>

namespace {

TEST(SmtpText, Addresses)
{
    // Fifty letters and the 13 characters of "@example.test" make 63, the longest address
    // accepted.
    const std::string a63 = std::string(50, 'a') + "@example.test";
    // An empty result stands for a refused address as well as for "<>". The limit applies to the
    // part in brackets, not to the name before it, and without a closing bracket the whole text is
    // taken.
    struct Case {
        std::string given;
        std::string expected;
    } cases[] = {
        {"b@example.test", "b@example.test"},
        {"Bob <b@example.test>", "b@example.test"},
        {"<>", ""},
        {"no closing <b@example.test", "no closing <b@example.test"},
        {a63, a63},
        {a63 + "x", ""},
        {"Long <" + a63 + "x>", ""},
        {"Bob <" + a63 + ">", a63},
        {"a@example.test\r\nRCPT TO:<evil@example.test>", ""},
        {"a@example.test\n", ""},
        {"<a@example.test\r>", ""},
        {std::string("a@ex\0ample", 10), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(mail::SmtpAddress(c.given), c.expected) << c.given;
}

TEST(SmtpText, DataIsStuffedAndEnded)
{
    // A lone LF or CR becomes CRLF, and a last line without an end gets one before the closing dot
    // line. Dots are doubled only at the start of a line. Empty text gives the end line alone.
    struct Case {
        std::string text;
        std::string wire;
    } cases[] = {
        {"a\r\nb\r\n", "a\r\nb\r\n.\r\n"},
        {"no final break", "no final break\r\n.\r\n"},
        {".\r\n.x\r\n..\r\nmid.dle\r\n", "..\r\n..x\r\n...\r\nmid.dle\r\n.\r\n"},
        {"bare\nlf\rcr\r\n.", "bare\r\nlf\r\ncr\r\n..\r\n.\r\n"},
        {"", ".\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(mail::SmtpData(c.text), c.wire) << c.text;
}

} // namespace
