// The reading half of the template compiler: text with "<# ... #>" tags,
// read as a stack of sources (the template, its includes, captured contents)
// and cut into tokens. Every token and every piece of generated code carries
// a kind code; the codes are written into generated scripts, so their
// values never change.
#pragma once

#include "templates/compiler/CContentSource.h"

#include <memory>
#include <string>
#include <vector>

class CXCALContext;
class COutputEdit;

namespace TemplateKind {
inline constexpr int Begin = -1, Escaped = -2, Text = -3, TextEnd = -4, Value = -5, CallPrefix = -6,
                     CallPrefixEnd = -7, Indent = -8, IndentText = -15, CallTag = -16, Parser = -17,
                     Unknown = -19, Comment = -21, For = -22, Else = -23, ElseIf = -24, End = -26,
                     ForEach = -27, Function = -28, If = -29, Include = -30, Script = -31, Parse = -32,
                     Set = -33, Open = -35, Close = -36, Code = -37, Load = -38, NewLine = -39,
                     Depends = -40, Insert = -41, Generate = -42, Attributes = -43, Call = -44, Param = -45,
                     Use = -46;
}

// A compile error: the statement translators raise it, the compile
// operations report it as a located line and still close the script.
struct TemplateCompileError {
    std::u16string text;
};

class CContentTemplateParser {
public:
    static constexpr char16_t kEscape = u'\\';
    static constexpr std::u16string_view kTagStart = u"<#", kValueStart = u"<#=", kCommentStart = u"<##",
                                         kDirectiveStart = u"<#@", kCommentEnd = u"##>", kTagEnd = u"#>";
    // Sources open at once before a template is taken to include itself.
    static constexpr int kMaxSourceDepth = 100;

    virtual ~CContentTemplateParser() = default;

    int NextToken();
    void PushTextSource(const std::u16string& text);
    std::u16string PushIncludeSource(const std::u16string& path);
    bool PopSource();
    bool ResolveTemplatePath(std::u16string& path, std::u16string_view word, bool raise);
    // Position of the balancing close text, or npos.
    size_t FindClosingDelimiter(size_t start, std::u16string_view open, std::u16string_view close, int depth) const;
    bool SplitArguments(std::vector<std::u16string>& list, size_t start, size_t& end, std::u16string_view separators);
    size_t ParseParenthesisedList(std::vector<std::u16string>& list);
    static const char16_t* TokenName(int code);
    static bool IsPathSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
    static bool IsControlCharacter(int c);
    static bool IsSpace(char16_t c);
    // Without white space and control characters at both ends.
    static std::u16string Trimmed(std::u16string_view text);
    // A file's text in the default code page: a byte-order mark skipped, the
    // text ended at a NUL (with a warning). False when it cannot be read.
    bool ReadTextFile(const std::u16string& path, std::u16string& text);

    // Lines written to the message target (the compile's errors and warnings),
    // kept also for whoever compiled.
    const std::vector<std::u16string>& Messages() const { return messages_; }

    CContentSource* Source() { return source_.get(); }
    const CContentSource* Source() const { return source_.get(); }
    CXCALContext* Context() const { return context_; }
    void SetContext(CXCALContext* context) { context_ = context; }
    COutputEdit* MessageTarget() const { return messageTarget_; }

protected:
    CContentTemplateParser(CContentTemplateParser* parent, COutputEdit* target);

    virtual void AppendCodeRaw(std::u16string_view text, int kind) = 0;
    void AppendCode(std::u16string_view text, int kind) { AppendCodeRaw(text, kind); }
    virtual std::u16string Indentation() const = 0;
    virtual void NewLine() {}
    virtual void FlushPendingText(int) {}

    // A located line (current source's line and path unless given) in the
    // message target; a plain line with WriteText.
    void ReportLocated(const std::u16string& text, int line, const std::u16string& path);
    void ReportAtSource(const std::u16string& text);
    void WriteText(const std::u16string& text);
    [[noreturn]] static void Raise(std::u16string text) { throw TemplateCompileError{std::move(text)}; }

    // Whether a delimiter at q counts as escaped (n: characters before the
    // reading position, measured from the text start).
    bool EscapedAt(const CContentSource& s, size_t q, size_t n) const;
    void OpenSource(std::shared_ptr<CContentSource> source);
    int SourceDepth() const;

    std::shared_ptr<CContentSource> source_;
    CContentTemplateParser* parent_ = nullptr;
    CXCALContext* context_ = nullptr;
    COutputEdit* messageTarget_ = nullptr;
    std::vector<std::u16string> messages_;

private:
    int MatchDirective(CContentSource& s);
};
