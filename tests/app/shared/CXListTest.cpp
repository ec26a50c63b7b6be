// The script list and token objects: copies in and out, what a script reads,
// and the texts a list gives to the program; positions, searches, unique
// insertion, sorting with and without script compare functions, the stored form.
#include "app/shared/CXList.h"

#include "app/shared/CXToken.h"
#include "app/shared/CXArray.h"
#include "app/shared/CXAssociation.h"
#include "app/shared/CXMap.h"
#include "app/shared/CXPosition.h"
#include "app/shared/ScriptParams.h"
#include "tests/app/ArchiveBytes.h"
#include "tests/app/shared/ScriptValueCalls.h"

#include "platform/com/DispatchObject.h"
#include "platform/com/objidl.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CMemFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// A member read as a script reads it (an argument, when given, is an integer).
VARIANT Read(IDispatch* object, const char16_t* name, const VARIANT* argument = nullptr)
{
    // The caller owns the returned variant: a string or object in it has to go through
    // VariantClear, as the tests below do, while an integer or an empty value holds nothing to let
    // go.
    VARIANT out;
    VariantInit(&out);
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 0;
    // EXPECT_ and not ASSERT_, because a fatal assertion needs a function returning void. A failed
    // lookup is therefore recorded and the Invoke below still runs.
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    VARIANT arg;
    // A plain struct copy: a string or object in the argument is shared with the caller's variant,
    // so arg must not be cleared here.
    if (argument) arg = *argument;
    DISPPARAMS params{argument ? &arg : nullptr, nullptr, argument ? 1u : 0u, 0};
    // Both flags go along so that one helper reaches properties such as count and methods such as
    // getHead, the way a script engine asks when it cannot tell them apart.
    EXPECT_EQ(object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, &out, nullptr, nullptr),
              S_OK)
        << std::string(name, name + std::char_traits<char16_t>::length(name));
    return out;
}

// The marker makes a wrong kind of value fail the comparison with readable text, instead of
// reading bstrVal from a variant that holds something else. The variant keeps its string and still
// has to be cleared.
std::u16string Text(const VARIANT& v) { return v.vt == VT_BSTR ? std::u16string(v.bstrVal) : u"<not text>"; }

TEST(CXListTest, ScriptsReadCopiesOfTheItemsAndTheProgramTheirTexts)
{
    CXList* list = new CXList;
    // FALSE asks for the interface without adding a reference, so script is good only until the
    // list's creation reference goes with ExternalRelease at the end.
    IDispatch* script = list->GetIDispatch(FALSE);
    // The items land at 0 alpha, 1 the empty string, 2 the number, 3 the empty value, 4 the token
    // and 5 omega. That gives the count of 6 and makes -1 and 6 the nearest indexes out of range.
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
    token->Init(u"foo", u"int foo;", 3, 4, u"kind");
    // With false the list takes over the token's creation reference, which is why this test has no
    // release for the token. Releasing it here as well would leave the list with a dead pointer.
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
    // A null text selects the comparison with number; in the rows with a text the number is not
    // looked at. The rows mirror the arguments of Init: "foo" comes back as value, the source line
    // as both lineSource and info, while type names the kind of object and tokenType the "kind"
    // passed in.
    for (const Member m : {Member{u"lineIndex", 3, nullptr}, Member{u"charIndex", 4, nullptr},
                           Member{u"value", 0, u"foo"}, Member{u"lineSource", 0, u"int foo;"},
                           Member{u"info", 0, u"int foo;"}, Member{u"tokenType", 0, u"kind"},
                           Member{u"type", 0, u"Token"}}) {
        field = Read(v.pdispVal, m.name);
        if (m.text) EXPECT_EQ(Text(field), m.text);
        else EXPECT_EQ(field.lVal, m.number);
        VariantClear(&field);
    }
    // Clearing v gives back only the reference of the copy handed out. The list has its own, so
    // the token must still be found at index 4 afterwards.
    VariantClear(&v);
    EXPECT_EQ(list->GetAt(4)->pdispVal, token->GetIDispatch(FALSE)) << "the list still holds the token";

    // The entry put in first shows that ToStringList appends to what the target already holds, and
    // that a null list leaves the target as it is.
    CStringList texts;
    texts.AddTail(u"kept");
    CXList::ToStringList(list, texts);
    CXList::ToStringList(nullptr, texts);
    std::vector<std::u16string> got;
    // GetNext returns the current text and moves pos on, to null after the last one, so the loop
    // has no step of its own.
    for (POSITION pos = texts.GetHeadPosition(); pos;) got.push_back(std::u16string(texts.GetNext(pos)));
    // Empty strings and values without a text are left out; a token's text is its string.
    EXPECT_EQ(got, (std::vector<std::u16string>{u"kept", u"alpha", u"42", u"foo", u"omega"}));
    list->ExternalRelease();
}

} // namespace

// --- Positions, matching, unique insertion, text, sorting and the stored form ----------------

namespace {

using script_values::Call;
using script_values::I;
using script_values::ScriptRun;
using script_values::TextOf;

// A list of strings with its script face.
CXList* ListOf(std::initializer_list<const char16_t*> items)
{
    // The caller gets the creation reference and ends it with ExternalRelease.
    auto* list = new CXList;
    for (const char16_t* item : items) list->AddString(item);
    return list;
}

std::vector<std::u16string> Items(CXList* list)
{
    // One entry comes out per item, head to tail. An item without a text gives an empty string
    // instead of being left out, so the result can be compared place by place, unlike that of
    // ToStringList.
    std::vector<std::u16string> out;
    for (POSITION pos = list->GetHeadPosition(); pos;) out.push_back(std::u16string(list->GetNextString(pos)));
    return out;
}

using Strings = std::vector<std::u16string>;

TEST(CXListTest, PositionsWalkTheirOwnListAndGoInvalidWithTheirNodeOrList)
{
    CXList* list = ListOf({u"a", u"b", u"c"});
    IDispatch* face = list->GetIDispatch(FALSE);
    CXList* other = ListOf({u"x", u"y", u"z"});

    // From the tail: the last value, then the position is spent.
    CComVariant tail = Call(face, u"getTailPosition").value;
    // Passing tail copies the variant but not the position object behind it, so getNext moves the
    // very position the test holds. The first call returns "c" and steps past the end, which is
    // why the second one finds nothing.
    EXPECT_EQ(TextOf(Call(face, u"getNext", {tail}).value), u"c");
    EXPECT_EQ(Call(face, u"getNext", {tail}).value.vt, VT_EMPTY);
    EXPECT_EQ(Call(tail.pdispVal, u"valid").value.boolVal, VARIANT_FALSE);

    // getAt with a text index; with a position of another list: empty.
    EXPECT_EQ(TextOf(Call(face, u"getAt", {CComVariant(u"2")}).value), u"c");
    CComVariant foreign = Call(other->GetIDispatch(FALSE), u"getHeadPosition").value;
    // valid asks about the position's own list only. It is true here although face refuses the
    // position in each call below.
    EXPECT_EQ(Call(foreign.pdispVal, u"valid").value.boolVal, VARIANT_TRUE);
    for (const char16_t* member : {u"getAt", u"getNext", u"getPrevious", u"removeAt"})
        EXPECT_EQ(Call(face, member, {foreign}).value.vt, VT_EMPTY) << script_values::Narrow(member);
    EXPECT_EQ(Call(face, u"insertAfter", {foreign, CComVariant(u"q")}).value.vt, VT_EMPTY);
    // Still 3: neither the refused removeAt nor the refused insertAfter touched the list, or
    // inserted "q".
    EXPECT_EQ(list->GetCount(), 3);
    // A map's position is no list position either.
    auto* map = new CXMap;
    Call(map->GetIDispatch(FALSE), u"add", {CComVariant(u"k"), I(1)});
    // This is a real position object, so it passes the check on the parameter's type and is turned
    // down for its owner: an empty value or false, not the parameter error that plain text brings.
    CComVariant mapPosition = Call(map->GetIDispatch(FALSE), u"getHeadPosition").value;
    EXPECT_EQ(Call(face, u"getAt", {mapPosition}).value.vt, VT_EMPTY);
    EXPECT_EQ(Call(face, u"swap", {mapPosition, mapPosition}).value.boolVal, VARIANT_FALSE);
    // Something that is no position at all is the parameter error.
    const auto wrong = Call(face, u"getNext", {CComVariant(u"text")});
    // The parameter number in the message counts from one, so the first argument is parameter 1.
    EXPECT_EQ(wrong.error, u"Invalid parameter 1 in call to List.getNext(). Expected Position object.");

    // After removal the position is invalid, also when its node is reused.
    CComVariant middle = Call(face, u"getPosition", {I(1)}).value;
    // The clone is a separate object on the same node. Removing through middle must make it
    // invalid too, so it is not enough for removeAt to mark the position it was given.
    CComVariant copy = Call(middle.pdispVal, u"clone").value;
    EXPECT_EQ(TextOf(Call(face, u"removeAt", {middle}).value), u"b");
    EXPECT_EQ(list->GetCount(), 2);
    list->AddString(u"new"); // may take the freed node
    // If "new" sits at the address the removed node had, a position that remembered just the
    // address would look valid again and removeAt would take out the wrong item. The three items
    // checked after the loop show that this did not happen.
    for (CComVariant* gone : {&middle, &copy}) {
        EXPECT_EQ(Call(gone->pdispVal, u"valid").value.boolVal, VARIANT_FALSE);
        EXPECT_EQ(Call(face, u"getAt", {*gone}).value.vt, VT_EMPTY);
        EXPECT_EQ(Call(face, u"removeAt", {*gone}).value.vt, VT_EMPTY);
    }
    EXPECT_EQ(Items(list), (Strings{u"a", u"c", u"new"}));
    CComVariant head = Call(face, u"getHeadPosition").value;
    Call(face, u"removeAll");
    EXPECT_EQ(Call(head.pdispVal, u"valid").value.boolVal, VARIANT_FALSE);

    // Positions that outlive their list and their map: invalid, nothing freed is read.
    CComVariant kept = Call(other->GetIDispatch(FALSE), u"getTailPosition").value;
    // These releases destroy the list and the map while kept, foreign and mapPosition still hold
    // position objects made by them. Asking valid must then get its answer without reaching into
    // the owner.
    other->ExternalRelease();
    map->ExternalRelease();
    EXPECT_EQ(Call(kept.pdispVal, u"valid").value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(Call(foreign.pdispVal, u"valid").value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(Call(mapPosition.pdispVal, u"valid").value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(Call(face, u"getNext", {kept}).value.vt, VT_EMPTY);
    list->ExternalRelease();
    // face is gone with the list by now, so only the position's own interface may still be called.
    // The position object lives until the variant holding it goes out of scope.
    EXPECT_EQ(Call(head.pdispVal, u"valid").value.boolVal, VARIANT_FALSE);
}

TEST(CXListTest, InsertionSwapAndRemovalFollowTheirPositions)
{
    CXList* list = ListOf({u"b"});
    IDispatch* face = list->GetIDispatch(FALSE);
    CComVariant b = Call(face, u"getHeadPosition").value;
    Call(face, u"insertBefore", {b, CComVariant(u"a")});
    // insertAfter returns a position on the new item, which the swap below uses. b keeps to its
    // node while items are added on both sides of it.
    CComVariant c = Call(face, u"insertAfter", {b, CComVariant(u"c")}).value;
    Call(face, u"addHead", {CComVariant(u"0")});
    Call(face, u"addTail", {CComVariant(u"d")});
    EXPECT_EQ(Items(list), (Strings{u"0", u"a", u"b", u"c", u"d"}));
    // The swap exchanges values and leaves the nodes in place: 0 a b c d becomes 0 a c b d. Taking
    // off the head and the tail then leaves a c b.
    EXPECT_EQ(Call(face, u"swap", {b, c}).value.boolVal, VARIANT_TRUE);
    // The positions stay on their nodes, which now hold the other values.
    EXPECT_EQ(TextOf(Call(face, u"getAt", {b}).value), u"c");
    EXPECT_EQ(TextOf(Call(face, u"removeHead").value), u"0");
    EXPECT_EQ(TextOf(Call(face, u"removeTail").value), u"d");
    EXPECT_EQ(Items(list), (Strings{u"a", u"c", u"b"}));
    CComVariant walk = Call(face, u"getTailPosition").value;
    Strings backwards;
    // Four steps over three items: the extra step shows that walking past the head yields an empty
    // value, which TextOf turns into the marker text.
    for (int i = 0; i < 4; ++i) backwards.push_back(TextOf(Call(face, u"getPrevious", {walk}).value));
    EXPECT_EQ(backwards, (Strings{u"b", u"c", u"a", u"<not text>"}));
    // Three items are left, so 0 to 2 are the indexes that have a position.
    EXPECT_EQ(Call(face, u"getPosition", {I(3)}).value.vt, VT_EMPTY);
    EXPECT_EQ(Call(face, u"getPosition", {I(-1)}).value.vt, VT_EMPTY);
    // appendList of itself changes nothing.
    EXPECT_EQ(Call(face, u"appendList", {CComVariant(face)}).value.boolVal, VARIANT_FALSE);
    // An append that walked the list while adding to its end would find a next item at each step
    // and not finish, so the call has to notice that both lists are the same one.
    EXPECT_EQ(list->GetCount(), 3);
    list->ExternalRelease();
}

TEST(CXListTest, FindAndFilterOverCaseAndWildcardFlags)
{
    struct Case {
        Strings items;
        const char16_t* text;
        int caseFlag; // 1 true, 0 false, -1 left out
        int wildcardFlag;
        long found;
    } cases[] = {
        {{u"b", u"Abc"}, u"A*", -1, -1, 1},
        {{u"abc"}, u"ABC", 1, 0, 0},  // no wild cards: the flag asks for case-blind equality
        {{u"abc"}, u"ABC", 0, 0, -1}, // exact equality
        {{u"abc"}, u"A*", 1, 1, -1},  // wild cards: the flag asks for exact case
        {{u"abc"}, u"A*", 0, 1, 0},
        {{u"axb", u"aXa"}, u"*a", 0, 1, 1}, // backtracking: "*a" must match "aXa"
        {{u"aXa"}, u"*A", 1, 1, -1},
        {{u"ab"}, u"a?", 1, 1, 0},
        {{u"ab"}, u"a?", 1, 0, -1},
        {{}, u"*", 1, 1, -1},
    };
    // Each row is run through find and filter with the same arguments, which keeps the two to one
    // matching rule.
    for (const Case& c : cases) {
        auto* list = new CXList;
        for (const auto& item : c.items) list->AddString(item.c_str());
        std::vector<CComVariant> args{CComVariant(c.text)};
        // Arguments go by place, so a wild card flag can be given only with something standing in
        // the place of the case flag.
        if (c.caseFlag >= 0) args.emplace_back(c.caseFlag == 1);
        else if (c.wildcardFlag >= 0) args.emplace_back(); // an empty value counts as true
        if (c.wildcardFlag >= 0) args.emplace_back(c.wildcardFlag == 1);
        const std::string what = script_values::Narrow(c.text) + " " + std::to_string(c.caseFlag) + std::to_string(c.wildcardFlag);
        EXPECT_EQ(Call(list->GetIDispatch(FALSE), u"find", args).value.lVal, c.found) << what;
        CComVariant filtered = Call(list->GetIDispatch(FALSE), u"filter", args).value;
        ASSERT_EQ(filtered.vt, VT_DISPATCH) << what;
        // No row has more than one matching item, so the filtered list holds one item where find
        // gave an index and none where it gave -1. Without a match filter still returns a list
        // object, not an empty value.
        EXPECT_EQ(Call(filtered.pdispVal, u"count").value.lVal, c.found >= 0 ? 1 : 0) << what;
        list->ExternalRelease();
    }
    // Items of other kinds: an association by its key, numbers never.
    auto* list = new CXList;
    // The number sits at index 0 and the association at 1. Searching for "7" has to give -1 even
    // though the number would read as "7" when turned into text.
    CComVariant number = I(7);
    list->AddVariant(number);
    auto* pair = new CXAssociation;
    pair->SetStrings(u"key", u"value");
    list->AddObject(pair->GetIDispatch(FALSE), false);
    EXPECT_EQ(Call(list->GetIDispatch(FALSE), u"find", {CComVariant(u"k*")}).value.lVal, 1);
    EXPECT_EQ(Call(list->GetIDispatch(FALSE), u"find", {CComVariant(u"7")}).value.lVal, -1);
    list->ExternalRelease();
}

TEST(CXListTest, UniqueInsertionAndTextOfTheList)
{
    struct Case {
        Strings before;
        const char16_t* member;
        const char16_t* value;
        Strings after;
    } cases[] = {
        {{u"x", u"y", u"z"}, u"addTailUnique", u"y", {u"x", u"z", u"y"}},
        {{u"x", u"y", u"x"}, u"addTailUnique", u"x", {u"x", u"y", u"x"}}, // only the last x goes
        {{u"x", u"y", u"x"}, u"addHeadUnique", u"x", {u"x", u"y", u"x"}}, // only the first x goes
        {{u"x"}, u"addHeadUnique", u"X", {u"X", u"x"}},                   // exact comparison
    };
    // The member takes out at most one equal item and then adds the new one at its end. In x y x,
    // addTailUnique drops the last x and appends another, giving x y x again; had both gone, the
    // result would be y x. Duplicates already in the list can therefore remain.
    for (const Case& c : cases) {
        auto* list = new CXList;
        for (const auto& item : c.before) list->AddString(item.c_str());
        Call(list->GetIDispatch(FALSE), c.member, {CComVariant(c.value)});
        EXPECT_EQ(Items(list), c.after) << script_values::Narrow(c.member);
        list->ExternalRelease();
    }
    CXList* recent = ListOf({u"one", u"Two", u"three"});
    // The second argument asks for a case-blind comparison. With true "two" replaces "Two" and
    // moves to the head; with false "ONE" is not equal to "one", so both stay and the list grows
    // to four.
    recent->AddStringHeadUnique(u"two", true);
    EXPECT_EQ(Items(recent), (Strings{u"two", u"one", u"three"}));
    recent->AddStringHeadUnique(u"ONE", false);
    EXPECT_EQ(Items(recent), (Strings{u"ONE", u"two", u"one", u"three"}));
    recent->ExternalRelease();

    // The empty item between a and b keeps its separator, hence two commas, while the one at the
    // head adds none. Without an argument the texts are joined with nothing between them.
    CXList* texts = ListOf({u"", u"a", u"", u"b"});
    EXPECT_EQ(TextOf(Call(texts->GetIDispatch(FALSE), u"toString", {CComVariant(u",")}).value), u"a,,b");
    EXPECT_EQ(TextOf(Call(texts->GetIDispatch(FALSE), u"toString").value), u"ab");
    texts->ExternalRelease();
}

// A compare function of the program's own that counts its calls.
class CountingCompare : public DispatchObject {
public:
    // Read by the test after the sort to hold the number of comparisons against a limit.
    long calls = 0;
    CountingCompare()
    {
        // Registered under DISPID_VALUE, the method is the object's default member, so the object
        // can be passed where a script would pass a function. The integer division leaves the last
        // digit out: 23 and 27 compare as equal, 30 comes after 27.
        Table().Method(u"compare", DISPID_VALUE, VT_I4, {DispParam{VT_VARIANT}, DispParam{VT_VARIANT}},
                       [this](DispCall& c) {
                           ++calls;
                           c.Return(static_cast<LONG>(VariantToInt(c.Arg(0), 0) / 10 - VariantToInt(c.Arg(1), 0) / 10));
                       });
    }
};

TEST(CXListTest, SortIsStableAscendingByKindAndNeedsFewComparisons)
{
    struct Words {
        std::initializer_list<const char16_t*> items;
        Strings sorted;
    } wordCases[] = {
        {{u"b", u"A", u"a"}, {u"A", u"a", u"b"}},
        // Beyond the first four characters, shorter first, letters of other scripts folded too.
        {{u"abcdZ", u"\u00C4B", u"ABCDa", u"abc", u"\u00E4a", u"ab"},
         {u"ab", u"abc", u"ABCDa", u"abcdZ", u"\u00E4a", u"\u00C4B"}},
    };
    for (const Words& c : wordCases) {
        CXList* words = ListOf(c.items);
        // Without a compare function letter case does not count. A and a are equal and keep their
        // order, ABCDa comes before abcdZ because a is before z in the fifth place, and the two
        // words with an umlaut are decided by their second letter.
        Call(words->GetIDispatch(FALSE), u"sort");
        EXPECT_EQ(Items(words), c.sorted);
        words->ExternalRelease();
    }

    auto* numbers = new CXList;
    for (long n : {3L, 1L, 2L}) numbers->AddVariant(I(n));
    // Plain numbers have no order of their own here: without a compare function they count as
    // equal, and a stable sort leaves 3 1 2 as it was.
    Call(numbers->GetIDispatch(FALSE), u"sort");
    EXPECT_EQ(Items(numbers), (Strings{u"3", u"1", u"2"}));
    numbers->ExternalRelease();

    // Associations by sort value when both have one, else by key; tokens by
    // class, then string; equal items keep their order.
    auto* mixed = new CXList;
    // The tag goes in as the value, which the sort does not look at, so it can tell b and B apart
    // in the result and show which came first.
    const auto association = [&](const char16_t* key, const char16_t* sortValue, const char16_t* tag) {
        auto* pair = new CXAssociation;
        pair->SetStrings(key, tag);
        pair->m_strSortValue = sortValue;
        mixed->AddObject(pair->GetIDispatch(FALSE), false);
    };
    association(u"b", u"", u"1");
    association(u"a", u"z", u"2");
    association(u"B", u"", u"3");
    association(u"c", u"y", u"4");
    // Items 2 and 4 are the only ones with a sort value, and compared with each other y would put
    // 4 before 2. The expected order rests on comparisons by key with the items between them, so a
    // sort that compares other pairs can give another result under the same rule.
    Call(mixed->GetIDispatch(FALSE), u"sort");
    Strings order;
    for (int i = 0; i < mixed->GetCount(); ++i)
        order.push_back(TextOf(Call(mixed->GetAt(i)->pdispVal, u"value").value));
    EXPECT_EQ(order, (Strings{u"2", u"1", u"3", u"4"})); // a < b = B < c (keys); z/y only when both set
    mixed->ExternalRelease();

    auto* tokens = new CXList;
    // The class counts before the text: z with class 1 goes ahead of A and b with class 2. It is
    // set after Init, which takes no class.
    const auto token = [&](const char16_t* text, long tokenClass) {
        auto* t = new CXToken;
        t->Init(text, u"", 0, 0, u"");
        t->m_nTokenClass = tokenClass;
        tokens->AddObject(t->GetIDispatch(FALSE), false);
    };
    token(u"b", 2);
    token(u"z", 1);
    token(u"A", 2);
    Call(tokens->GetIDispatch(FALSE), u"sort");
    EXPECT_EQ(Items(tokens), (Strings{u"z", u"A", u"b"}));
    tokens->ExternalRelease();

    // Stability and the number of comparisons on a larger list: tens equal.
    constexpr int kCount = 4096;
    // A fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(7);
    auto* big = new CXList;
    std::vector<long> values;
    // The tens are a random group from 0 to 49 and the last digit follows the order of insertion.
    // Within a group the compare function sees no difference, so a sort that is not stable shows
    // up as last digits out of order.
    for (int i = 0; i < kCount; ++i) {
        const long value = static_cast<long>(random() % 50) * 10; // the tens decide
        values.push_back(value + (i % 10));
        big->AddVariant(I(values.back()));
    }
    auto* compare = new CountingCompare;
    Call(big->GetIDispatch(FALSE), u"sort", {CComVariant(static_cast<IDispatch*>(compare))});
    // 4096 is 2 to the 12th, so n log n is 4096 * 12 = 49152 calls, against more than 16 million
    // for n squared.
    EXPECT_LE(compare->calls, kCount * 12) << "n log n comparisons, not n squared";
    // The standard stable sort with the same rule on the tens supplies the expected order, last
    // digits included.
    std::stable_sort(values.begin(), values.end(), [](long x, long y) { return x / 10 < y / 10; });
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(big->GetAt(i)->lVal, values[i]) << i;
    compare->Release();
    big->ExternalRelease();
}

TEST(CXListTest, CompareFunctionsFromJScriptAndVBScriptAndTheirErrors)
{
    // The error texts are looked for letter by letter, and list and array word theirs differently,
    // so the spelling in this table has to follow the program's own messages.
    struct Case {
        const char16_t* language;
        const char16_t* code;
        const char16_t* error; // null: sorted descending
    } cases[] = {
        {u"JScript", u"list.sort(function(a, b) { return a < b ? 1 : (a > b ? -1 : 0); });", nullptr},
        {u"JScript", u"list.sort(function(a, b) { });", u"No value returned by compare function"},
        {u"JScript", u"list.sort(function(a, b) { return 'many'; });",
         u"Value returned by compare function cannot be converted to an integer"},
        {u"JScript", u"list.sort(function(a, b) { throw new Error('no'); });", u"Call to sort comparsion function failed"},
        {u"JScript", u"arr.sort(function(a, b) { });", u"No value retruned by compare function"},
        {u"JScript", u"arr.sort(function(a, b) { return 'many'; });",
         u"Value retruned by compare function cannot be converted to an integer"},
        {u"JScript", u"arr.sort(function(a, b) { throw new Error('no'); });", u"Call to sort comparsion function failed"},
        {u"VBScript",
         u"Class Desc\n Public Default Function Compare(a, b)\n If a < b Then Compare = 1 Else If a > b Then Compare = -1 "
         u"Else Compare = 0\n End Function\nEnd Class\nlist.sort New Desc\n",
         nullptr},
        {u"VBScript", u"Class None\n Public Default Function Compare(a, b)\n End Function\nEnd Class\nlist.sort New None\n",
         u"No value returned by compare function"},
        {u"VBScript",
         u"Class Bad\n Public Default Function Compare(a, b)\n Compare = \"many\"\n End Function\nEnd Class\nlist.sort New Bad\n",
         u"Value returned by compare function cannot be converted to an integer"},
        {u"VBScript",
         // The engine reports the error raised inside the function, which ends the sort.
         u"Class Fails\n Public Default Function Compare(a, b)\n Err.Raise 5\n End Function\nEnd Class\nlist.sort New Fails\n",
         u"Invalid procedure call or argument"},
    };
    for (const Case& c : cases) {
        const std::string what = script_values::Narrow(c.code);
        CXList* list = ListOf({u"b", u"d", u"a", u"c"});
        auto* array = new CXArray;
        for (const char16_t* s : {u"b", u"d", u"a", u"c"}) array->Append(CComVariant(s));
        {
            // The script engine is given both objects, so the block ends its life before their
            // creation references are released below.
            ScriptRun run(c.language);
            run.Add(u"list", list->GetIDispatch(FALSE));
            run.Add(u"arr", array->GetIDispatch(FALSE));
            const bool ran = run.Run(c.code);
            if (!c.error) {
                EXPECT_TRUE(ran) << what;
                // The function answers 1 when a is smaller, which sends the smaller item back: b d
                // a c becomes d c b a. The rows that succeed sort only the list, so the array is
                // not checked here.
                EXPECT_EQ(Items(list), (Strings{u"d", u"c", u"b", u"a"})) << what;
            } else {
                // Fatal, because the lines below take the last reported error and a run that
                // succeeded has none to offer.
                ASSERT_FALSE(ran) << what;
                std::string all;
                for (const auto& e : run.errors) all += script_values::Narrow(e) + " | ";
                EXPECT_NE(run.errors.back().find(c.error), std::u16string::npos) << what << " -> " << all;
                // The sort ended where it stood, with every item still there once.
                Strings got = Items(list);
                // How far the sort got before the error is not fixed, so the items are put in
                // order first. What counts is that no item was lost or doubled while the nodes
                // were being moved.
                std::sort(got.begin(), got.end());
                EXPECT_EQ(got, (Strings{u"a", u"b", u"c", u"d"})) << what;
                EXPECT_EQ(array->GetSize(), 4) << what;
            }
        }
        list->ExternalRelease();
        array->ExternalRelease();
    }
}

// An archive in memory: written by `store`, read back by `load`.
template <class Store, class Load>
void RoundTrip(Store store, Load load, std::string* bytes = nullptr)
{
    CMemFile file;
    {
        // The writing archive has a buffer of its own. It is closed inside this block so that the
        // bytes are in the file before its length is taken.
        CArchive ar(&file, CArchive::store);
        store(ar);
        ar.Close();
    }
    const auto length = static_cast<UINT>(file.GetLength());
    std::string data(length, '\0');
    file.SeekToBegin();
    file.Read(data.data(), length);
    if (bytes) *bytes = data;
    // Reading the copy moved the file to its end, so it has to go back to the start again before
    // the second archive reads.
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    load(ar);
}

TEST(CXListTest, StoredFormGoldenBytesAndSharedObjects)
{
    using namespace archive_bytes;
    CXList* list = ListOf({u"x"});
    list->m_strName = u"L";
    list->AddVariant(I(5));
    auto* pair = new CXAssociation;
    pair->SetStrings(u"k", u"v");
    // True makes the list take a reference of its own, and the false in the next call hands over
    // the creation reference. The two entries thus hold two references to one object; false in
    // both would release it once too often.
    list->AddObject(pair->GetIDispatch(FALSE), true); // stored twice
    list->AddObject(pair->GetIDispatch(FALSE), false);

    std::string bytes;
    CXList* back = nullptr;
    RoundTrip([&](CArchive& ar) { ar.WriteObject(list); },
              [&](CArchive& ar) { back = static_cast<CXList*>(ar.ReadObject(RUNTIME_CLASS(CXList))); }, &bytes);
    const Bytes pairRecord = S({0x09, 0x00, 1, 0, 0, 0, 0xFF, 0xFF, 1, 0, 13, 0}) + "CXAssociation" + WStr(u"") +
                             BStrValue("k") + BStrValue("v");
    // CArchive numbers classes and objects as it writes them: CXList is 1, the list 2,
    // CXAssociation 3 and the pair 4. The second entry for the pair ends in that 4 instead of
    // repeating class and strings, so an object written earlier would shift the number.
    const Bytes expected = S({0xFF, 0xFF, 1, 0, 6, 0}) + "CXList" + WStr(u"L") + I32(4) + BStrValue("x") +
                           I4Value(5) + pairRecord + S({0x09, 0x00, 1, 0, 0, 0, 0x04, 0x00});
    EXPECT_EQ(bytes, expected);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_strName, CString(u"L"));
    EXPECT_EQ(Items(back), (Strings{u"x", u"5", u"", u""}));
    // One object stored twice reads back as one.
    ASSERT_EQ(back->GetAt(2)->vt, VT_DISPATCH);
    // The same interface pointer in both entries means the reader made one object and resolved the
    // second entry to it, rather than building an equal twin.
    EXPECT_EQ(back->GetAt(2)->pdispVal, back->GetAt(3)->pdispVal);
    EXPECT_EQ(TextOf(Call(back->GetAt(3)->pdispVal, u"key").value), u"k");
    back->ExternalRelease();
    list->ExternalRelease();
}

TEST(CXListTest, ATenMegabyteStringGoesAndComesBackWhole)
{
    // 5242880 characters are far more than a 16-bit length can hold, so this goes through the wide
    // form of the length.
    const std::u16string big(5 * 1024 * 1024, u'x'); // 10 MB of UTF-16
    auto* list = new CXList;
    list->AddString(big.c_str());
    // The short item behind the big one reads correctly only if loading stopped at the exact end
    // of the big string.
    list->AddString(u"after");
    std::string bytes;
    CXList* back = nullptr;
    RoundTrip([&](CArchive& ar) { ar.WriteObject(list); },
              [&](CArchive& ar) { back = static_cast<CXList*>(ar.ReadObject(RUNTIME_CLASS(CXList))); }, &bytes);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetCount(), 2);
    EXPECT_EQ(SysStringLen(back->GetAt(0)->bstrVal), big.size());
    EXPECT_EQ(TextOf(*back->GetAt(1)), u"after");
    back->ExternalRelease();
    list->ExternalRelease();
}

TEST(CXListTest, DamagedRecordsKeepWhatWasReadWithoutAllocatingAhead)
{
    using namespace archive_bytes;
    // The records start with the name and have no class in front, because the loop below calls
    // Serialize on a list it made itself instead of going through ReadObject.
    const Bytes head = WStr(u"n");
    struct Case {
        const char* what;
        Bytes bytes;
        // How many items must be in the list after the exception. With a count of 3 and one value
        // present that is 1. For the count of 2^31 both values must arrive, so the count has to be
        // taken as unsigned: as a signed number it would be negative and a loop up to it would
        // read nothing.
        int items;
    } cases[] = {
        {"short count", head + S({2, 0}), 0},
        {"count past the end", head + I32(3) + I4Value(1), 1},
        {"count of 2^31", head + I32(static_cast<int>(0x80000000u)) + I4Value(1) + I4Value(2), 2},
        {"10 MB string promised", head + I32(2) + I4Value(1) + S({0x08, 0x00}) + I32(10 * 1024 * 1024) + "ab", 1},
        {"unknown class", head + I32(2) + I4Value(1) + S({0x09, 0, 1, 0, 0, 0, 0xFF, 0xFF, 1, 0, 4, 0}) + "CBad", 1},
        {"list of a later schema", head + I32(1) + S({0x09, 0, 1, 0, 0, 0, 0xFF, 0xFF, 2, 0, 6, 0}) + "CXList", 0},
    };
    for (const Case& c : cases) {
        CMemFile file;
        file.Write(c.bytes.data(), static_cast<UINT>(c.bytes.size()));
        file.SeekToBegin();
        // Made outside the try block, so that the list survives the exception and its items can be
        // counted. The archive lives inside and is destroyed before the handler runs.
        auto* list = new CXList;
        bool threw = false;
        try {
            CArchive ar(&file, CArchive::load);
            list->Serialize(ar);
        } catch (CException* e) {
            threw = true;
            // MFC throws its exceptions as pointers, and whoever catches one has to free it
            // through Delete.
            e->Delete();
        }
        EXPECT_TRUE(threw) << c.what;
        EXPECT_EQ(list->GetCount(), c.items) << c.what;
        list->ExternalRelease();
    }
}

} // namespace

namespace {

// Saves through the object's stream persistence into `stream`.
HRESULT SaveTo(IDispatch* object, IStream* stream)
{
    // QueryInterface adds a reference on success, which is given back after the call; on failure
    // there is nothing to release. Saving begins wherever the stream stands, so several objects
    // can be written one behind the other.
    IPersistStreamInit* persist = nullptr;
    HRESULT hr = object->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist));
    if (FAILED(hr)) return hr;
    hr = persist->Save(stream, TRUE);
    persist->Release();
    return hr;
}

HRESULT LoadFrom(IDispatch* object, IStream* stream)
{
    // Fills an object that already exists, from the stream's current place. The caller must know
    // which kind of object comes next, since it chooses the object to load into.
    IPersistStreamInit* persist = nullptr;
    HRESULT hr = object->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist));
    if (FAILED(hr)) return hr;
    hr = persist->Load(stream);
    persist->Release();
    return hr;
}

TEST(CXListTest, StreamPersistenceStoresTheSameFormOneObjectAfterAnother)
{
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    CXList* first = ListOf({u"a", u"b"});
    first->m_strName = u"first";
    auto* pair = new CXAssociation;
    pair->SetStrings(u"k", u"v");
    EXPECT_EQ(SaveTo(first->GetIDispatch(FALSE), stream), S_OK);
    EXPECT_EQ(SaveTo(pair->GetIDispatch(FALSE), stream), S_OK);
    LARGE_INTEGER zero{};
    // After the two saves the stream stands behind the second object, so it goes back to the start
    // for loading.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    auto* list = new CXList;
    auto* association = new CXAssociation;
    EXPECT_EQ(LoadFrom(list->GetIDispatch(FALSE), stream), S_OK);
    EXPECT_EQ(LoadFrom(association->GetIDispatch(FALSE), stream), S_OK); // begins where the list ended
    EXPECT_EQ(list->m_strName, CString(u"first"));
    EXPECT_EQ(Items(list), (Strings{u"a", u"b"}));
    EXPECT_EQ(association->KeyText(), CString(u"k"));

    IPersistStreamInit* persist = nullptr;
    ASSERT_EQ(list->GetIDispatch(FALSE)->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)), S_OK);
    CLSID id{};
    EXPECT_EQ(persist->GetClassID(&id), S_OK);
    EXPECT_EQ(id.Data1, 0x79864CE1u);
    // S_OK is the answer for changed and S_FALSE the one for unchanged, so even a list that was
    // just loaded reports that it wants saving.
    EXPECT_EQ(persist->IsDirty(), S_OK);
    ULARGE_INTEGER size{};
    // No upper limit is given for the size, so a host cannot reserve room from this call and has
    // to let the stream grow.
    EXPECT_EQ(persist->GetSizeMax(&size), E_NOTIMPL);
    // A stream that ends inside the record: a failure, the items read so far stay.
    IStream* cut = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &cut), S_OK);
    // A name, a promise of three items and only one of them: the load must fail and yet leave that
    // one in the list.
    const std::string bytes = archive_bytes::WStr(u"n") + archive_bytes::I32(3) + archive_bytes::I4Value(1);
    cut->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
    cut->Seek(zero, STREAM_SEEK_SET, nullptr);
    auto* partial = new CXList;
    EXPECT_TRUE(FAILED(LoadFrom(partial->GetIDispatch(FALSE), cut)));
    EXPECT_EQ(partial->GetCount(), 1);
    partial->ExternalRelease();
    cut->Release();
    // persist holds a reference of its own on the list, which has to go in addition to the
    // creation reference released next.
    persist->Release();
    list->ExternalRelease();
    association->ExternalRelease();
    pair->ExternalRelease();
    first->ExternalRelease();
    stream->Release();
}

// A stream that counts what is read from it, over a stream in memory.
class CountingStream final : public IStream {
public:
    // The inner stream is borrowed: no reference is taken, so it has to stay alive for as long as
    // calls come in here.
    explicit CountingStream(IStream* inner) : m_inner(inner) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IStream || riid == IID_ISequentialStream) {
            *ppv = static_cast<IStream*>(this);
            // A successful QueryInterface owes the caller a reference, which the caller gives back
            // with Release.
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override { return --m_refs; } // lives on the test's stack
    HRESULT Read(void* buffer, ULONG cb, ULONG* read) override
    {
        // The caller may pass null for read, so the number is first taken into a local. What is
        // added up is the bytes delivered, not the bytes asked for, and a short read at the end of
        // the stream counts only what came.
        ULONG got = 0;
        const HRESULT hr = m_inner->Read(buffer, cb, &got);
        m_read += got;
        if (read) *read = got;
        return hr;
    }
    HRESULT Write(const void* buffer, ULONG cb, ULONG* written) override { return m_inner->Write(buffer, cb, written); }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* at) override { return m_inner->Seek(move, origin, at); }
    HRESULT SetSize(ULARGE_INTEGER size) override { return m_inner->SetSize(size); }
    // Handed on to the inner stream, a copy would move bytes that m_read does not see.
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG* stat, DWORD flags) override { return m_inner->Stat(stat, flags); }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

    // A running total that going back does not lower: bytes read again after a Seek are counted
    // again.
    ULONGLONG m_read = 0;

private:
    IStream* m_inner;
    ULONG m_refs = 1;
};

ULONGLONG StreamPosition(IStream* stream)
{
    // Moving by zero from the current place leaves the stream where it is and only reports the
    // position.
    LARGE_INTEGER none{};
    ULARGE_INTEGER at{};
    stream->Seek(none, STREAM_SEEK_CUR, &at);
    return at.QuadPart;
}

// Loading an object from a stream that goes on for megabytes after it reads
// about the object, not the rest; the stream stands just after it, and a
// damaged object leaves it where the load began.
TEST(CXListTest, StreamLoadingReadsOnlyAboutTheObject)
{
    IStream* memory = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &memory), S_OK);
    CXList* stored = ListOf({u"one", u"two", u"three"});
    ASSERT_EQ(SaveTo(stored->GetIDispatch(FALSE), memory), S_OK);
    // The save started at the beginning of an empty stream, so the position after it is also the
    // size of the object.
    const ULONGLONG objectSize = StreamPosition(memory);
    const std::string tail(8 * 1024 * 1024, 'x');
    memory->Write(tail.data(), static_cast<ULONG>(tail.size()), nullptr);
    LARGE_INTEGER zero{};
    memory->Seek(zero, STREAM_SEEK_SET, nullptr);

    CountingStream counting(memory);
    auto* list = new CXList;
    EXPECT_EQ(LoadFrom(list->GetIDispatch(FALSE), &counting), S_OK);
    EXPECT_EQ(Items(list), (Strings{u"one", u"two", u"three"}));
    // The allowance of 64 KB leaves room for reading ahead in blocks. With 8 MB behind the object,
    // a load that read to the end would go far past it.
    EXPECT_LE(counting.m_read, objectSize + 64 * 1024) << "read " << counting.m_read << " for an object of " << objectSize;
    // Whatever was read ahead has to be given back by seeking, or the next object in the stream
    // could not be loaded. The memory stream can be asked directly because the counting stream
    // passes each Seek on to it.
    EXPECT_EQ(StreamPosition(memory), objectSize);

    // A record that ends early, after three bytes of something else.
    IStream* cut = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &cut), S_OK);
    const std::string bytes =
        "abc" + archive_bytes::WStr(u"n") + archive_bytes::I32(3) + archive_bytes::I4Value(1);
    cut->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
    LARGE_INTEGER three{};
    // The load starts at 3 and not at 0, so the check below tells a return to the place where
    // loading began from a return to the start of the stream.
    three.QuadPart = 3;
    cut->Seek(three, STREAM_SEEK_SET, nullptr);
    auto* damaged = new CXList;
    EXPECT_TRUE(FAILED(LoadFrom(damaged->GetIDispatch(FALSE), cut)));
    EXPECT_EQ(StreamPosition(cut), 3u);
    cut->Release();

    damaged->ExternalRelease();
    list->ExternalRelease();
    stored->ExternalRelease();
    memory->Release();
}

} // namespace
