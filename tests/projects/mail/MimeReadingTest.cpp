// The MIME reader on a table of messages: header lookup with folded lines,
// bodies with and without a boundary, quoted and bare boundaries, parts
// without a closing boundary, Base64 parts.
#include "projects/mail/MimeReading.h"

#include <gtest/gtest.h>

namespace {

// Subject is folded over two lines, X-Last stands directly before the empty line, and the body
// lines start with a word that the header lookup must not find.
const std::string kPlain = "From: a@example.test\r\n"
                           "Subject: Build done\r\n"
                           "  and tested\r\n"
                           "X-Last: yes\r\n"
                           "\r\n"
                           "Body line 1\r\n"
                           "Body line 2\r\n";

// The caller's parts must bring their own boundary lines. The preamble stands before the first of
// them and must not turn up in a body, and Content-Type is deliberately not the first header.
std::string Multipart(const std::string& contentType, const std::string& parts)
{
    return "Subject: parts\r\nContent-Type: " + contentType + "\r\n\r\nPreamble\r\n" + parts;
}

TEST(MimeReading, Headers)
{
    // The name matches the start of a header with case ignored, so "Sub" finds Subject. The result
    // is the whole header with its name and folded lines, but without the last line end. The first
    // empty line ends the search, also when it is the very first line of the text.
    struct Case {
        std::string text;
        std::string name;
        std::string expected;
    } cases[] = {
        {kPlain, "subject", "Subject: Build done\r\n  and tested"},
        {kPlain, "FROM", "From: a@example.test"},
        {kPlain, "Sub", "Subject: Build done\r\n  and tested"},
        {kPlain, "x-last", "X-Last: yes"}, // the last header before the empty line
        {kPlain, "Body", ""},              // body lines are no headers
        {kPlain, "To", ""},
        {"Subject: no body", "subject", "Subject: no body"},
        {"Subject: bare\nX: y\n\nbody\n", "x", "X: y"},
        {"", "subject", ""},
        {"\r\nSubject: in the body\r\n", "subject", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(mail::FindHeader(c.text, c.name), c.expected) << c.text << " / " << c.name;
}

TEST(MimeReading, Bodies)
{
    // These two sit on either side of the longest boundary accepted. With 63 characters the text
    // is split into parts; with 64 it counts as having no boundary, and everything after the empty
    // line comes back, boundary line included.
    const std::string b63(63, 'b');
    const std::string b64(64, 'b');
    struct Case {
        const char* what;
        std::string text;
        std::string type;
        std::string expected;
    } cases[] = {
        {"no boundary: all after the empty line", kPlain, "", "Body line 1\r\nBody line 2\r\n"},
        {"no empty line", "Subject: x\r\nno body", "", ""},
        {"no header block", "\r\nonly a body\r\n", "", "only a body\r\n"},
        {"quoted boundary",
         Multipart("multipart/mixed; boundary=\"XYZ\"",
                   "--XYZ\r\nContent-Type: text/plain\r\n\r\nFirst part\r\nline 2\r\n--XYZ\r\n"
                   "Content-Type: text/html\r\n\r\n<p>x</p>\r\n--XYZ--\r\n"),
         "", "First part\r\nline 2"},
        {"bare boundary, second part by type",
         Multipart("multipart/alternative; boundary=XYZ",
                   "--XYZ\r\nContent-Type: text/plain\r\n\r\nplain\r\n--XYZ\r\n"
                   "Content-Type: text/html\r\n\r\n<p>x</p>\r\n--XYZ--\r\n"),
         "text/html", "<p>x</p>"},
        {"folded content type",
         "Content-Type: multipart/mixed;\r\n\tboundary=\"F\"\r\n\r\n--F\r\nContent-Type: text/plain\r\n\r\nok\r\n--F--\r\n",
         "", "ok"},
        {"type not found", Multipart("multipart/mixed; boundary=Q",
                                     "--Q\r\nContent-Type: image/png\r\n\r\nxx\r\n--Q--\r\n"),
         "", ""},
        {"part without a closing boundary is not taken",
         Multipart("multipart/mixed; boundary=Q", "--Q\r\nContent-Type: text/plain\r\n\r\nunfinished\r\n"), "",
         ""},
        {"base64 with line breaks",
         Multipart("multipart/mixed; boundary=Q",
                   "--Q\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: BASE64\r\n\r\n"
                   "SGVsbG8s\r\nIHdvcmxk\r\nIQ==\r\n--Q--\r\n"),
         "", "Hello, world!"},
        {"base64 up to the first zero byte",
         Multipart("multipart/mixed; boundary=Q",
                   "--Q\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\nYWIAY2Q=\r\n--Q--\r\n"),
         "", "ab"},
        {"invalid base64 gives nothing",
         Multipart("multipart/mixed; boundary=Q",
                   "--Q\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\n!!not base64!!\r\n--Q--\r\n"),
         "", ""},
        {"boundary of 63 characters",
         Multipart("multipart/mixed; boundary=\"" + b63 + "\"",
                   "--" + b63 + "\r\nContent-Type: text/plain\r\n\r\nlong\r\n--" + b63 + "--\r\n"),
         "", "long"},
        {"boundary of 64 characters: one body",
         "Content-Type: multipart/mixed; boundary=\"" + b64 + "\"\r\n\r\n--" + b64 + "\r\nx\r\n", "",
         "--" + b64 + "\r\nx\r\n"},
    };
    // Failures of all kinds give an empty string, so a caller cannot tell a missing part from an
    // empty one.
    for (const Case& c : cases) EXPECT_EQ(mail::FindBody(c.text, c.type), c.expected) << c.what;
}

} // namespace
