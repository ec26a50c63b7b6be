// The word walk of the view that spelling uses: words across lines and
// folds, character entities passed over, and the block delimiters.
#include "tests/editor/view/SourceEditFixture.h"

#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/view/CSourceEdit.h"

#include <gtest/gtest.h>

namespace {

class SourceEditWordsTest : public SourceEditFixture {};

TEST_F(SourceEditWordsTest, CharacterEntitiesArePassedOnlyWhenComplete)
{
    ASSERT_NE(ShowFile("e.txt", "x\n", RUNTIME_CLASS(CSourceEdit)), nullptr);
    struct Case {
        const char16_t* text;
        int skipped; // where the result points, from the text's start
    } const cases[] = {
        {u"&amp; b", 4}, {u"&#169;", 5}, {u"&amp b", 0}, {u"& ;", 0}, {u"x&amp;", 0}, {u"&;", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        EXPECT_EQ(view_->SkipCharacterEntity(c.text) - c.text, c.skipped);
    }
}

TEST_F(SourceEditWordsTest, TheNextWordIsFoundAcrossLinesFoldsAndEntities)
{
    ASSERT_NE(ShowFile("w.txt", "  12 &amp;first_one, x\n\nparent\n  child\n", RUNTIME_CLASS(CSourceEdit)), nullptr);
    TextPosition pos{0, 0};
    CLineData* line = nullptr;
    // Digits and the entity are passed; '_' keeps the word together.
    EXPECT_EQ(view_->FindNextWord(pos, &line, 1), 9);
    EXPECT_EQ(pos.line, 0);
    EXPECT_EQ(pos.character, 10);
    pos.character += 9;
    EXPECT_EQ(view_->FindNextWord(pos, &line, 1), 1);
    EXPECT_EQ(pos.character, 21);
    // Over the empty line; a folded child is still walked.
    // Line 3 becomes a folded child of line 2.
    doc_->m_lines.DemoteLines(2, 3);
    ASSERT_LT(view_->FindRow(3), 0);
    pos.character += 1;
    EXPECT_EQ(view_->FindNextWord(pos, &line, 1), 6);
    EXPECT_EQ(pos.line, 2);
    pos.character += 6;
    EXPECT_EQ(view_->FindNextWord(pos, &line, 1), 5);
    EXPECT_EQ(pos.line, 3);
    EXPECT_EQ(line, doc_->GetLine(3));
    pos.character += 5;
    EXPECT_EQ(view_->FindNextWord(pos, &line, 1), 0);
    EXPECT_EQ(line, nullptr);
}

TEST_F(SourceEditWordsTest, BlockDelimitersAreTheBracesUnlessTheLanguageSaysOtherwise)
{
    ASSERT_NE(ShowFile("b.txt", "x\n", RUNTIME_CLASS(CSourceEdit)), nullptr);
    EXPECT_TRUE(view_->IsBlockDelimiter(u'{'));
    EXPECT_TRUE(view_->IsBlockDelimiter(u'}'));
    EXPECT_FALSE(view_->IsBlockDelimiter(u'('));
    EXPECT_FALSE(view_->IsBlockDelimiter(0));
}

} // namespace
