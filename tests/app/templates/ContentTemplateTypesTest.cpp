#include "app/templates/ContentTemplateTypes.h"

#include "app/templates/CEditorMultiDocTemplate.h"
#include "app/documents/CExpressDocManager.h"
#include "app/templates/CUserMultiDocTemplate.h"

#include "platform/base/utf.h"
#include "platform/mfc/CDocument.h"

#include "tests/app/DataFolderTree.h"

#include <gtest/gtest.h>

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.GetString()); }

CString DocString(CDocTemplate* tpl, CDocTemplate::DocStringIndex index)
{
    CString s;
    tpl->GetDocString(s, index);
    return s;
}

TEST(ContentTemplateNames, OnlyASuffixThatEndsTheNameAtItsFirstOccurrenceCounts)
{
    struct Case {
        const char16_t* text;
        bool endsWithTemplate;
        bool hasBase;
        const char* base;
    };
    const Case cases[] = {
        {u".java-template", true, true, ".java"},
        {u".java-document", false, true, ".java"},
        {u".a-template-template", false, false, "kept"}, // the first one does not end it
        {u".a-template-document", false, true, ".a-template"},
        {u".java", false, false, "kept"},
        {u"-template", true, true, ""},
        {u"", false, false, "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.text));
        EXPECT_EQ(EndsWithTemplateSuffix(c.text), c.endsWithTemplate);
        CString base = u"kept";
        EXPECT_EQ(GetBaseTypeName(base, c.text), c.hasBase);
        EXPECT_EQ(U8(base), c.base);
    }
    CString base = u"kept";
    EXPECT_FALSE(EndsWithTemplateSuffix(nullptr));
    EXPECT_FALSE(GetBaseTypeName(base, nullptr));
}

class ContentTemplateTypesTest : public DataFolderTree {
protected:
    void SetUp() override
    {
        DataFolderTree::SetUp();
        manager_ = new CExpressDocManager;
        java_ = new CEditorMultiDocTemplate(283, nullptr, nullptr, u"");
        java_->m_keywords.SetAt(u"class", nullptr);
        manager_->AddDocTemplate(java_);
        SetDashKeywordLoader([](CMapStringToPtr& keywords) { keywords.SetAt(u"#if", nullptr); });
    }
    void TearDown() override
    {
        SetDashKeywordLoader({});
        delete manager_;
        DataFolderTree::TearDown();
    }
    int TemplateCount() const
    {
        int n = 0;
        for (POSITION pos = manager_->GetFirstDocTemplatePosition(); pos; manager_->GetNextDocTemplate(pos)) ++n;
        return n;
    }

    CExpressDocManager* manager_ = nullptr;
    CEditorMultiDocTemplate* java_ = nullptr;
};

TEST_F(ContentTemplateTypesTest, TemplateAndDocumentFilesOpenInTheirBaseTypesDashTypesMadeOnce)
{
    MakeFile("page.java-template", "<# x #>");
    MakeFile("page.java-document", "y");
    struct Case {
        const char* file;
        const char* extension;
        const char* name;
    };
    const Case cases[] = {
        {"page.java-template", ".java-template", "Java Dash Template file"},
        {"page.java-document", ".java-document", "Java Dash Document file"},
    };
    std::vector<CDocTemplate*> made;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CDocTemplate* found = nullptr;
        CDocument* open = nullptr;
        EXPECT_EQ(manager_->MatchFileToTemplate(P(c.file).c_str(), found, open), CDocTemplate::yesAttemptNative);
        EXPECT_EQ(open, nullptr);
        auto* dash = dynamic_cast<CEditorMultiDocTemplate*>(found);
        ASSERT_NE(dash, nullptr);
        ASSERT_NE(dash, java_);
        made.push_back(dash);
        EXPECT_EQ(U8(DocString(dash, CDocTemplate::filterExt)), c.extension);
        EXPECT_EQ(U8(DocString(dash, CDocTemplate::docName)), c.name);
        EXPECT_EQ(dash->m_nIDResource, CEditorMultiDocTemplate::kDashResource);
        EXPECT_FALSE(dash->IsPublic());
        EXPECT_TRUE(dash->IsDashType());
        EXPECT_TRUE(dash->m_bOwnDocStrings);
        EXPECT_EQ(U8(dash->m_strBaseType), ".java");
        EXPECT_TRUE(dash->IsKeyword(u"class")); // the base type's keywords...
        EXPECT_TRUE(dash->IsKeyword(u"#if"));   // ... and the Dash ones
        EXPECT_FALSE(java_->IsKeyword(u"#if"));
        EXPECT_EQ(manager_->FindTemplateForExtension(CString(vesk::Utf8ToUtf16(c.extension).c_str())), dash);
    }
    EXPECT_NE(made[0], made[1]);
    EXPECT_EQ(TemplateCount(), 3);

    // Asked again, in any letter case, the same types answer; none is added.
    for (const char* file : {"page.java-template", "PAGE.JAVA-TEMPLATE"}) {
        CDocTemplate* found = nullptr;
        CDocument* open = nullptr;
        EXPECT_GT(manager_->MatchFileToTemplate(P(file).c_str(), found, open), 0) << file;
        EXPECT_EQ(found, made[0]) << file;
    }
    EXPECT_EQ(GetDashDocumentDocTemplate(java_, manager_), made[1]);
    EXPECT_EQ(TemplateCount(), 3);
}

TEST_F(ContentTemplateTypesTest, AnUnknownBaseMakesNothingAndANonEditorBaseIsItsOwnAnswer)
{
    CDocTemplate* found = nullptr;
    CDocument* open = nullptr;
    EXPECT_EQ(manager_->MatchFileToTemplate(P("x.foo-template").c_str(), found, open), 0);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(manager_->MatchFileToTemplate(P("x.java-templates").c_str(), found, open), 0);
    EXPECT_EQ(TemplateCount(), 1);

    auto* plain = new CUserMultiDocTemplate(0, RUNTIME_CLASS(CDocument), nullptr, nullptr);
    plain->m_strDocStrings = u"\nShell\nShell\nShell files\n.sh\n";
    manager_->AddDocTemplate(plain);
    EXPECT_EQ(GetDashTemplateDocTemplate(plain, manager_), plain);
    EXPECT_EQ(TemplateCount(), 2);
}

} // namespace
