/*
 * Supplies the reading side of the template compiler: it turns template text into tokens, splits
 * tag arguments, resolves paths and reports messages. Texts being read form a chain of sources,
 * each with its own position and a link to the one it interrupted; NextToken reads the innermost
 * and falls back to its parent when it ends. The argument readers look ahead in that source
 * without moving its position, so the caller must move it afterwards. Including a file or using
 * named content puts a new source on the chain, and the next token then comes from there.
 */
#include "templates/compiler/CContentTemplateParser.h"

#include "app/shared/CodePages.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "platform/base/codepage.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "templates/runtime/CXCALContext.h"
#include "templates/compiler/ScriptStrings.h"
#include "platform/base/utf.h"

#include <algorithm>

#include <cstdio>
#include <cwctype>

namespace {

struct Keyword {
    // White space after the word is accepted for each keyword; `follower` states what else may
    // come next. `anyCase` lets the word be written in any mix of ASCII capitals and small
    // letters.
    std::u16string_view word;
    bool anyCase;
    enum Follower { Space, SpaceOrParen, SpaceOrTagEnd, SpaceEndOrTagEnd } follower;
    int code;
};

// The first entry whose word and follower both fit wins. The follower test keeps `for` from taking
// `foreach` and `parse` from taking `parser`, so correctness does not hang on the order of these
// entries.
const Keyword kKeywords[] = {
    {u"include", false, Keyword::SpaceOrParen, TemplateKind::Include},
    {u"use", false, Keyword::Space, TemplateKind::Use},
    {u"call", false, Keyword::Space, TemplateKind::Call},
    {u"param", false, Keyword::Space, TemplateKind::Param},
    {u"parser", false, Keyword::Space, TemplateKind::Parser},
    {u"script", false, Keyword::SpaceOrTagEnd, TemplateKind::Script},
    {u"parse", true, Keyword::SpaceOrParen, TemplateKind::Parse},
    {u"depends", true, Keyword::SpaceOrParen, TemplateKind::Depends},
    {u"end", true, Keyword::SpaceEndOrTagEnd, TemplateKind::End},
    {u"foreach", false, Keyword::SpaceOrParen, TemplateKind::ForEach},
    {u"for", false, Keyword::SpaceOrParen, TemplateKind::For},
    {u"if", false, Keyword::SpaceOrParen, TemplateKind::If},
    {u"elseif", false, Keyword::SpaceOrParen, TemplateKind::ElseIf},
    {u"else", false, Keyword::SpaceOrTagEnd, TemplateKind::Else},
    {u"open", false, Keyword::SpaceOrParen, TemplateKind::Open},
    {u"close", false, Keyword::SpaceOrParen, TemplateKind::Close},
    {u"function", false, Keyword::Space, TemplateKind::Function},
    {u"load", false, Keyword::SpaceOrParen, TemplateKind::Load},
    {u"insert", false, Keyword::SpaceOrParen, TemplateKind::Insert},
    {u"generate", false, Keyword::SpaceOrParen, TemplateKind::Generate},
    {u"attributes", false, Keyword::SpaceOrParen, TemplateKind::Attributes},
    {u"indent", false, Keyword::SpaceOrParen, TemplateKind::Indent},
};

// Only ASCII letters are folded; other characters have to be equal as they stand.
char16_t Lower(char16_t c) { return c < 128 ? static_cast<char16_t>(std::towlower(c)) : c; }

bool EqualsAnyCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool StartsAnyCase(const std::u16string& text, size_t at, std::u16string_view what)
{
    return at + what.size() <= text.size() && EqualsAnyCase(std::u16string_view(text).substr(at, what.size()), what);
}

bool Exists(const std::u16string& path)
{
    // A folder passes this test as well as a file does.
    return !path.empty() && ::GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::u16string Folder(const std::u16string& path)
{
    CString out;
    GetFolderPart(path.c_str(), out);
    return std::u16string(out.View());
}

std::u16string Combined(const std::u16string& folder, const std::u16string& relative)
{
    CString out;
    // An empty result means that the path could not be built; callers check for it before using
    // the candidate.
    if (!GetFullPath(relative.c_str(), out, folder.c_str())) return {};
    return std::u16string(out.View());
}

} // namespace

CContentTemplateParser::CContentTemplateParser(CContentTemplateParser* parent, COutputEdit* target)
    : parent_(parent), messageTarget_(target ? target : (parent ? parent->messageTarget_ : nullptr))
{
    if (parent) context_ = parent->context_;
}

bool CContentTemplateParser::IsControlCharacter(int c) { return c >= 0 && std::iswcntrl(static_cast<wint_t>(c)); }
bool CContentTemplateParser::IsSpace(char16_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

const char16_t* CContentTemplateParser::TokenName(int code)
{
    switch (code) {
    case -1: return u"begin";
    case -5: return u"value";
    case -16: return u"callfunction";
    case -19: return u"compilevalue";
    case -23: return u"else";
    case -24: return u"elseif";
    case -26: return u"end";
    case -27: return u"foreach";
    case -28: return u"function";
    case -29: return u"if";
    case -30: return u"include";
    case -31: return u"script";
    case -32: return u"parse";
    case -33: return u"set";
    case -38: return u"load";
    case -41: return u"insert";
    case -42: return u"generate";
    case -43: return u"attributes";
    case -44: return u"call";
    case -45: return u"param";
    case -46: return u"use";
    default: return u"unknown";
    }
}

bool CContentTemplateParser::EscapedAt(const CContentSource& s, size_t q, size_t n) const
{
    // One escape character before a tag turns it into text, two leave it a tag. With `q` at 5, an
    // escape at 4 and a letter at 3 give true; escapes at both 4 and 3 give false. `n` says how
    // many characters have been read so far, which limits how far back the test looks.
    if (n >= 3) return q >= 2 && s.At(q - 1) == kEscape && s.At(q - 2) != kEscape;
    if (n == 2) return q >= 1 && s.At(q - 1) == kEscape;
    return false;
}

int CContentTemplateParser::MatchDirective(CContentSource& s)
{
    // Identifies the word after a directive start and leaves the position right behind it, on the
    // follower, which the directive's own handler still has to read. For an unknown word the
    // position is the start of that word.
    const size_t at = s.pos + kDirectiveStart.size();
    for (const Keyword& k : kKeywords) {
        const bool same = k.anyCase ? StartsAnyCase(s.text, at, k.word) : s.StartsAt(at, k.word);
        if (!same) continue;
        const size_t after = at + k.word.size();
        const char16_t c = s.At(after);
        // The end of the text reads as 0, which is accepted only where the follower rule allows
        // it, as for `end`.
        bool ok = IsSpace(c) && c != 0;
        if (!ok) switch (k.follower) {
            case Keyword::Space: break;
            case Keyword::SpaceOrParen: ok = c == u'('; break;
            case Keyword::SpaceOrTagEnd: ok = c == kTagEnd[0]; break;
            case Keyword::SpaceEndOrTagEnd: ok = c == 0 || c == kTagEnd[0]; break;
            }
        if (!ok) continue;
        s.pos = after;
        return k.code;
    }
    s.pos = at;
    return TemplateKind::Unknown;
}

int CContentTemplateParser::NextToken()
{
    // Returns a tag code, a new-line code, a plain character as its own value, or 0 when the last
    // source has ended. Tags are tested before line starts and line breaks, and the loop repeats
    // for steps that yield no token: a joined line or the return to a parent source.
    for (;;) {
        if (!source_) return 0;
        CContentSource& s = *source_;
        const size_t p = s.pos, n = p;
        const char16_t c = s.Here();
        // 1. An escaped tag start: the escape character is dropped.
        if (c == kEscape && s.StartsAt(p + 1, kTagStart) && (n < 2 || (n >= 3 && s.At(p - 1) == kEscape))) {
            s.pos = p + 1;
            return TemplateKind::Escaped;
        }
        if (c == u'<' && !EscapedAt(s, p, n)) {
            if (s.StartsAt(p, kCommentStart)) {
                s.pos = p + kCommentStart.size();
                return TemplateKind::Comment;
            }
            // The more specific starts are tried before the general tag start, which would
            // otherwise claim any of them that begins with the same characters.
            if (s.StartsAt(p, kDirectiveStart)) return MatchDirective(s);
            if (s.StartsAt(p, kValueStart)) {
                s.pos = p + kValueStart.size();
                return TemplateKind::Value;
            }
            if (s.StartsAt(p, kTagStart)) {
                s.pos = p + kTagStart.size();
                // The character after the tag start is looked at but not consumed. A letter there
                // means a call by name, anything else script code, and the handler finds that
                // character still unread.
                const char16_t next = s.Here();
                return (next < 128 && std::iswalpha(next)) || (next >= 128 && std::iswalpha(next))
                           ? TemplateKind::CallTag
                           : TemplateKind::Code;
            }
        }
        // The first line has no line break before it, so a new-line token is made up for it
        // without consuming anything. Line-start matching then works on it too. An empty source
        // gets none, nor does one that opens with a tag.
        if (c != 0 && s.atStart) {
            s.atStart = false;
            if (p == 0) return TemplateKind::NewLine;
        }
        auto breakLength = [&](size_t at) -> size_t {
            if (s.At(at) == u'\r') return s.At(at + 1) == u'\n' ? 2 : 1;
            return s.At(at) == u'\n' ? 1 : 0;
        };
        // An escaped line break joins two lines, so no new-line token is returned. The line count
        // and line start still move, which keeps message positions right.
        if (c == kEscape && breakLength(p + 1)) {
            FlushPendingText(TemplateKind::TextEnd);
            s.pos = p + 1 + breakLength(p + 1);
            s.lineStart = s.pos;
            ++s.line;
            continue;
        }
        if (const size_t len = breakLength(p)) {
            // Called while the position is still at the break; the position, line start and line
            // number change only afterwards.
            NewLine();
            s.pos = p + len;
            s.lineStart = s.pos;
            ++s.line;
            return TemplateKind::NewLine;
        }
        if (p >= s.text.size()) {
            FlushPendingText(TemplateKind::TextEnd);
            // The parent kept its own position, so reading goes on right behind the place where
            // the ended source was opened.
            if (PopSource()) continue;
            return 0;
        }
        s.pos = p + 1;
        return c;
    }
}

void CContentTemplateParser::OpenSource(std::shared_ptr<CContentSource> source)
{
    // The new source keeps its parent alive through this link, and PopSource follows it back.
    source->parent = source_;
    source_ = std::move(source);
}

int CContentTemplateParser::SourceDepth() const
{
    int depth = 0;
    for (const CContentSource* s = source_.get(); s; s = s->parent.get()) ++depth;
    return depth;
}

void CContentTemplateParser::PushTextSource(const std::u16string& text)
{
    auto source = std::make_shared<CContentSource>();
    source->text = text;
    // NextToken returns 0 for the end of everything, so a NUL within the text would be taken for
    // that end. The text is cut there instead.
    const size_t nul = source->text.find(u'\0');
    if (nul != std::u16string::npos) source->text.resize(nul);
    OpenSource(std::move(source));
}

bool CContentTemplateParser::ReadTextFile(const std::u16string& path, std::u16string& text)
{
    // Returns false only if the file cannot be opened or read; an empty file is a success with
    // empty text. A leading UTF-8 byte order mark is dropped, otherwise it would reach the output
    // as text.
    text.clear();
    FILE* file = std::fopen(vesk::Utf16ToUtf8(path).c_str(), "rb");
    if (!file) return false;
    std::string bytes;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return false;
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (bytes.size() > start) {
        const int size = static_cast<int>(bytes.size() - start);
        // The first call just measures, and the second fills a string of exactly that size. A
        // count of 0 leaves the text empty.
        const int count = ::MultiByteToWideChar(g_defaultCodePage, 0, bytes.data() + start, size, nullptr, 0);
        text.resize(count > 0 ? count : 0);
        if (count > 0) ::MultiByteToWideChar(g_defaultCodePage, 0, bytes.data() + start, size, text.data(), count);
    }
    const size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos) {
        const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + nul, u'\n'));
        text.resize(nul);
        ReportLocated(u"Warning: the text ends at a NUL character", line, path);
    }
    return true;
}

std::u16string CContentTemplateParser::PushIncludeSource(const std::u16string& given)
{
    std::u16string resolved = given;
    // Resolving comes first, because the check for a template that reads itself compares full
    // resolved paths with those of the open sources. The depth limit stops chains which that
    // comparison does not catch.
    ResolveTemplatePath(resolved, u"", true);
    for (const CContentSource* s = source_.get(); s; s = s->parent.get())
        if (!s->path.empty() && s->path == resolved)
            Raise(u"The path \"" + resolved + u"\" is already being read (a template includes or calls itself)");
    if (SourceDepth() >= kMaxSourceDepth)
        Raise(u"The path \"" + resolved + u"\" is already being read (a template includes or calls itself)");
    auto source = std::make_shared<CContentSource>();
    if (ReadTextFile(resolved, source->text)) {
        source->path = resolved;
    } else {
        // A file that cannot be read is reported, but an empty source without a path is opened all
        // the same. Callers can therefore count on a new source being current after this returns.
        WriteText(resolved != given
                      ? u"Cannot find the include path \"" + resolved + u"\" expanded from \"" + given + u"\"\r\n"
                      : u"Cannot find the include path \"" + given + u"\"\r\n");
    }
    OpenSource(source);
    // Written only for a source with a path, which is the same test PopSource makes before it
    // writes clearSourcePath. The two calls in the generated script thus stay paired.
    if (!source->path.empty())
        AppendCode(Indentation() + u"gContext.setSourcePath(\"" + ScriptStringText(source->path) + u"\");\r\n",
                   TemplateKind::Begin);
    return resolved;
}

bool CContentTemplateParser::PopSource()
{
    if (!source_) return false;
    if (!source_->path.empty()) AppendCode(u"\tgContext.clearSourcePath();\r\n", TemplateKind::Begin);
    std::shared_ptr<CContentSource> ending = std::move(source_);
    source_ = ending->parent;
    // Named content outlives its use and can be opened again, so its link to the old parent is cut
    // here.
    ending->parent.reset();
    return source_ != nullptr;
}

bool CContentTemplateParser::ResolveTemplatePath(std::u16string& path, std::u16string_view word, bool raise)
{
    // Tries the path as given, with a leading `@` expanded, then relative to the folder of the
    // file being read, then in each search directory in turn. The first that exists wins. `path`
    // is overwritten with each candidate, so after a failure it holds the last one tried; the
    // message therefore quotes `given`.
    const std::u16string given = path;
    if (!path.empty() && path[0] == u'@') path = std::u16string(ExpandNamedPath(path.c_str(), 0).View());
    if (Exists(path)) return true;
    if (source_ && Exists(source_->path)) {
        const std::u16string candidate = Combined(Folder(source_->path), given);
        if (!candidate.empty()) path = candidate;
        if (Exists(candidate)) return true;
    }
    if (context_) {
        for (const std::u16string& folder : context_->GetSearchDirectories()) {
            const std::u16string candidate = Combined(folder, given);
            if (!candidate.empty()) path = candidate;
            if (Exists(candidate)) return true;
        }
    }
    const std::u16string message = word.empty() ? u"The path \"" + given + u"\" is not valid"
                                                : u"The path \"" + given + u"\" is not valid in " +
                                                      std::u16string(kTagStart) + std::u16string(word);
    if (raise) Raise(message);
    ReportAtSource(message);
    return false;
}

size_t CContentTemplateParser::FindClosingDelimiter(size_t q, std::u16string_view open, std::u16string_view close,
                                                    int depth) const
{
    // `depth` is the number of openings already passed: callers start behind the first parenthesis
    // with 1. In `a(b))` it goes to 2, back to 1, and reaches 0 at index 4, which is returned.
    // Delimiters inside quotes or template comments do not count, and an unclosed quote or comment
    // gives npos.
    if (!source_) return std::u16string::npos;
    const std::u16string& t = source_->text;
    bool single = false, dbl = false, comment = false;
    while (q < t.size()) {
        while (q < t.size() && (IsControlCharacter(t[q]) || IsSpace(t[q]))) ++q;
        if (q >= t.size()) break;
        const char16_t c = t[q];
        size_t step = 1;
        if (single || dbl) {
            const char16_t quote = single ? u'\'' : u'"';
            if (c == kEscape && q + 1 < t.size() && (t[q + 1] == quote || t[q + 1] == kEscape)) step = 2;
            else if (c == quote) single = dbl = false;
        } else if (comment) {
            if (t.compare(q, kCommentEnd.size(), kCommentEnd) == 0) {
                comment = false;
                step = kCommentEnd.size();
            }
        } else if (t.compare(q, kCommentStart.size(), kCommentStart) == 0) {
            comment = true;
            step = kCommentStart.size();
        } else if (c == u'\'') {
            single = true;
        } else if (c == u'"') {
            dbl = true;
        } else if (!open.empty() && StartsAnyCase(t, q, open)) {
            ++depth;
            step = open.size();
        } else if (StartsAnyCase(t, q, close)) {
            if (--depth == 0) return q;
            step = close.size();
        }
        q += step;
    }
    return std::u16string::npos;
}

std::u16string CContentTemplateParser::Trimmed(std::u16string_view text)
{
    size_t a = 0, b = text.size();
    while (a < b && (IsSpace(text[a]) || IsControlCharacter(text[a]))) ++a;
    while (b > a && (IsSpace(text[b - 1]) || IsControlCharacter(text[b - 1]))) --b;
    return std::u16string(text.substr(a, b - a));
}

bool CContentTemplateParser::SplitArguments(std::vector<std::u16string>& list, size_t start, size_t& end,
                                            std::u16string_view separators)
{
    // Splits a tag's arguments from `start` and sets `end` to the tag end, or to the end of the
    // text if there is none. Quoted items keep their quotes, comments are left out, and empty
    // items are dropped, so `a,,b` split at commas gives two. The result is false when nothing was
    // found.
    end = start;
    if (!source_) return false;
    const CContentSource& s = *source_;
    const std::u16string& t = s.text;
    auto skipBlank = [&](size_t q) {
        while (q < t.size() && (IsControlCharacter(t[q]) || IsSpace(t[q]))) ++q;
        return q;
    };
    std::u16string item;
    bool dbl = false, single = false, block = false, lineComment = false;
    size_t closing = std::u16string::npos;
    bool seenParen = false;
    size_t q = skipBlank(start);
    size_t n = 0;
    auto tagEndAt = [&](size_t at, size_t count) {
        return s.StartsAt(at, kTagEnd) && !EscapedAt(s, at, count);
    };
    auto push = [&] {
        std::u16string trimmed = Trimmed(item);
        if (!trimmed.empty()) list.push_back(std::move(trimmed));
        item.clear();
    };
    while (q < t.size()) {
        ++n;
        if (q == closing) break;
        if (!dbl && !single && !block && !lineComment && tagEndAt(q, n)) break;
        const char16_t c = t[q];
        // The first parenthesis outside quotes and comments encloses the list: text gathered just
        // before it is discarded and reading stops at its partner. Later ones are ordinary
        // argument text.
        if (!seenParen && !dbl && !single && !block && !lineComment && c == u'(') {
            seenParen = true;
            closing = FindClosingDelimiter(q + 1, u"(", u")", 1);
            item.clear();
            ++q;
            continue;
        }
        if (block) {
            if (c == u'*' && q + 1 < t.size() && t[q + 1] == u'/') {
                block = false;
                q += 2;
            } else {
                ++q;
            }
            continue;
        }
        if (lineComment) {
            while (q < t.size() && t[q] != u'\r' && t[q] != u'\n') ++q;
            if (q < t.size()) q += (t[q] == u'\r' && q + 1 < t.size() && t[q + 1] == u'\n') ? 2 : 1;
            lineComment = false;
            continue;
        }
        if (dbl || single) {
            const char16_t quote = dbl ? u'"' : u'\'';
            if (c == kEscape && q + 1 < t.size() && (t[q + 1] == quote || t[q + 1] == kEscape)) {
                // Both characters of an escaped pair stay in the item, so its text remains a valid
                // quoted string.
                item += c;
                item += t[q + 1];
                q += 2;
            } else if (c == quote) {
                item += c;
                dbl = single = false;
                push();
                // The character after the quote (a separator) is passed over,
                // unless it ends the list.
                const size_t next = q + 1;
                // For `"a", "b"` the closing quote is at 2, the comma at 3 is passed over and
                // reading goes on at 5. Without the two checks a closing parenthesis or tag end
                // right after the quote would be skipped and the list would run on.
                q = next == closing || tagEndAt(next, n) ? next : skipBlank(std::min(q + 2, t.size()));
            } else {
                item += c;
                ++q;
            }
            continue;
        }
        if (c == u'/' && q + 1 < t.size() && t[q + 1] == u'*') {
            block = true;
            q += 2;
        } else if (c == u'/' && q + 1 < t.size() && t[q + 1] == u'/') {
            lineComment = true;
            q += 2;
        } else if (c == u'"' || c == u'\'') {
            item += c;
            (c == u'"' ? dbl : single) = true;
            ++q;
        } else if (!separators.empty() && separators.find(c) != std::u16string_view::npos) {
            push();
            q = skipBlank(q + 1);
        } else {
            item += c;
            ++q;
        }
    }
    push();
    // What stands between the closing parenthesis and the tag end is passed over, so `end` means
    // the same with and without parentheses.
    if (closing != std::u16string::npos && q == closing) {
        while (q < t.size() && !tagEndAt(q, ++n)) ++q;
    }
    end = q;
    return !list.empty();
}

size_t CContentTemplateParser::ParseParenthesisedList(std::vector<std::u16string>& list)
{
    // Finds the next parenthesised part and returns the index of its closing parenthesis, or npos
    // if either one is missing. The inside is added as one trimmed entry and is not split at
    // commas. Empty parentheses add nothing, so callers must test the list before reading its
    // first entry.
    if (!source_) return std::u16string::npos;
    const std::u16string& t = source_->text;
    const size_t open = t.find(u'(', source_->pos);
    if (open == std::u16string::npos) return std::u16string::npos;
    const size_t close = FindClosingDelimiter(open + 1, u"(", u")", 1);
    if (close == std::u16string::npos) return std::u16string::npos;
    std::u16string inner = Trimmed(std::u16string_view(t).substr(open + 1, close - open - 1));
    if (!inner.empty()) {
        bool block = false;
        for (size_t i = 0; i + 1 < inner.size(); ++i) {
            if (!block && inner[i] == u'/' && inner[i + 1] == u'*') block = true;
            else if (block && inner[i] == u'*' && inner[i + 1] == u'/') block = false;
            else if (!block && inner[i] == u'/' && inner[i + 1] == u'/') {
                const size_t lf = inner.find(u'\n', i);
                if (lf != std::u16string::npos) inner.resize(lf + 1);
                break;
            }
        }
        inner = Trimmed(inner);
        if (!inner.empty()) list.push_back(inner);
    }
    return close;
}

void CContentTemplateParser::WriteText(const std::u16string& text)
{
    // Each message is kept in the list as well as sent to the output, so it can still be read
    // after the compile.
    messages_.push_back(text);
    WriteOutput(text.c_str(), -1, messageTarget_, 1);
}

void CContentTemplateParser::ReportLocated(const std::u16string& text, int line, const std::u16string& path)
{
    messages_.push_back(std::u16string(LocatedMessageText(line, text.c_str(), path.c_str()).View()));
    WriteLocatedMessage(line, text.c_str(), path.c_str(), -2, messageTarget_, 0);
}

void CContentTemplateParser::ReportAtSource(const std::u16string& text)
{
    // With no source open there is no place to name, so the line is -1 and the path empty.
    ReportLocated(text, source_ ? source_->line : -1, source_ ? source_->path : std::u16string());
}
