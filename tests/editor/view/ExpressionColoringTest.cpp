// A file type's syntax-colour expressions applied to a line: which spans
// take which element.
#include "app/templates/CColorExpressionList.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"
#include "editor/view/ExpressionColoring.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "start-end:name" for each span, in order.
std::string Spans(const CColorExpressionList& list, const std::u16string& text)
{
    std::string out;
    for (const ExpressionColorSpan& s : ColorByExpressions(list, text.c_str(), static_cast<int>(text.size()))) {
        if (!out.empty()) out += ' ';
        out += std::to_string(s.start) + "-" + std::to_string(s.end) + ":" +
               (s.element ? vesk::Utf16ToUtf8(s.element->m_strName.View()) : std::string("?"));
    }
    return out;
}

TEST(ExpressionColoring, TheLeftmostMatchWinsAndTheEarlierExpressionOnATie)
{
    CColorExpressionList list;
    ASSERT_NE(list.AddSyntaxColorExpression(u"xc todo", u"TODO", 0, RGB(200, 0, 0), u"", 0), nullptr);
    ASSERT_NE(list.AddSyntaxColorExpression(u"xc number", u"[0-9]+", 0, RGB(0, 0, 200), u"", 0), nullptr);
    ASSERT_NE(list.AddSyntaxColorExpression(u"xc word", u"TO[A-Z]+", 0, RGB(0, 200, 0), u"", 0), nullptr);
    // This pattern can match nothing at all, so it checks that empty matches neither yield spans
    // nor stall the scan.
    ASSERT_NE(list.AddSyntaxColorExpression(u"xc maybe", u"q?", 0, RGB(0, 0, 0), u"", 0), nullptr);
    const struct {
        const char16_t* text;
        const char* spans;
    } cases[] = {
        {u"", ""},
        {u"plain text", ""},
        {u"// TODO 12", "3-7:xc todo 8-10:xc number"},
        {u"TODOS", "0-4:xc todo"},             // a tie at 0: the earlier expression
        {u"TOTAL 7TODO", "0-5:xc word 6-7:xc number 7-11:xc todo"},
        {u"12TODO34", "0-2:xc number 2-6:xc todo 6-8:xc number"},
        {u"qq", "0-1:xc maybe 1-2:xc maybe"},    // empty matches colour nothing
    };
    for (const auto& c : cases) EXPECT_EQ(Spans(list, c.text), c.spans) << vesk::Utf16ToUtf8(c.text);
}

TEST(ExpressionColoring, SpansTakeTheElementsColourAndAnInvalidExpressionAddsNothing)
{
    CColorExpressionList list;
    CSyntaxColorItem* element = list.AddSyntaxColorExpression(u"xc fixme", u"FIXME", 0, RGB(1, 2, 3), u"", 0);
    ASSERT_NE(element, nullptr);
    // The unclosed group makes the pattern invalid; the count below shows that no entry stays
    // behind.
    EXPECT_EQ(list.AddSyntaxColorExpression(u"xc broken", u"(a", 0, RGB(9, 9, 9), u"", 0), nullptr);
    EXPECT_EQ(list.GetCount(), 1);
    const std::u16string text = u"a FIXME b";
    const auto spans = ColorByExpressions(list, text.c_str(), static_cast<int>(text.size()));
    // Stops here on a wrong count, because the next lines index the first span.
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].element, element);
    EXPECT_EQ(spans[0].element->m_color, RGB(1, 2, 3));
    // Null text yields no spans even with a nonzero length.
    EXPECT_TRUE(ColorByExpressions(list, nullptr, 5).empty());
}

} // namespace
