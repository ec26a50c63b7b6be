// The script object of one tag: its name, range and enclosing tag as a
// script reads them, and the empty answers once the tag is gone.
#include "languages/tags/CXTag.h"

#include "languages/tags/TagHandleList.h"
#include "tests/languages/TagFixture.h"

#include "platform/com/oleauto.h"

namespace {

// A member of a script object read as a script would, the result in `out`.
HRESULT Read(IDispatch* object, const char16_t* name, VARIANT& out)
{
    // Done before the name lookup can fail, so the caller gets a VT_EMPTY value that it may test
    // or clear either way.
    VariantInit(&out);
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 0;
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (FAILED(hr)) return hr;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // Both flags are passed, so the helper reads a member the same way whether the object offers
    // it as a property or as a method without arguments.
    return object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, &out, nullptr, nullptr);
}

// An empty string and a missing one stay apart: a value of another type, or a null string pointer,
// comes back as "<not text>".
std::u16string ReadText(IDispatch* object, const char16_t* name)
{
    VARIANT v;
    EXPECT_EQ(Read(object, name, v), S_OK) << std::string(name, name + std::char_traits<char16_t>::length(name));
    std::u16string text = v.vt == VT_BSTR && v.bstrVal ? std::u16string(v.bstrVal) : std::u16string(u"<not text>");
    VariantClear(&v);
    return text;
}

// The range as "startLine,startChar-endLine,endChar", or "none" for VT_EMPTY.
std::string ReadRange(IDispatch* tag)
{
    VARIANT range;
    EXPECT_EQ(Read(tag, u"range", range), S_OK);
    if (range.vt == VT_EMPTY) return "none";
    if (range.vt != VT_DISPATCH) return "not an object";
    std::string out;
    // Each field is followed by a separator, "-" after startCharIndex and "," after the others,
    // and the last one is dropped below. The fields 0, 0, 2, 0 give "0,0-2,0,", then "0,0-2,0". A
    // field that is not a VT_I4 shows as -99.
    for (const char16_t* field : {u"startLineIndex", u"startCharIndex", u"endLineIndex", u"endCharIndex"}) {
        VARIANT v;
        Read(range.pdispVal, field, v);
        out += std::to_string(v.vt == VT_I4 ? v.lVal : -99);
        out += std::u16string_view(field) == u"startCharIndex" ? "-" : ",";
        VariantClear(&v);
    }
    out.pop_back();
    VariantClear(&range);
    return out;
}

class CXTagTest : public LinkedTagsTest {
protected:
    void SetUp() override
    {
        LinkedTagsTest::SetUp();
        // The tests address this text by line and column: <div at 0,0, <p at 1,2 and its end at
        // 1,5, </div> at 2,0 and word at 3,6.
        OpenLines(u"<div class=x>\n  <p/>\n</div>\nfirst word\tand more");
    }
    CLangTag* Make(int line, int column, bool opener) { return LinkedTagsTest::Make(line, column, TAG_GENERIC, opener); }
};

TEST_F(CXTagTest, ScriptsReadTheNameRangeAndEnclosingTag)
{
    // Openers and ends are made in text order. The end at 1,5 belongs to the inner <p and the one
    // at 2,0 to <div, which is where the expected ranges stop.
    CLangTag* div = Make(0, 0, true);
    CLangTag* p = Make(1, 2, true);
    Make(1, 5, false); // the <p/>'s own end
    Make(2, 0, false); // </div>
    // Not an opener, and made after both tags have ended, so it has no enclosing tag and its range
    // has no end. The end reads as -1,-1, which after the separator gives "3,6--1,-1".
    CLangTag* word = Make(3, 6, false);
    struct Case {
        CLangTag* tag;
        const char16_t* name;
        const char* range;
        const char16_t* parent; // the enclosing tag's name, null for none
    };
    // Names run from the tag's start to the end of the word: "<div" stops at the space, "<p" at
    // the slash and "word" at the tab.
    const Case cases[] = {
        {div, u"<div", "0,0-2,0", nullptr},
        {p, u"<p", "1,2-1,5", u"<div"},
        {word, u"word", "3,6--1,-1", nullptr},
    };
    for (const Case& c : cases) {
        CXTag* object = new CXTag(c.tag);
        EXPECT_EQ(ReadText(object, u"type"), u"Tag");
        EXPECT_EQ(ReadText(object, u"getTagName"), c.name);
        EXPECT_EQ(ReadRange(object), c.range) << std::string(c.name, c.name + 2);
        VARIANT parent;
        ASSERT_EQ(Read(object, u"getParent", parent), S_OK);
        if (c.parent) {
            // Fatal, because pdispVal is used on the next line and is meaningful only for
            // VT_DISPATCH.
            ASSERT_EQ(parent.vt, VT_DISPATCH);
            EXPECT_EQ(ReadText(parent.pdispVal, u"getTagName"), c.parent);
        } else {
            EXPECT_EQ(parent.vt, VT_EMPTY);
        }
        // Gives back the reference to the parent's script object that the VARIANT holds.
        VariantClear(&parent);
        object->Release();
    }
}

TEST_F(CXTagTest, AnObjectOutlivingItsTagOrMadeWithoutOneAnswersEmpty)
{
    CLangTag* tag = Make(1, 2, true);
    Make(2, 0, false);
    CXTag* kept = new CXTag(tag);
    CXTag* none = new CXTag(nullptr);
    // The script object stays behind. From here on it must answer exactly like the one made with a
    // null tag, which is why both go through the same loop.
    delete tag;
    for (CXTag* object : {kept, none}) {
        EXPECT_EQ(object->GetTag(), nullptr);
        EXPECT_EQ(ReadText(object, u"getTagName"), u"");
        // The type name does not depend on a tag, so it is the one answer that stays filled.
        EXPECT_EQ(ReadText(object, u"type"), u"Tag");
        EXPECT_EQ(ReadRange(object), "none");
        VARIANT parent;
        EXPECT_EQ(Read(object, u"getParent", parent), S_OK);
        EXPECT_EQ(parent.vt, VT_EMPTY);
        object->Release();
    }
}

} // namespace
