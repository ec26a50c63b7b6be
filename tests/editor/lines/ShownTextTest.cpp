// A line measured as the caret, the mouse and the drawing see it, for lines
// long enough that what was measured is remembered between calls: the
// answers agree with a plain count of columns in a monospace font whatever
// order they are asked in, and an edit of the line is never answered from
// what was measured before it.
#include "tests/editor/lines/LineDrawingFixture.h"

#include "editor/lines/ShownText.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class ShownTextTest : public LineDrawingFixture {
protected:
    // Display columns before each character of `text` (and after the last).
    static std::vector<int> Columns(const std::u16string& text, int tabSize)
    {
        std::vector<int> columns {0};
        for (char16_t c : text) {
            const int at = columns.back();
            columns.push_back(c == u'\t' ? at + tabSize - at % tabSize : at + 1);
        }
        return columns;
    }

    // A line of `length` characters, a few tabs at uneven places (few: a tab
    // brings the columns after it back onto its stops, which would hide a
    // wrong column before it), one wide character (as wide as the others in
    // this font) now and then.
    static std::u16string LongText(int length)
    {
        std::u16string text;
        text.reserve(static_cast<size_t>(length));
        for (int i = 0; i < length; ++i)
            text.push_back(i % 49'999 == 13 ? u'\t' : i % 1601 == 7 ? u'\u00e9' : static_cast<char16_t>(u'a' + i % 26));
        return text;
    }

    void ExpectAgrees(CLineData* line, const std::u16string& text, const std::vector<int>& indices)
    {
        const std::vector<int> columns = Columns(text, view.tabSize);
        const int w = view.charWidth;
        for (int index : indices) {
            SCOPED_TRACE(testing::Message() << "character " << index);
            EXPECT_EQ(ShownTextColumn(line, index, view.tabSize), columns[size_t(index)]);
            EXPECT_EQ(ShownTextExtent(canvas.dc, line, index, view.tabSize), columns[size_t(index)] * w);
            // The middle of a character's cell, just left of it and just right of it.
            if (index < static_cast<int>(text.size()) && text[size_t(index)] != u'\t') {
                const int x = columns[size_t(index)] * w;
                EXPECT_EQ(ShownTextHit(canvas.dc, line, view.tabSize, x + 1), index);
                EXPECT_EQ(ShownTextHit(canvas.dc, line, view.tabSize, x + w - 1), index + 1);
            }
        }
    }
};

TEST_F(ShownTextTest, LongLinesAnswerAsACountOfColumnsInAnyOrderAndAfterEdits)
{
    std::u16string text = LongText(300'000);
    CLineData* line = Line(text);
    const int n = static_cast<int>(text.size());
    // Far, near, back and forth: later answers start from what earlier ones measured.
    ExpectAgrees(line, text, {n, 5, n - 1, 150'000, 16'384, 16'383, 16'385, 70'001, 0, n});
    EXPECT_EQ(ShownTextHit(canvas.dc, line, view.tabSize, Columns(text, view.tabSize).back() * view.charWidth + 50), n);

    struct Edit {
        const char* what;
        std::function<void()> apply;
    } const edits[] = {
        {"a tab typed near the start", [&] { line->InsertChar(u'\t', 3, 4, nullptr); text.insert(3, 1, u'\t'); }},
        {"text pasted in the middle",
         [&] {
             const std::u16string pasted = u"\tpasted\t";
             line->InsertText(8, pasted.c_str(), 200'000, 4, nullptr, TRUE);
             text.insert(200'000, pasted);
         }},
        {"a range deleted early", [&] { line->DeleteRange(10, 40'000, nullptr, TRUE); text.erase(10, 39'990); }},
        {"the first character deleted", [&] { line->DeleteFirstChar(nullptr); text.erase(0, 1); }},
        {"a character typed at the end",
         [&] {
             line->InsertChar(u'z', line->m_nLength, 4, nullptr);
             text.push_back(u'z');
         }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        e.apply();
        ASSERT_EQ(line->m_nLength, static_cast<int>(text.size()));
        const int length = line->m_nLength;
        ExpectAgrees(line, text, {length, 1, length / 2, 16'390, 20'000, 65'537, length - 2});
    }
}

TEST_F(ShownTextTest, AnotherLineOrTabSizeIsNeverAnsweredFromTheFirst)
{
    const std::u16string first = LongText(100'000);
    std::u16string second = first;
    second[50] = u'\t';
    CLineData* a = Line(first);
    ExpectAgrees(a, first, {100'000, 60'000});
    // The same record made into another line, then a second record.
    a->SetText(nullptr, 0, 4, nullptr, TRUE);
    a->InsertText(static_cast<int>(second.size()), second.c_str(), 0, 4, nullptr, TRUE);
    ExpectAgrees(a, second, {100'000, 60'000});
    CLineData* b = Line(first);
    ExpectAgrees(b, first, {100'000, 60'000});
    view.tabSize = 8;
    ExpectAgrees(b, first, {100'000, 60'000});
}

TEST_F(ShownTextTest, ALongLineScrolledFarRightDrawsWhatAShortOneDrawsThere)
{
    // Tabs before the visible part move it; the long line draws there what
    // a line of just the visible text draws at column 0.
    const std::u16string text = LongText(400'000);
    const std::vector<int> columns = Columns(text, view.tabSize);
    int first = 350'001; // a character on a tab stop
    while (columns[size_t(first)] % view.tabSize != 0) ++first;
    std::u16string visible = text.substr(first, 200);
    CLineData* longLine = Line(text);
    CLineData* shortLine = Line(visible);

    view.firstColumn = columns[first];
    canvas.Clear(kWhite);
    longLine->DrawLine(&view, canvas.dc, view.GetColumnZeroX(), 0);
    std::vector<COLORREF> drawn;
    for (int x = view.leftMargin; x < canvas.width; ++x)
        for (int y = 0; y < lineHeight; ++y) drawn.push_back(canvas.At(x, y));

    view.firstColumn = 0;
    canvas.Clear(kWhite);
    shortLine->DrawLine(&view, canvas.dc, view.GetColumnZeroX(), 0);
    std::vector<COLORREF> expected;
    for (int x = view.leftMargin; x < canvas.width; ++x)
        for (int y = 0; y < lineHeight; ++y) expected.push_back(canvas.At(x, y));
    EXPECT_EQ(drawn, expected);
    EXPECT_GT(std::count_if(drawn.begin(), drawn.end(), [](COLORREF c) { return c != kWhite; }), 0);
}

} // namespace
