// A parse sink that writes every call it receives as one line of text, so
// tests compare whole call sequences. Values print as their Name; chains
// print in braces; positions as line:column.
#pragma once

#include "languages/java/JavaClassData.h"
#include "platform/base/utf.h"

#include <string>
#include <vector>

// Most handlers pass their line to Log, whose result 1 is their answer to the parser. The
// constructor's flag and the two public settings decide what is recorded and how BeginClass
// answers, so set them before parsing.
class RecordingSink : public JavaClassData {
public:
    // The text is copied into the sink and Text points at that copy, so the caller's string need
    // not outlive the constructor.
    explicit RecordingSink(const std::u16string& text, bool references = false) : m_text(text), m_references(references) { Text = m_text.c_str(); }

    // Takes NameLength characters rather than reading up to a terminator, since a name may be a
    // slice of longer text.
    static std::string N(const JavaParseValue& v) { return vesk::Utf16ToUtf8(std::u16string(v.Name, static_cast<size_t>(v.NameLength))); }
    // Starts at v.Next, so the value itself is not in the braces: a followed by b and c gives
    // "{b,c}", and a value with no successor gives "{}". The limit of 2000 steps ends the walk if
    // the chain loops back on itself.
    static std::string Chain(const JavaParseValue& v)
    {
        std::string s = "{";
        int steps = 0;
        for (const JavaParseValue* r = v.Next; r && steps < 2000; r = r->Next, ++steps) s += (steps ? "," : "") + N(*r);
        return s + "}";
    }
    static std::string P(const JavaParseValue& v) { return std::to_string(v.Line) + ":" + std::to_string(v.Column); }
    // Prints the first value alone; callers that want the rest add Chain.
    static std::string Opt(const JavaParseValue* v) { return v ? N(*v) : "-"; }
    static std::string List(const JavaValueList& list)
    {
        std::string s = "[";
        for (size_t i = 0; i < list.size(); ++i) s += (i ? "," : "") + N(*list[i]);
        return s + "]";
    }

    void OnSyntaxError(JavaLexer& lexer, int final) override { calls.push_back("OnSyntaxError " + std::to_string(final) + " line " + std::to_string(lexer.Line)); }
    bool ContinueScan(int, int) override { return true; }
    int EndClass(const JavaParseValue& v) override { return Log("EndClass " + P(v)); }
    int EndAnonymousClass(const JavaParseValue& v) override { return Log("EndAnonymousClass " + P(v)); }
    int EndInterface(const JavaParseValue& v) override { return Log("EndInterface " + P(v)); }
    int EndMethod(const JavaParseValue& v) override { return Log("EndMethod " + P(v)); }
    int EndConstructor(const JavaParseValue& v) override { return Log("EndConstructor " + P(v)); }
    // The call is recorded whatever the answer is. The answer comes from beginClassAnswer, so a
    // test can see what the parser does with a value other than 1.
    int BeginClass(const JavaParseValue& name, const JavaParseValue* super, int modifiers, JavaValueList& types, int, int) override
    {
        Log("BeginClass " + N(name) + " " + Opt(super) + " " + std::to_string(modifiers) + " " + List(types));
        return beginClassAnswer;
    }
    int BeginAnonymousClass(LPCTSTR name, const JavaParseValue& base, int, int, int) override
    {
        return Log("BeginAnonymousClass '" + vesk::Utf16ToUtf8(name) + "' " + N(base));
    }
    int BeginInterface(const JavaParseValue& name, int modifiers, JavaValueList& types, int, int) override
    {
        return Log("BeginInterface " + N(name) + " " + std::to_string(modifiers) + " " + List(types));
    }
    // Parameters a and b print as "a{b}": the first by its name, the rest from its chain. No
    // parameters print as "-".
    int AddConstructor(int modifiers, const JavaParseValue& name, const JavaParseValue* params, const JavaParseValue* throws, int, int) override
    {
        return Log("AddConstructor " + std::to_string(modifiers) + " " + N(name) + " " + (params ? N(*params) + Chain(*params) : "-") + " " + Opt(throws));
    }
    int AddMethod(int modifiers, const JavaParseValue& result, const JavaParseValue& decl, const JavaParseValue* throws, int, int) override
    {
        return Log("AddMethod " + std::to_string(modifiers) + " " + N(result) + " " + N(decl) + Chain(decl) + " " + Opt(throws));
    }
    int AddField(const JavaParseValue& decl, const JavaParseValue& type, int modifiers) override
    {
        return Log("AddField " + N(decl) + " " + N(type) + " " + std::to_string(modifiers));
    }
    int AddLocalVariable(const JavaParseValue& decl, const JavaParseValue& type, int flags) override
    {
        return Log("AddLocalVariable " + N(decl) + " " + N(type) + " " + std::to_string(flags));
    }
    // Depends on the same flag that WantsReferences reports, so a sink made without references
    // records no names even if the parser sends them.
    void OnName(const JavaParseValue& v) override
    {
        if (m_references) Log("OnName " + N(v));
    }
    void OnMethodCall(const JavaParseValue& v, const JavaParseValue* arg) override { Log("OnMethodCall " + N(v) + " " + Opt(arg)); }
    int WantsReferences() override { return m_references; }
    // Entering and leaving blocks is not recorded, so these calls do not show up in an expected
    // sequence.
    void LeaveBlock() override {}
    void EnterBlock() override {}
    void OnType(const JavaParseValue& v) override
    {
        if (recordTypes) Log("OnType " + N(v));
    }
    void SetPackage(LPCTSTR name) override { Log("SetPackage " + vesk::Utf16ToUtf8(name)); }
    void AddImport(LPCTSTR name) override { Log("AddImport " + vesk::Utf16ToUtf8(name)); }
    void AddImportOnDemand(LPCTSTR name) override { Log("AddImportOnDemand " + vesk::Utf16ToUtf8(name)); }

    // The calls joined by "; ".
    std::string Joined() const
    {
        std::string s;
        for (const auto& c : calls) s += (s.empty() ? "" : "; ") + c;
        return s;
    }
    // Matches the start of the line, not the whole call name: "AddImport" also counts
    // AddImportOnDemand lines, while "AddImport " with its space does not.
    int Count(const std::string& prefix) const
    {
        int n = 0;
        for (const auto& c : calls) n += c.compare(0, prefix.size(), prefix) == 0;
        return n;
    }

    std::vector<std::string> calls;
    int beginClassAnswer = 1;
    bool recordTypes = true;

private:
    int Log(const std::string& s)
    {
        calls.push_back(s);
        return 1;
    }
    std::u16string m_text;
    bool m_references;
};
