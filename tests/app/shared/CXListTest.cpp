// The script list and token objects: copies in and out, what a script reads,
// and the texts a list gives to the program.
#include "app/shared/CXList.h"

#include "app/shared/CXToken.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A member read as a script reads it (an argument, when given, is an integer).
VARIANT Read(IDispatch* object, const char16_t* name, const VARIANT* argument = nullptr)
{
    VARIANT out;
    VariantInit(&out);
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 0;
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    VARIANT arg;
    if (argument) arg = *argument;
    DISPPARAMS params{argument ? &arg : nullptr, nullptr, argument ? 1u : 0u, 0};
    EXPECT_EQ(object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, &out, nullptr, nullptr),
              S_OK)
        << std::string(name, name + std::char_traits<char16_t>::length(name));
    return out;
}

std::u16string Text(const VARIANT& v) { return v.vt == VT_BSTR ? std::u16string(v.bstrVal) : u"<not text>"; }

TEST(CXListTest, ScriptsReadCopiesOfTheItemsAndTheProgramTheirTexts)
{
    CXList* list = new CXList;
    IDispatch* script = list->GetIDispatch(FALSE);
    list->AddString(u"alpha");
    list->AddString(u"");
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 42;
    list->AddVariant(number);
    VARIANT empty;
    VariantInit(&empty);
    list->AddVariant(empty);
    auto* token = new CXToken;
    token->Set(u"foo", u"int foo;", 3, 4, u"kind");
    list->AddObject(token->GetIDispatch(FALSE), false);
    list->AddString(u"omega");

    VARIANT v = Read(script, u"type");
    EXPECT_EQ(Text(v), u"List");
    VariantClear(&v);
    v = Read(script, u"count");
    EXPECT_EQ(v.lVal, 6);
    v = Read(script, u"getHead");
    EXPECT_EQ(Text(v), u"alpha");
    VariantClear(&v);
    v = Read(script, u"getTail");
    EXPECT_EQ(Text(v), u"omega");
    VariantClear(&v);
    // Out of range is empty; an item handed out is a copy the list keeps.
    for (LONG index : {-1L, 6L}) {
        VARIANT arg;
        arg.vt = VT_I4;
        arg.lVal = index;
        v = Read(script, u"item", &arg);
        EXPECT_EQ(v.vt, VT_EMPTY) << index;
    }
    VARIANT four;
    four.vt = VT_I4;
    four.lVal = 4;
    v = Read(script, u"item", &four);
    ASSERT_EQ(v.vt, VT_DISPATCH);
    VARIANT field = Read(v.pdispVal, u"string");
    EXPECT_EQ(Text(field), u"foo");
    VariantClear(&field);
    struct Member {
        const char16_t* name;
        LONG number;
        const char16_t* text;
    };
    for (const Member m : {Member{u"lineIndex", 3, nullptr}, Member{u"charIndex", 4, nullptr},
                           Member{u"value", 0, u"foo"}, Member{u"lineSource", 0, u"int foo;"},
                           Member{u"info", 0, u"int foo;"}, Member{u"tokenType", 0, u"kind"},
                           Member{u"type", 0, u"Token"}}) {
        field = Read(v.pdispVal, m.name);
        if (m.text) EXPECT_EQ(Text(field), m.text);
        else EXPECT_EQ(field.lVal, m.number);
        VariantClear(&field);
    }
    VariantClear(&v);
    EXPECT_EQ(list->GetAt(4)->pdispVal, token->GetIDispatch(FALSE)) << "the list still holds the token";

    CStringList texts;
    texts.AddTail(u"kept");
    CXList::ToStringList(list, texts);
    CXList::ToStringList(nullptr, texts);
    std::vector<std::u16string> got;
    for (POSITION pos = texts.GetHeadPosition(); pos;) got.push_back(std::u16string(texts.GetNext(pos)));
    // Empty strings and values without a text are left out; a token's text is its string.
    EXPECT_EQ(got, (std::vector<std::u16string>{u"kept", u"alpha", u"42", u"foo", u"omega"}));
    list->ExternalRelease();
}

} // namespace
