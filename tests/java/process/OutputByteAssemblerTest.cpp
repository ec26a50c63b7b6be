#include "java/process/OutputByteAssembler.h"

#include "app/shared/CodePages.h"
#include "app/shell/AppSettings.h"
#include "platform/base/codepage.h"

#include <gtest/gtest.h>

namespace {

struct Assembled {
    std::string text;
    int lineEnds = 0;          // steps that ended a line
    std::string afterEachLine; // the text as it stood at each line end, '|' between
};

// Feeds the bytes through the rules as the pipe reader does (a byte that a
// held CR gave back is added again), then ends the output.
Assembled Assemble(std::string_view bytes, bool finish = true)
{
    OutputByteAssembler assembler;
    Assembled out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        auto step = assembler.Add(out.text, b);
        if (step == OutputByteAssembler::Step::EndedBefore) {
            ++out.lineEnds;
            out.afterEachLine += out.text + "|";
            step = assembler.Add(out.text, b);
        }
        if (step == OutputByteAssembler::Step::LineEnded) {
            ++out.lineEnds;
            out.afterEachLine += out.text + "|";
        }
    }
    if (finish) assembler.Finish(out.text);
    return out;
}

class OutputByteAssemblerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedCodePage = g_defaultCodePage;
        g_defaultCodePage = CP_UTF8;
    }
    void TearDown() override { g_defaultCodePage = savedCodePage; }
    int savedCodePage = 0;
};

TEST_F(OutputByteAssemblerTest, LineEndsBackspacesAndZeroBytes)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
        int lineEnds;
    };
    const Case cases[] = {
        {"LF lines (one-character lines too)", "1\n2\n3\n", "1\r\n2\r\n3\r\n", 3},
        {"CR LF pairs", "ab\r\ncd\r\n", "ab\r\ncd\r\n", 2},
        {"LF CR pairs", "ab\n\rcd\n\r", "ab\r\ncd\r\n", 2},
        {"a lone CR followed by text", "50%\rdone", "50%\r\ndone", 1},
        {"CR CR", "a\r\rb", "a\r\n\r\nb", 2},
        {"LF LF: an empty line", "a\n\nb", "a\r\n\r\nb", 2},
        {"LF CR LF: two line ends", "a\n\r\nb", "a\r\n\r\nb", 2},
        {"a CR at the end of the output", "prompt\r", "prompt\r\n", 0},
        {"a partial line stays as it is", "Name? ", "Name? ", 0},
        {"backspace takes back the byte before it", "abc\bd", "abd", 0},
        {"a run of backspaces stops at the line start", "ab\b\b\b\bc", "c", 0},
        {"backspace never reaches into an ended line", "ab\n\b\bc", "ab\r\nc", 1},
        {"backspace at the very start", "\b\bx", "x", 0},
        {"zero bytes are dropped", std::string("a\0b\0\0c\n", 7), "abc\r\n", 1},
        {"a zero right after a line end", std::string("a\n\0b", 4), "a\r\nb", 1},
        {"backspace takes back a whole UTF-8 character", "x\xC3\xA9\b", "x", 0},
        {"a stray continuation byte goes alone", "x\xA9\xA9\b", "x\xA9", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Assembled out = Assemble(c.bytes);
        EXPECT_EQ(out.text, c.text);
        EXPECT_EQ(out.lineEnds, c.lineEnds);
    }
}

// A line is complete, and reported, as soon as its LF arrives: nothing of
// the next line is needed to show it.
TEST_F(OutputByteAssemblerTest, LfLineIsCompleteAtOnce)
{
    const Assembled out = Assemble("first\nsecond\n", false);
    EXPECT_EQ(out.afterEachLine, "first\r\n|first\r\nsecond\r\n|");
    // A CR waits for its next byte before the line is known to be complete.
    const Assembled cr = Assemble("first\r", false);
    EXPECT_EQ(cr.text, "first");
    EXPECT_EQ(cr.lineEnds, 0);
}

// Without the "Locale" setting no byte is a lead byte, so a UTF-8 text's
// bytes go through one by one.
TEST_F(OutputByteAssemblerTest, NoLeadBytesWithoutLocaleSetting)
{
    const CString saved = g_localeSetting;
    g_localeSetting.Empty();
    EXPECT_FALSE(IsSessionLeadByte(0xC3));
    EXPECT_FALSE(IsSessionLeadByte(0x81));
    EXPECT_EQ(Assemble("\xC3\xA9\n").text, "\xC3\xA9\r\n");
    g_localeSetting = saved;
}

} // namespace
