// The keyword tokens a script asks a view for: the coloured words of a
// keyword kind that its map holds, in document order, as Token objects.
#include "tests/editor/view/SourceEditFixture.h"

#include "app/shared/CXList.h"
#include "app/shared/CXToken.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"
#include "editor/view/EditorMessages.h"
#include "platform/base/collections.h"
#include "platform/base/utf.h"

#include <string>
#include <vector>

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(std::u16string_view(s.GetString(), s.GetLength())); }

class KeywordListTest : public SourceEditFixture {
protected:
    void SetUp() override
    {
        SourceEditFixture::SetUp();
        EnsureBuiltinSyntaxColors();
        keyword = GetSyntaxColor(2, u"test keywords", u"test keywords");
        plain = FindSyntaxColor(u"plain text");
        ASSERT_TRUE(keyword && plain);
    }
    // Colours `length` characters of a line from `start` with an element.
    void Color(int line, int start, int length, CSyntaxColorItem* element)
    {
        doc_->GetLine(line)->SetColorRange(start, nullptr, length, element);
    }
    CSyntaxColorItem* keyword = nullptr;
    CSyntaxColorItem* plain = nullptr;
};

TEST_F(KeywordListTest, EveryColouredKeywordOfTheMapBecomesATokenInDocumentOrder)
{
    ASSERT_TRUE(ShowFile("k.txt", "int x = foo;\n\nreturn foo int", RUNTIME_CLASS(CSourceEdit)));
    // The lines count as coloured: the view keeps the ranges made here.
    doc_->MarkLineColored(2);
    Color(0, 0, 3, keyword);  // int
    Color(0, 8, 3, keyword);  // foo
    Color(2, 0, 6, keyword);  // return: not in the map
    Color(2, 7, 3, keyword);  // foo
    Color(2, 11, 3, plain);   // int, but plain text
    CMapStringToPtr map;
    map.SetAt(u"int", nullptr);
    map.SetAt(u"foo", nullptr);
    CXList* list = new CXList;
    EXPECT_EQ(view_->SendMessage(UM_EDITOR_GET_KEYWORD_LIST, reinterpret_cast<WPARAM>(&map),
                                 reinterpret_cast<LPARAM>(list)),
              0);
    struct Expected {
        const char* word;
        int line, character;
        const char* source;
    };
    const std::vector<Expected> expected = {
        {"int", 0, 0, "int x = foo;"}, {"foo", 0, 8, "int x = foo;"}, {"foo", 2, 7, "return foo int"}};
    ASSERT_EQ(list->GetCount(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const VARIANT* item = list->GetAt(static_cast<int>(i));
        ASSERT_EQ(item->vt, VT_DISPATCH);
        auto* token = dynamic_cast<CXToken*>(CCmdTarget::FromIDispatch(item->pdispVal));
        ASSERT_NE(token, nullptr);
        EXPECT_EQ(U8(token->m_strString), expected[i].word) << i;
        EXPECT_EQ(token->m_nLineIndex, expected[i].line) << i;
        EXPECT_EQ(token->m_nCharIndex, expected[i].character) << i;
        EXPECT_EQ(U8(token->m_strLineSource), expected[i].source) << i;
        EXPECT_EQ(U8(token->m_strTokenType), "") << i;
    }
    // A missing map or list is answered without a change.
    EXPECT_EQ(view_->SendMessage(UM_EDITOR_GET_KEYWORD_LIST, 0, reinterpret_cast<LPARAM>(list)), 0);
    EXPECT_EQ(view_->SendMessage(UM_EDITOR_GET_KEYWORD_LIST, reinterpret_cast<WPARAM>(&map), 0), 0);
    EXPECT_EQ(list->GetCount(), 3);
    list->ExternalRelease();
}

} // namespace
