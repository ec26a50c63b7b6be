// A C# parse sink that writes every call it receives as one line of text,
// so tests compare whole call sequences. Values print as their name, a
// parameter list as its chain in braces, positions as line:column.
#pragma once

#include "languages/csharp/CSharpClassData.h"
#include "platform/base/utf.h"

#include <string>
#include <vector>

// Turns the calls of a C# parse into lines of text in calls, which a test reads whole through
// Joined or tallies through Count. The overrides format their arguments and hand them to Log,
// whose 1 becomes the answer to the parser; the namespace and using overrides run the base class
// version first, so that its own records keep up. ContinueScan and IsResolved leave no line and
// are only counted. A test that wants other answers sets beginClassAnswer or scanLimit before it
// parses.
class CSharpRecordingSink : public CSharpClassData {
public:
    // The text is copied into m_text first, so the pointer put in Text does not depend on the
    // caller's string, which may be a temporary.
    explicit CSharpRecordingSink(const std::u16string& text) : m_text(text) { Text = m_text.c_str(); }

    static std::string N(const CSharpParseValue& v) { return vesk::Utf16ToUtf8(NameOf(v)); }
    static std::string P(const CSharpParseValue& v) { return std::to_string(v.Line) + ":" + std::to_string(v.Column); }
    // The value passed in is only the head of the chain and is not printed; printing starts at its
    // Next. A head followed by int and x gives {int,x}, a head alone gives {}, and a null pointer
    // gives a dash.
    static std::string Params(const CSharpParseValue* v)
    {
        if (!v) return "-";
        std::string s = "{";
        int steps = 0;
        // The cap of 2000 steps ends the walk even if the chain links back to itself. The same
        // counter leaves the comma off the first entry.
        for (const CSharpParseValue* r = v->Next; r && steps < 2000; r = r->Next, ++steps) s += (steps ? "," : "") + N(*r);
        return s + "}";
    }
    static std::string List(const CSharpValueList& list)
    {
        std::string s = "[";
        for (size_t i = 0; i < list.size(); ++i) s += (i ? "," : "") + N(*list[i]);
        return s + "]";
    }

    void OnSyntaxError(CSharpLexer& lexer, int final) override { Log("OnSyntaxError " + std::to_string(final) + " line " + std::to_string(lexer.Line)); }
    // The old count is compared, so a scanLimit of 3 says yes three times and no on the fourth
    // call, with scanned then at 4.
    int ContinueScan() override { return scanned++ < scanLimit; }
    int EndClass(const CSharpParseValue& v) override { return Log("EndClass " + P(v)); }
    int EndInterface(const CSharpParseValue& v) override { return Log("EndInterface " + P(v)); }
    int EndStruct(const CSharpParseValue& v) override { return Log("EndStruct " + P(v)); }
    int EndMethod(const CSharpParseValue& v) override { return Log("EndMethod " + P(v)); }
    int EndConstructor(const CSharpParseValue& v) override { return Log("EndConstructor " + P(v)); }
    // The call is logged before the answer is given, so it shows up even when beginClassAnswer is
    // 0.
    int BeginClass(const CSharpParseValue& name, int modifiers, CSharpValueList& bases, int, int) override
    {
        Log("BeginClass " + N(name) + " " + std::to_string(modifiers) + " " + List(bases));
        return beginClassAnswer;
    }
    int BeginInterface(const CSharpParseValue& name, int modifiers, CSharpValueList& bases, int, int) override
    {
        return Log("BeginInterface " + N(name) + " " + std::to_string(modifiers) + " " + List(bases));
    }
    int BeginStruct(const CSharpParseValue& name, int modifiers, CSharpValueList& bases, int, int) override
    {
        return Log("BeginStruct " + N(name) + " " + std::to_string(modifiers) + " " + List(bases));
    }
    int AddConstructor(int modifiers, const CSharpParseValue& name, const CSharpParseValue* params, int, int) override
    {
        return Log("AddConstructor " + std::to_string(modifiers) + " " + N(name) + " " + Params(params));
    }
    int AddMethod(int modifiers, const CSharpParseValue& type, const CSharpParseValue& name, const CSharpParseValue* params, int, int) override
    {
        return Log("AddMethod " + std::to_string(modifiers) + " " + N(type) + " " + N(name) + " " + Params(params));
    }
    int AddField(const CSharpParseValue& decl, const CSharpParseValue& type, int modifiers) override
    {
        return Log("AddField " + N(decl) + " " + N(type) + " " + std::to_string(modifiers));
    }
    // The quotes keep an empty name visible in the line.
    int AddLocalVariable(const CSharpParseValue& decl, const CSharpParseValue& type, int flags) override
    {
        return Log("AddLocalVariable '" + N(decl) + "' " + N(type) + " " + std::to_string(flags));
    }
    int BeginNamespace(const CSharpParseValue& name) override
    {
        CSharpClassData::BeginNamespace(name);
        return Log("BeginNamespace " + N(name));
    }
    int EndNamespace(const CSharpParseValue& v) override
    {
        CSharpClassData::EndNamespace(v);
        return Log("EndNamespace");
    }
    int AddUsingAlias(LPCTSTR alias, LPCTSTR full) override
    {
        CSharpClassData::AddUsingAlias(alias, full);
        return Log("AddUsingAlias " + vesk::Utf16ToUtf8(alias) + " " + vesk::Utf16ToUtf8(full));
    }
    int AddUsingNamespace(LPCTSTR name) override
    {
        CSharpClassData::AddUsingNamespace(name);
        return Log("AddUsingNamespace " + vesk::Utf16ToUtf8(name));
    }
    // Always answers no; only the counter tells a test that the question was asked.
    int IsResolved() override
    {
        ++resolvedAsked;
        return 0;
    }

    // The calls joined by "; ".
    std::string Joined() const
    {
        std::string s;
        for (const auto& c : calls) s += (s.empty() ? "" : "; ") + c;
        return s;
    }
    // A call shorter than the prefix does not match, and an empty prefix counts all calls.
    // AddUsing counts aliases and namespaces together.
    int Count(const std::string& prefix) const
    {
        int n = 0;
        for (const auto& c : calls) n += c.compare(0, prefix.size(), prefix) == 0;
        return n;
    }

    std::vector<std::string> calls;
    int beginClassAnswer = 1;
    int scanned = 0, scanLimit = 1 << 30;
    int resolvedAsked = 0;

private:
    int Log(const std::string& s)
    {
        calls.push_back(s);
        return 1;
    }
    std::u16string m_text;
};
