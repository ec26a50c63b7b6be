// A narrow line read through a pointer while a scratch is alive: the readers
// that only look (drawing, measuring) see its characters and leave it
// narrow, the pointer stays the same while the scratch lives, and an edit or
// a free of a line whose copy is lent neither loses the edit nor writes into
// a record that has gone.
#include "tests/editor/lines/LineDrawingFixture.h"

#include "editor/lines/LineTextScratch.h"
#include "editor/lines/ShownText.h"

#include <functional>
#include <string>

namespace {

class LineTextScratchTest : public LineDrawingFixture {
protected:
    // A line borrowing `buffer` one byte per character, as an opened file's lines do.
    CLineData* Narrow(std::string& buffer)
    {
        CLineData* line = MakeNarrowLine(buffer);
        line->m_nLineNumber = int(lines.size());
        return lines.emplace_back(line);
    }
    static std::string Bytes(const std::u16string& text) { return std::string(text.begin(), text.end()); }
    static std::u16string Held(const CLineData* line) { return HeldText(line); }
};

} // namespace

// Each reader answers for the narrow line what it answers for the same text
// held wide, and the narrow line is still narrow after it.
TEST_F(LineTextScratchTest, ReadersThatOnlyLookLeaveANarrowLineNarrow)
{
    const std::u16string text = u"\tint caf\u00e9 = 1; // \u00ff\u0080 x";
    std::string buffer = Bytes(text);
    const std::string kept = buffer;
    CLineData* narrow = Narrow(buffer);
    CLineData* wide = Line(text);
    const int x = ColumnX(0);
    const struct {
        const char* reader;
        std::function<int(CLineData*)> read;
    } readers[] = {
        {"drawn", [&](CLineData* l) { return l->DrawLine(&view, canvas.dc, x, 0); }},
        {"drawn in part", [&](CLineData* l) { return l->DrawRange(&view, canvas.dc, x, 0, 3, 12); }},
        {"drawn wrapped", [&](CLineData* l) { return l->DrawWrapped(canvas.dc, x, 0, 5 * view.charWidth, &view); }},
        {"drawn for printing", [&](CLineData* l) { return l->DrawMonochrome(canvas.dc, x, 0, 5 * view.charWidth, &view); }},
        {"extent", [&](CLineData* l) { return ShownTextExtent(canvas.dc, l, 12, view.tabSize); }},
        {"hit", [&](CLineData* l) { return ShownTextHit(canvas.dc, l, view.tabSize, 13 * view.charWidth + 2); }},
        {"column", [&](CLineData* l) { return ShownTextColumn(l, 14, view.tabSize); }},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.reader);
        EXPECT_EQ(r.read(narrow), r.read(wide));
        EXPECT_TRUE(narrow->m_pText.IsNarrow());
        EXPECT_EQ(narrow->m_nReallocCount, 0);
    }
    // Drawn the same, pixel for pixel.
    canvas.Clear(kWhite);
    narrow->DrawLine(&view, canvas.dc, x, 0);
    wide->DrawLine(&view, canvas.dc, x, lineHeight);
    int differing = 0;
    for (int row = 0; row < lineHeight; ++row)
        for (int col = 0; col < canvas.width; ++col) differing += canvas.At(col, row) != canvas.At(col, row + lineHeight);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(canvas.Count(RECT {0, 0, canvas.width, lineHeight}, [](COLORREF c) { return c != kWhite; }), 0);
    EXPECT_EQ(Held(narrow), text);
    EXPECT_EQ(buffer, kept);
}

// Under a scratch the pointer is the same on every read (scanners measure
// columns as distances from it) and ends in a zero; scratches nest, each
// giving back the lines it lent; without one a read widens for good, and so
// does a line too long to lend.
TEST_F(LineTextScratchTest, LentCopiesLastAsLongAsTheScratchThatLentThem)
{
    std::string a = "alpha beta", b = "gamma";
    CLineData* first = Narrow(a);
    CLineData* second = Narrow(b);
    {
        LineTextScratch outer;
        const TCHAR* lent = first->m_pText;
        EXPECT_EQ(std::u16string(lent), u"alpha beta");
        {
            LineTextScratch inner;
            EXPECT_EQ(static_cast<const TCHAR*>(first->m_pText), lent) << "lent by the outer scratch";
            EXPECT_EQ(std::u16string(static_cast<const TCHAR*>(second->m_pText)), u"gamma");
            EXPECT_FALSE(second->m_pText.IsNarrow());
        }
        EXPECT_TRUE(second->m_pText.IsNarrow()) << "given back by the inner scratch";
        EXPECT_FALSE(first->m_pText.IsNarrow());
        EXPECT_EQ(static_cast<const TCHAR*>(first->m_pText), lent);
    }
    EXPECT_TRUE(first->m_pText.IsNarrow());
    EXPECT_EQ(first->m_nReallocCount, 0);

    std::string longText(size_t(LineTextScratch::kLentUpTo) + 1, 'x');
    CLineData* tooLong = Narrow(longText);
    {
        LineTextScratch scratch;
        (void)static_cast<const TCHAR*>(tooLong->m_pText);
    }
    EXPECT_FALSE(tooLong->m_pText.IsNarrow());
    EXPECT_NE(tooLong->m_nReallocCount, 0) << "its own buffer, freed with it";

    const TCHAR* own = second->m_pText;
    EXPECT_FALSE(second->m_pText.IsNarrow());
    EXPECT_EQ(std::u16string(own), u"gamma");
}

// An edit made while a line's copy is lent stays after the scratch ends and
// the borrowed narrow buffer is never written.
TEST_F(LineTextScratchTest, AnEditOfALentLineIsKept)
{
    FakeLineView lineView;
    const struct {
        const char* edit;
        std::function<void(CLineData*)> apply;
        std::u16string after;
    } edits[] = {
        {"delete", [&](CLineData* l) { l->DeleteRange(1, 3, &lineView, FALSE); }, u"adefg"},
        {"delete first", [&](CLineData* l) { l->DeleteFirstChar(&lineView); }, u"bcdefg"},
        {"insert", [&](CLineData* l) { l->InsertText(2, u"XY", 2, 4, &lineView, FALSE); }, u"abXYcdefg"},
        {"insert a character", [&](CLineData* l) { l->InsertChar(u'Z', 7, 4, &lineView); }, u"abcdefgZ"},
        {"write through the pointer after widening", [&](CLineData* l) { l->Widen(); static_cast<TCHAR*>(l->m_pText)[0] = u'A'; }, u"Abcdefg"},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.edit);
        std::string buffer = "abcdefg";
        CLineData* line = Narrow(buffer);
        {
            LineTextScratch scratch;
            (void)static_cast<const TCHAR*>(line->m_pText);
            e.apply(line);
            EXPECT_EQ(Held(line), e.after);
        }
        EXPECT_EQ(Held(line), e.after);
        EXPECT_FALSE(line->m_pText.IsNarrow());
        EXPECT_EQ(buffer, "abcdefg");
    }
}

// A line freed while its copy is lent is forgotten: the record, reused for a
// new line before the scratch ends, keeps the new line's text.
TEST_F(LineTextScratchTest, AFreedLentLineIsForgotten)
{
    std::string buffer = "to be freed";
    CLineData* line = MakeNarrowLine(buffer);
    CLineData* reused = nullptr;
    {
        LineTextScratch scratch;
        (void)static_cast<const TCHAR*>(line->m_pText);
        line->Release();
        reused = Line(u"new text");
    }
    EXPECT_EQ(TextOf(reused), u"new text");
    EXPECT_FALSE(reused->m_pText.IsNarrow());
}
