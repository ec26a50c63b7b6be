// A line holding one byte per character in a buffer it borrows: it reads as
// the same UTF-16 text, every edit gives the same text as on a wide line, and
// the borrowed buffer is never written.
#include "tests/editor/LineFakes.h"

#include "editor/lines/ColorRange.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A narrow buffer as a document keeps it: the characters and a zero.
std::string NarrowBuffer(const std::u16string& text)
{
    std::string bytes;
    for (char16_t ch : text) bytes.push_back(char(ch));
    return bytes;
}

class LineTextFieldTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (CLineData* line : lines) line->Release();
    }
    CLineData* Narrow(std::string& buffer) { return lines.emplace_back(MakeNarrowLine(buffer)); }
    CLineData* Wide(const std::u16string& text)
    {
        CLineData* line = MakeLine(text);
        lines.push_back(line);
        return line;
    }
    static std::u16string Held(const CLineData* line) { return HeldText(line); }

    std::vector<CLineData*> lines;
    FakeLineView view;
};

} // namespace

// Characters from 0x80 to 0xFF read as themselves (never sign-extended), by
// every way of reading; only the pointer read widens, once.
TEST_F(LineTextFieldTest, NarrowTextReadsAsItsCharactersAndWidensOnceWhenPointedInto)
{
    const std::u16string text = u"a\u00e9\u00ff\u0080\t z";
    std::string buffer = NarrowBuffer(text);
    const std::string kept = buffer;
    CLineData* line = Narrow(buffer);
    ASSERT_TRUE(line->m_pText.IsNarrow());
    EXPECT_EQ(line->m_nLength, int(text.size()));
    EXPECT_EQ(line->m_nReallocCount, 0);
    EXPECT_EQ(Held(line), text);
    for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(line->m_pText.At(i), text[i]) << i;
    EXPECT_EQ(line->LeadingWhitespaceCount(), 0);
    EXPECT_TRUE(line->m_pText.IsNarrow()) << "reading characters never widens";

    const TCHAR* first = line->m_pText;
    EXPECT_FALSE(line->m_pText.IsNarrow());
    EXPECT_NE(line->m_nReallocCount, 0) << "the wide copy is the line's own and is freed with it";
    EXPECT_EQ(std::u16string(first), text) << "widened with a zero after the text";
    const TCHAR* again = line->m_pText;
    EXPECT_EQ(again, first) << "widened once";
    EXPECT_EQ(buffer, kept);
}

// Each edit on a narrow line gives what it gives on a wide line of the same
// text, and leaves the borrowed buffer as it was.
TEST_F(LineTextFieldTest, EditsOfANarrowLineMatchThoseOfAWideLine)
{
    const std::u16string text = u"\t  caf\u00e9 na\u00efve end";
    struct Edit {
        const char* name;
        std::function<void(CLineData*, FakeLineView*)> apply;
    };
    const Edit edits[] = {
        {"insert at start", [](CLineData* l, FakeLineView* v) { l->InsertText(3, u"xyz", 0, 4, v, TRUE); }},
        {"insert inside", [](CLineData* l, FakeLineView* v) { l->InsertText(2, u"\u4e2d!", 7, 4, v, FALSE); }},
        {"insert at end", [](CLineData* l, FakeLineView* v) { l->InsertText(1, u"Z", l->m_nLength, 4, v, TRUE); }},
        {"char", [](CLineData* l, FakeLineView* v) { l->InsertChar(u'\u00e0', 5, 4, v); }},
        {"delete inside", [](CLineData* l, FakeLineView* v) { l->DeleteRange(3, 8, v, TRUE); }},
        {"delete to end", [](CLineData* l, FakeLineView* v) { l->DeleteRange(4, 1000, v, FALSE); }},
        {"delete first", [](CLineData* l, FakeLineView* v) { l->DeleteFirstChar(v); }},
        {"indent", [](CLineData* l, FakeLineView* v) { l->IndentWithSpaces(2, nullptr, v); }},
        {"set text", [](CLineData* l, FakeLineView* v) { l->SetText(nullptr, 0, 4, v, TRUE); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        std::string buffer = NarrowBuffer(text);
        const std::string kept = buffer;
        CLineData* narrow = Narrow(buffer);
        CLineData* wide = Wide(text);
        edit.apply(narrow, &view);
        edit.apply(wide, &view);
        EXPECT_EQ(Held(narrow), Held(wide));
        EXPECT_EQ(narrow->ColorRangeTotal(), narrow->m_nLength);
        EXPECT_EQ(buffer, kept) << "the borrowed buffer is never written";
    }
}

// An insertion into a narrow line copies its text once, widened, into the
// new buffer: the line is wide after it and its text is complete.
TEST_F(LineTextFieldTest, AnInsertionMakesTheOneWideCopy)
{
    std::string buffer(100000, 'q');
    CLineData* line = Narrow(buffer);
    line->InsertChar(u'!', 50000, 4, &view);
    ASSERT_FALSE(line->m_pText.IsNarrow());
    const std::u16string held = Held(line);
    EXPECT_EQ(held.size(), 100001u);
    EXPECT_EQ(held.find_first_not_of(u'q'), 50000u);
    EXPECT_EQ(held.find_last_not_of(u'q'), 50000u);
    EXPECT_EQ(line->m_pText.Wide()[100001], 0);
}
