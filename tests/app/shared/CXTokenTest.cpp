// Tokens: the aliases, the builder operations, and the stored tree with its
// children and grandchildren; older schemas read fewer fields.
#include "app/shared/CXToken.h"

#include "app/shared/CXList.h"
#include "tests/app/ArchiveBytes.h"
#include "tests/app/shared/ScriptValueCalls.h"
#include "tests/app/shared/StoredValues.h"

#include <gtest/gtest.h>

namespace {

using script_values::Call;
using script_values::I;
using script_values::TextOf;

// The line index 3, the character index 4, the source line and the type are the same for each
// token, so tests tell tokens apart by text and class. The caller owns the creator's reference and
// has to release it.
CXToken* Token(const char16_t* text, long tokenClass)
{
    auto* token = new CXToken;
    token->Init(text, u"line of text", 3, 4, u"method");
    token->m_nTokenClass = tokenClass;
    return token;
}

TEST(CXTokenTest, AliasesReadAndWriteOneField)
{
    CXToken* token = Token(u"run", 1);
    IDispatch* face = token->GetIDispatch(FALSE);
    // Each pair is written through one name and read through the other, which would fail if the
    // two names had separate storage.
    Call(face, u"value", {CComVariant(u"walk")}, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(TextOf(Call(face, u"string").value), u"walk");
    Call(face, u"info", {CComVariant(u"source")}, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(TextOf(Call(face, u"lineSource").value), u"source");
    // The attributes go in as a plain number and reach a script as a VT_I4 variant.
    token->SetAttributes(0x21);
    CComVariant attributes = Call(face, u"attributes").value;
    EXPECT_EQ(attributes.vt, VT_I4);
    EXPECT_EQ(attributes.lVal, 0x21);

    // Children; a child list value that holds no list lets the old list go.
    token->AddChild(Token(u"a", 0));
    token->AddChild(Token(u"b", 0));
    // AddChild adds its own reference: the children's creators' go now.
    for (int i = 0; i < 2; ++i) token->GetChildList()->GetAt(i)->pdispVal->Release();
    token->RemoveLastChild();
    EXPECT_EQ(token->GetChildList()->GetCount(), 1);
    // The property keeps whatever value it is given. After 7 is put, GetChildList has no list to
    // return and gives null, yet a script still reads 7 back.
    Call(face, u"childList", {I(7)}, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(token->GetChildList(), nullptr);
    EXPECT_EQ(Call(face, u"childList").value.lVal, 7);
    auto* list = new CXList;
    Call(face, u"childList", {CComVariant(list->GetIDispatch(FALSE))}, DISPATCH_PROPERTYPUT);
    // Once a list object is put, GetChildList returns that very object and not a copy. The
    // creator's reference can then be released.
    EXPECT_EQ(token->GetChildList(), list);
    list->ExternalRelease();
    token->ExternalRelease();
}

TEST(CXTokenTest, ATreeWithGrandchildrenReadsBackWhole)
{
    CXToken* root = Token(u"root", 2);
    root->SetAttributes(5);
    for (int i = 0; i < 3; ++i) {
        // A child's class equals its position, 0 to 2, so the reading loop below can prove the
        // order as well as the number of children. Grandchildren carry class 9 to tell them from
        // the children.
        CXToken* child = Token(i == 0 ? u"c0" : i == 1 ? u"c1" : u"c2", i);
        CXToken* grandchild = Token(u"g", 9);
        child->AddChild(grandchild);
        // The creator's reference goes as soon as the parent has taken the token, which leaves the
        // whole tree held from root.
        grandchild->ExternalRelease();
        root->AddChild(child);
        child->ExternalRelease();
    }
    const std::string bytes = stored_values::BytesOf(root);
    auto* back = static_cast<CXToken*>(stored_values::ObjectOf(bytes));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_strString, CString(u"root"));
    // The values 3 and 4, like the source line and the type, come from the Token helper.
    EXPECT_EQ(back->m_nLineIndex, 3);
    EXPECT_EQ(back->m_nCharIndex, 4);
    EXPECT_EQ(back->m_strLineSource, CString(u"line of text"));
    EXPECT_EQ(back->m_strTokenType, CString(u"method"));
    EXPECT_EQ(back->m_nTokenClass, 2);
    EXPECT_EQ(Call(back->GetIDispatch(FALSE), u"attributes").value.lVal, 5);
    ASSERT_NE(back->GetChildList(), nullptr);
    ASSERT_EQ(back->GetChildList()->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // A child list holds variants with IDispatch pointers. FromIDispatch finds the C++ object
        // behind one, and dynamic_cast gives null if that is not a CXToken, so each result is
        // asserted before use.
        auto* child = dynamic_cast<CXToken*>(CCmdTarget::FromIDispatch(back->GetChildList()->GetAt(i)->pdispVal));
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->m_nTokenClass, i);
        ASSERT_NE(child->GetChildList(), nullptr);
        ASSERT_EQ(child->GetChildList()->GetCount(), 1);
        auto* grandchild = dynamic_cast<CXToken*>(CCmdTarget::FromIDispatch(child->GetChildList()->GetAt(0)->pdispVal));
        ASSERT_NE(grandchild, nullptr);
        EXPECT_EQ(grandchild->m_nTokenClass, 9);
    }
    // The same bytes again.
    EXPECT_EQ(stored_values::BytesOf(back), bytes);
    back->ExternalRelease();
    root->ExternalRelease();
}

TEST(CXTokenTest, OlderSchemasReadFewerFieldsAndALaterOneIsRefused)
{
    using namespace archive_bytes;
    // Builds the record header for a chosen schema: the new-class mark, the schema word, the name
    // length 7 and the name. The fields are appended by each caller.
    const auto record = [](int schema) { return S({0xFF, 0xFF, schema, 0, 7, 0}) + "CXToken"; };
    // Schema 1: string, line and character only.
    bool failed = false;
    auto* one = static_cast<CXToken*>(stored_values::ObjectOf(record(1) + WStr(u"old") + I32(7) + I32(8), &failed));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->m_strString, CString(u"old"));
    EXPECT_EQ(one->m_nCharIndex, 8);
    // Nothing in a schema 1 record speaks of children, so the token comes back without a list.
    EXPECT_EQ(one->GetChildList(), nullptr);
    one->ExternalRelease();
    // Schema 2: no class.
    auto* two = static_cast<CXToken*>(stored_values::ObjectOf(
        record(2) + WStr(u"t") + I32(1) + I32(2) + WStr(u"src") + WStr(u"kind") + I4Value(3) + S({0, 0})));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->m_strTokenType, CString(u"kind"));
    // The class keeps 0, the value for a token whose record does not carry one.
    EXPECT_EQ(two->m_nTokenClass, 0);
    two->ExternalRelease();
    // A later schema, and a record cut short.
    for (const Bytes& bytes : {record(4) + WStr(u"new") + I32(1) + I32(2), record(3) + WStr(u"cut") + I32(1)}) {
        // The first record is refused for its schema number 4 even though the fields it holds are
        // well formed. The second has the known schema 3 but ends after the line index. Neither
        // may give back a half-filled token.
        EXPECT_EQ(stored_values::ObjectOf(bytes, &failed), nullptr);
        EXPECT_TRUE(failed);
    }
}

} // namespace
