#include "app/documents/OpenDocRegistry.h"
#include "app/documents/FileIdentity.h"
#include "app/shared/MainWndMessaging.h"

#include "platform/mfc/CDocument.h"
#include "tests/platform/base/TempTree.h"

#include <cstdio>

namespace {

class OpenDocRegistryTest : public TempTree {
protected:
    void TearDown() override
    {
        for (CDocument* d : {&a_, &b_}) UnregisterOpenDocument(d);
        TempTree::TearDown();
    }
    CString Id(const std::string& rel)
    {
        CString identity;
        GetCurrentFileIdentity(P(rel).c_str(), identity);
        return identity;
    }
    // Gives the file at `rel` a new inode, as a save through a temporary
    // file renamed over it does.
    void Replace(const std::string& rel)
    {
        MakeFile(rel + ".new", "saved");
        ASSERT_EQ(std::rename(N(rel + ".new").c_str(), N(rel).c_str()), 0);
    }
    CDocument a_, b_;
};

TEST_F(OpenDocRegistryTest, RegistersOnceAndFindsTheDocumentByFileIdentity)
{
    MakeFile("Src/A.java", "class A {}");
    CPtrList order;
    SetApplicationLists(nullptr, &order);
    CDocument doc, other;
    doc.SetPathName(P("Src/A.java").c_str(), FALSE);
    RegisterOpenDocument(&doc);
    RegisterOpenDocument(&doc);
    RegisterOpenDocument(&other); // no file: no identity
    EXPECT_EQ(order.GetCount(), 2);
    EXPECT_TRUE(IsRegisteredOpenDocument(&doc));
    EXPECT_EQ(g_documentByIdentity.GetCount(), 1);
    CString id;
    GetFileIdentity(P("src/a.JAVA").c_str(), id);
    void* found = nullptr;
    ASSERT_TRUE(g_documentByIdentity.Lookup(id, found)) << "another spelling of the path finds it";
    EXPECT_EQ(found, &doc);

    UnregisterOpenDocument(&doc);
    UnregisterOpenDocument(&doc);
    UnregisterOpenDocument(&other);
    EXPECT_FALSE(IsRegisteredOpenDocument(&doc));
    EXPECT_TRUE(order.IsEmpty());
    EXPECT_TRUE(g_documentByIdentity.IsEmpty());
    EXPECT_TRUE(g_liveDocuments.IsEmpty());
    SetApplicationLists(nullptr, nullptr);
}

TEST_F(OpenDocRegistryTest, ADocumentIsFoundByItsFilesIdentityAlsoAfterTheFileWasReplaced)
{
    MakeFile("a.txt");
    MakeFile("b.txt");
    a_.SetPathName(P("a.txt").c_str(), FALSE);
    b_.SetPathName(P("b.txt").c_str(), FALSE);
    RegisterOpenDocument(&a_);
    RegisterOpenDocument(&b_);
    EXPECT_EQ(FindDocumentOfIdentity(Id("a.txt")), &a_);
    EXPECT_EQ(FindDocumentOfIdentity(Id("b.txt")), &b_);

    const CString before = Id("a.txt");
    Replace("a.txt");
    const CString after = Id("a.txt");
    ASSERT_NE(before, after);
    EXPECT_EQ(FindDocumentOfIdentity(after), &a_);
    MakeFile("c.txt");
    EXPECT_EQ(FindDocumentOfIdentity(Id("c.txt")), nullptr);
    EXPECT_EQ(FindDocumentOfIdentity(CString()), nullptr);
}

TEST_F(OpenDocRegistryTest, WhileManyFilesOpenEachDocumentsFileIsReadOnceAndAfterwardsAgain)
{
    MakeFile("a.txt");
    a_.SetPathName(P("a.txt").c_str(), FALSE);
    RegisterOpenDocument(&a_);
    BeginOpeningMany();
    MakeFile("x.txt");
    // A file not open: every open document's file is read (and kept).
    EXPECT_EQ(FindDocumentOfIdentity(Id("x.txt")), nullptr);
    Replace("a.txt");
    // Replaced meanwhile: the identity read before stands until the end...
    EXPECT_EQ(FindDocumentOfIdentity(Id("a.txt")), nullptr);
    BeginOpeningMany(); // nested
    EndOpeningMany();
    EXPECT_EQ(FindDocumentOfIdentity(Id("a.txt")), nullptr);
    EndOpeningMany();
    // ...and the file is read again after it.
    EXPECT_EQ(FindDocumentOfIdentity(Id("a.txt")), &a_);
    // A document that went is forgotten, also by an opening of many.
    BeginOpeningMany();
    UnregisterOpenDocument(&a_);
    EXPECT_EQ(FindDocumentOfIdentity(Id("a.txt")), nullptr);
    EndOpeningMany();
}

} // namespace
