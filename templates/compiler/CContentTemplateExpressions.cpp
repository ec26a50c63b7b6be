// Data references in tag text, value paths and assignments; template
// functions, parsers and named content.
#include "templates/compiler/CContentTemplate.h"

#include "platform/base/utf.h"
#include "templates/compiler/ScriptStrings.h"

#include <cwctype>

namespace {

// A dot is not a name character; TranslateReferenceTail handles dots itself, so member chains can
// mix with brackets.
bool NameChar(char16_t c) { return (c < 128 && (std::iswalnum(c) || c == u'_')) || (c >= 128 && std::iswalnum(c)); }


// The balancing close of an open bracket or parenthesis at `at` in a text
// of its own (quotes respected), or npos.
size_t Balancing(std::u16string_view text, size_t at, char16_t open, char16_t close)
{
    // The character at `at` must be the opening one, since it takes the depth from 0 to 1. For
    // "(a(b)c)" the depth runs 1, 2, 1, 0 and the result is 6.
    int depth = 0;
    char16_t quote = 0;
    for (size_t i = at; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (quote) {
            // Inside quotes a backslash passes over the next character, so an escaped quote does
            // not end the string.
            if (c == u'\\') ++i;
            else if (c == quote) quote = 0;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == open) {
            ++depth;
        } else if (c == close && --depth == 0) {
            return i;
        }
    }
    return std::u16string_view::npos;
}

const char16_t* const kReserved[] = {u"define", u"if", u"elseif", u"else", u"foreach",
                                     u"for",    u"while", u"try", u"catch", u"set"};

// Characters above 127 that may stand in a script name: letters of every
// script, not the Latin-1 signs, spaces and punctuation, symbols or halves
// of surrogate pairs.
bool LetterAbove127(char16_t c)
{
    // SanitizeVariableName writes any character refused here as hexadecimal digits. Below 0xC0
    // just the two ordinal signs and the micro sign count as letters; 0xD7 and 0xF7 are the
    // multiplication and division signs among the accented letters.
    if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;
    if (c == 0xD7 || c == 0xF7) return false;
    if (c >= 0x2000 && c <= 0x2BFF) return false;
    if (c >= 0x3000 && c <= 0x303F) return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    if (c >= 0xFE30 && c <= 0xFE4F) return false;
    if (c >= 0xFF00 && c <= 0xFF20) return false;
    return c < 0xFFF0;
}

bool Reserved(const std::u16string& name)
{
    for (const char16_t* word : kReserved)
        if (name == word) return true;
    return false;
}

} // namespace

// ---- Expressions ---------------------------------------------------------------------

std::u16string CContentTemplate::TranslateReferenceTail(std::u16string_view text, size_t& i)
{
    // Reads the names, dots and bracketed parts after a `$` and its prefix, and leaves `i` on the
    // first character that does not belong to the reference. The caller goes on from there, so `i`
    // must be moved past whatever is taken. One leading dot is dropped, because the prefix chosen
    // by TranslateExpression already ends in one.
    std::u16string reference;
    if (i < text.size() && text[i] == u'.') ++i;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (NameChar(c)) {
            reference += c;
            ++i;
        } else if (c == u'.') {
            if (!reference.empty()) reference += c;
            ++i;
            while (i < text.size() && NameChar(text[i])) reference += text[i++];
        } else if (c == u'(' || c == u'[') {
            const char16_t close = c == u'(' ? u')' : u']';
            const size_t end = Balancing(text, i, c, close);
            // An opening bracket without its partner ends the reference in front of it;
            // TranslateExpression then copies the bracket as ordinary text.
            if (end == std::u16string_view::npos) break;
            reference += c;
            // The inside of a bracket is an expression of its own and may hold further references,
            // so the two functions call each other. `$.list[$.n].name` becomes
            // `gContext.data.list[gContext.data.n].name`.
            reference += TranslateExpression(Trimmed(text.substr(i + 1, end - i - 1)));
            reference += close;
            i = end + 1;
        } else {
            break;
        }
    }
    return reference;
}

std::u16string CContentTemplate::TranslateExpression(std::u16string_view text)
{
    // Copies script text through, changing four things: an escaped `$` loses its escape character,
    // a `//` comment is dropped up to its line break, a doubled escape character becomes two
    // backslashes, and a `$` reference becomes a script path. A plain `$name` simply loses its
    // `$`, while the dotted forms gain a `gContext.data` prefix.
    std::u16string result;
    size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c == kEscape && i + 1 < text.size() && text[i + 1] == u'$') {
            result += u'$';
            i += 2;
        } else if (c == u'/' && i + 1 < text.size() && text[i + 1] == u'/') {
            while (i < text.size() && text[i] != u'\r' && text[i] != u'\n') ++i;
        } else if (c == kEscape && i + 1 < text.size() && text[i + 1] == kEscape) {
            result += u"\\\\";
            i += 2;
        } else if (c == u'$') {
            ++i;
            std::u16string prefix;
            // The longest run of dots is tested first, since three dots also begin with two and
            // with one. Another order would send `$...x` to the wrong scope and leave dots behind
            // for the tail.
            if (text.substr(i, 3) == u"...") {
                prefix = u"gContext.data.__this.";
                i += 3;
            } else if (text.substr(i, 2) == u"..") {
                prefix = u"gContext.data.__global.";
                i += 2;
            } else if (text.substr(i, 1) == u".") {
                prefix = u"gContext.data.";
                i += 1;
            }
            const std::u16string reference = prefix + TranslateReferenceTail(text, i);
            // While recording is on, each path under `gContext.data.` is noted once, keyed by the
            // part after that 14-character prefix. `$.title` is recorded as `title` and
            // `$...title` as `__this.title`; a plain `$title` has no prefix and is not recorded.
            if (record_ && reference.rfind(u"gContext.data.", 0) == 0)
                recorded_[reference.substr(14)] = u"gContext.data.";
            result += reference;
        } else {
            result += c;
            ++i;
        }
    }
    return result;
}

std::u16string CContentTemplate::MakeValuePath(std::u16string_view name)
{
    // Turns a translated reference back into the dotted path form, written as a script string
    // expression. Indexes are lifted out of the quotes so that the script evaluates them at run
    // time: `gContext.data.list[i].name` gives `".list." + i + ".name"`.
    std::u16string result = u"\"";
    size_t i = 0;
    while (i < name.size()) {
        if (name[i] == u'[') {
            size_t end = Balancing(name, i, u'[', u']');
            // Without its partner, the rest of the name is the index.
            const bool open = end == std::u16string_view::npos;
            if (open) end = name.size();
            result += u".\" + ";
            result += Trimmed(name.substr(i + 1, end - i - 1));
            // When the index ends the name there is no string left to close, so the result ends
            // with the bare index, as in `".list." + i`.
            if (open || end + 1 >= name.size()) return result;
            result += u" + \"";
            i = end + 1;
            continue;
        }
        // The two longer prefixes come before the plain one, which both of them start with. The
        // steps of 21, 23 and 14 are the lengths of the three prefixes and must change together
        // with the names written by TranslateExpression.
        if (name.substr(i).starts_with(u"gContext.data.__this.")) {
            result += u"...";
            i += 21;
        } else if (name.substr(i).starts_with(u"gContext.data.__global.")) {
            result += u"..";
            i += 23;
        } else if (name.substr(i).starts_with(u"gContext.data.")) {
            result += u".";
            i += 14;
        } else {
            result += name[i++];
        }
    }
    return result + u"\"";
}

void CContentTemplate::TranslateAssignment(size_t start, size_t end, bool propertyForm)
{
    CContentSource* s = Source();
    const size_t equals = s->text.find(u'=', start);
    // Without an equals sign nothing is written and the read position stays where it was.
    if (equals == std::u16string::npos) return;
    std::u16string name = Trimmed(std::u16string_view(s->text).substr(start, equals - start));
    if (propertyForm && (name.empty() || name[0] != u'$')) name = u"$" + name;
    // This is decided before translation, which removes the `$.` it looks for. A dotted target is
    // stored through setValueEx with a path, any other becomes a plain script assignment. So
    // `$.title = "A"` yields `gContext.setValueEx(".title", "A");`.
    const bool valueForm = name.rfind(u"$.", 0) == 0;
    name = TranslateExpression(name);
    std::u16string value;
    if (equals + 1 < end) value = Trimmed(TranslateExpression(Trimmed(std::u16string_view(s->text).substr(equals + 1, end - equals - 1))));
    // Trailing semicolons are taken off because the generated statement adds its own, and inside
    // the setValueEx call one would break the argument list. A value left empty becomes an empty
    // string literal, so the statement still has a right-hand side.
    if (!value.empty()) {
        value = Trimmed(value);
        while (!value.empty() && value.back() == u';') value.pop_back();
    }
    if (value.empty()) value = u"\"\"";
    s->pos = std::min(end + 1, s->text.size());
    if (valueForm) AppendLongCode(u"\tgContext.setValueEx(" + MakeValuePath(name) + u", " + value + u");\r\n", TemplateKind::Set);
    else AppendLongCode(u"\t" + name + u" = " + value + u";\r\n", TemplateKind::Set);
}

// ---- Definitions -----------------------------------------------------------------------

bool CContentTemplate::MatchLinePattern(CContentDefinition& definition, std::u16string_view text) const
{
    // Matches the pattern against the start of the first line, ignoring case, with `*` for a run
    // of characters and `?` for a single one. The line may go on after the pattern ends; the part
    // that matched is left in `matchResult`. Pattern `a*c` on `abbcd` matches `abbc`.
    const std::u16string& pattern = definition.pattern;
    size_t lineEnd = text.find_first_of(u"\r\n");
    if (lineEnd == std::u16string_view::npos) lineEnd = text.size();
    auto lower = [](char16_t c) { return static_cast<char16_t>(std::towlower(c)); };
    size_t t = 0, c = 0;
    bool star = false;
    std::u16string literal;
    auto startsWith = [&](size_t at) {
        if (at + literal.size() > lineEnd) return false;
        for (size_t k = 0; k < literal.size(); ++k)
            if (lower(text[at + k]) != lower(literal[k])) return false;
        return true;
    };
    while (t < lineEnd && text[t] != 0) {
        if (c >= pattern.size() && !star) break;
        if (!star && pattern[c] == u'*') {
            ++c;
            star = true;
            // The literal is the pattern text between this star and the next wildcard. The star
            // then swallows characters until that literal first appears, so it takes as few as it
            // can.
            const size_t next = pattern.find_first_of(u"*?", c);
            literal = pattern.substr(c, next == std::u16string::npos ? std::u16string::npos : next - c);
        }
        if (star) {
            if (!literal.empty() && startsWith(t)) {
                t += literal.size();
                c += literal.size();
                star = false;
            } else {
                // With an empty literal, as for a star at the end of the pattern, this step
                // repeats until the line is used up.
                ++t;
            }
            continue;
        }
        if (pattern[c] == u'?') {
            ++c;
            ++t;
            continue;
        }
        if (lower(pattern[c]) != lower(text[t])) return false;
        ++c;
        ++t;
    }
    // The text ran out before the pattern did. That is still a match if what remains is a single
    // star, or if a star with no literal behind it was already running.
    if (c < pattern.size() && !(pattern.size() - c == 1 && pattern[c] == u'*') && !(star && literal.empty()))
        return false;
    definition.matchResult = std::u16string(text.substr(0, t));
    return true;
}

CContentDefinition* CContentTemplate::FindDefinition(std::u16string_view text)
{
    // Looks for a function or parser whose pattern fits the start of the line. The newest
    // definition is tried first and the enclosing templates follow, so a later or inner definition
    // hides an earlier or outer one. The match is stored in the definition itself and is cleared
    // by the next search, so it must be used before then.
    const std::u16string_view line = text.substr(0, std::min(text.find_first_of(u"\r\n"), text.size()));
    // An empty line gives 0 here, which turns the first-character shortcut off and leaves the
    // decision to the full match.
    const char16_t first = line.empty() ? u'\0' : static_cast<char16_t>(std::towlower(line[0]));
    for (CContentTemplate* owner = this; owner; owner = owner->Parent()) {
        for (auto it = owner->definitions_.rbegin(); it != owner->definitions_.rend(); ++it) {
            CContentDefinition& d = **it;
            d.matchResult.clear();
            if (d.expression) {
                // The expression did not compile when the parser was declared; such a definition
                // stays in the list but matches nothing.
                if (!d.patternExpression) continue;
                std::wstring wide(line.begin(), line.end());
                std::wsmatch match;
                // The match has to begin at the first character of the line and may not be empty.
                // An empty match would let an expression such as `x*` claim every line.
                if (std::regex_search(wide, match, *d.patternExpression, std::regex_constants::match_continuous) &&
                    match.length(0) > 0) {
                    const std::wstring found = match.str(0);
                    d.matchResult.assign(found.begin(), found.end());
                    return &d;
                }
            } else if (first && !d.pattern.empty() && d.pattern[0] != u'*' && d.pattern[0] != u'?' &&
                       static_cast<char16_t>(std::towlower(d.pattern[0])) != first) {
                // A line that cannot start as the pattern does (the common case
                // among thousands of functions) costs one comparison.
                continue;
            } else if (MatchLinePattern(d, line)) {
                return &d;
            }
        }
    }
    return nullptr;
}

std::u16string CContentTemplate::CallPrefix(bool atCallTag) const
{
    // Gives the text that stands before the tag on its line, or nothing if the tag opens the line
    // or the definition was found by a line-start match. It depends on `lineStart`, so whoever
    // moves past a line break must keep that up to date.
    const CContentSource* s = Source();
    if (!atCallTag || !s) return {};
    const size_t tag = s->text.find(kTagStart, s->lineStart);
    if (tag == std::u16string::npos || tag <= s->lineStart) return {};
    return s->text.substr(s->lineStart, tag - s->lineStart);
}

void CContentTemplate::ApplyDefinition(CContentDefinition& definition, bool atCallTag)
{
    // A function call is read from the source again by name and argument list, so `matchResult`
    // plays no part in it. For a parser the matched text is taken out of the source here, before
    // ApplyParser reads what follows it.
    if (definition.kind == CContentDefinition::Function) {
        EmitFunctionCall(atCallTag);
        return;
    }
    CContentSource* s = Source();
    std::u16string matched;
    if (atCallTag) {
        matched = definition.pattern;
        size_t q = s->pos;
        // In a call tag the name is read from the source and may hold letters, digits, colons,
        // hyphens and underscores. A hyphen or colon is later made fit for a script name by
        // SanitizeVariableName.
        while (q < s->text.size() && (std::iswalnum(s->text[q]) || s->text[q] == u':' || s->text[q] == u'-' ||
                                      s->text[q] == u'_'))
            ++q;
        matched = s->text.substr(s->pos, q - s->pos);
        s->pos = q;
    } else {
        matched = definition.matchResult;
        s->pos += matched.size();
    }
    if (s->At(s->pos) == u']') ++s->pos;
    ApplyParser(atCallTag, matched, definition);
}

void CContentTemplate::EmitFunctionCall(bool atCallTag)
{
    CContentSource* s = Source();
    std::vector<std::u16string> list;
    // The list holds at most one entry, the whole argument text with its commas, so translating
    // `list[0]` covers all the arguments. If the parentheses are missing or unbalanced, no code is
    // written and the position does not move.
    const size_t close = ParseParenthesisedList(list);
    if (close == std::u16string::npos) return;
    const size_t open = s->text.find(u'(', s->pos);
    const std::u16string name = Trimmed(std::u16string_view(s->text).substr(s->pos, open - s->pos));
    // A line-start call may only stand on its own line.
    const std::u16string indent = Indentation();
    const std::u16string prefix = CallPrefix(atCallTag);
    // Text before the tag is written by an appendOutput call ahead of the function call, and a
    // second one with an empty text follows it. Both hang on the same test, so they come in pairs.
    if (!prefix.empty())
        AppendCode(indent + u"gContext.appendOutput(\"" + EscapedTemplateText(prefix) + u"\", -6);\r\n", TemplateKind::CallPrefix);
    AppendLongCode(indent + name + u"(" + (list.empty() ? u"" : TranslateExpression(list[0])) + u");\r\n", TemplateKind::CallTag);
    if (!prefix.empty()) AppendCode(indent + u"gContext.appendOutput(\"\", -7);\r\n", TemplateKind::CallPrefixEnd);
    // An argument list may span lines. Its breaks are counted here because the jump to the closing
    // parenthesis bypasses NextToken, which counts them otherwise. A CR LF pair counts once, at
    // its LF.
    for (size_t i = s->pos; i < close; ++i)
        if (s->text[i] == u'\n' || (s->text[i] == u'\r' && s->At(i + 1) != u'\n')) ++s->line;
    s->pos = close + 1;
}

// Every character that cannot stand in a script name becomes its code in
// hexadecimal, so the generated variable always parses.
std::u16string CContentTemplate::SanitizeVariableName(std::u16string_view text)
{
    // The leading `$` also lets the rest begin with a digit. `a-b` becomes `$a2db`, since the
    // hyphen has the code 2d.
    std::u16string out = u"$";
    for (const char16_t c : text) {
        const bool keep = c < 128 ? (std::iswalnum(c) || c == u'_' || c == u'$') : LetterAbove127(c);
        if (keep) {
            out += c;
        } else {
            // A 16-bit character needs at most four hexadecimal digits and the terminating zero,
            // so eight bytes are enough.
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "%x", static_cast<unsigned>(c));
            for (const char* b = buffer; *b; ++b) out += static_cast<char16_t>(*b);
        }
    }
    return out;
}

void CContentTemplate::ApplyParser(bool atCallTag, const std::u16string& matched, CContentDefinition& definition)
{
    // Takes the rest of the line as raw text and generates a variable holding it, then a call of
    // the parser function with the matched text, its variable name and that variable. For `note`
    // followed by `hello`, with the counter at 0 and a parser named `x`, this gives `var $note_0 =
    // "hello";` and `parser_x("note","$note",$note_0);`.
    CContentSource* s = Source();
    const std::u16string indent = Indentation();
    const std::u16string inner = indent.empty() && Current() && Current()->blocks.size() >= 50 ? u"" : indent + u"\t";
    const std::u16string prefix = CallPrefix(atCallTag);
    if (!prefix.empty())
        AppendCode(indent + u"gContext.appendOutput(\"" + EscapedTemplateText(prefix) + u"\", -6);\r\n", TemplateKind::CallPrefix);
    while (s->At(s->pos) == u' ' || s->At(s->pos) == u'\t') ++s->pos;
    std::u16string result;
    if (s->At(s->pos) == u'(') {
        std::vector<std::u16string> list;
        const size_t close = ParseParenthesisedList(list);
        if (close != std::u16string::npos) {
            // An optional parenthesised part right after the matched text names the target that
            // receives the parser function's result.
            if (!list.empty()) result = list[0];
            s->pos = close + 1;
            while (s->At(s->pos) == u' ' || s->At(s->pos) == u'\t') ++s->pos;
        }
    }
    // The parsed text ends at the end of its line (CR LF, LF or CR).
    size_t end = s->text.find_first_of(u"\r\n", s->pos);
    // `resume` is greater than `end` exactly when a line break was found. The tests further down
    // rely on this to tell a finished line from the end of the text.
    size_t resume = s->text.size();
    if (end == std::u16string::npos) end = s->text.size();
    else resume = end + (s->At(end) == u'\r' && s->At(end + 1) == u'\n' ? 2 : 1);
    std::u16string parsed = s->text.substr(s->pos, end - s->pos);
    // The counter belongs to the definition and rises with each use, so repeated uses of one
    // parser with the same matched text get different variables.
    const std::u16string variable =
        SanitizeVariableName(matched) + u"_" + vesk::Utf8ToUtf16(std::to_string(definition.counter++));
    std::u16string line = SanitizeVariableName(matched);
    // The parsed text is one line: split so no generated line is too long.
    std::u16string literal = ScriptStringText(parsed);
    std::u16string code = indent + u"var " + variable + u" = \"";
    for (size_t at = 0; at < literal.size(); at += kMaxLiteralPiece) {
        // A piece may not end in a backslash, or an escape sequence would be torn between two
        // literals. The cut moves back until it no longer follows one, but at least one character
        // is taken so that the loop goes forward.
        size_t take = std::min(kMaxLiteralPiece, literal.size() - at);
        while (take > 1 && at + take < literal.size() && literal[at + take - 1] == u'\\') --take;
        if (at > 0) code += u"\" +\r\n" + inner + u"\"";
        code += literal.substr(at, take);
        // The loop adds the full piece size each round, so a shortened piece is made up for here.
        // With a limit of 10 and 9 characters taken from position 0, `at` wraps below zero and the
        // loop's addition brings it to 9; unsigned arithmetic makes this well defined.
        if (take < kMaxLiteralPiece) at -= kMaxLiteralPiece - take;
    }
    code += u"\";\r\n";
    AppendCode(code, TemplateKind::Parser);
    const std::u16string call = definition.generatedName + u"(\"" + ScriptStringText(matched) + u"\",\"" +
                                ScriptStringText(line) + u"\"," + variable + u");\r\n";
    AppendLongCode(indent + (result.empty() ? u"" : result + u" = ") + call, TemplateKind::Parser);
    if (!prefix.empty()) AppendCode(indent + u"gContext.appendOutput(\"\", -7);\r\n", TemplateKind::CallPrefixEnd);
    if (resume > end) {
        ++s->line;
        s->lineStart = resume;
    }
    s->pos = resume;
    // The next line is tested as a line start.
    if (resume > end && resume < s->text.size())
        if (CContentDefinition* next = FindDefinition(std::u16string_view(s->text).substr(resume))) {
            FlushPendingText(TemplateKind::NewLine);
            ApplyDefinition(*next, false);
        }
}

void CContentTemplate::TranslateFunction()
{
    CContentSource* s = Source();
    // The block is opened before the header is read, so the path that finds no argument list has
    // to close it again. On success it stays open, as the generated function body still needs its
    // end.
    PushBlock(TemplateKind::Function);
    const size_t open = s->text.find(u'(', s->pos);
    const std::u16string name =
        Trimmed(std::u16string_view(s->text).substr(s->pos, open == std::u16string::npos ? std::u16string::npos : open - s->pos));
    if (name.empty()) Raise(u"Expected " + std::u16string(kTagStart) + u"function functionname ( [arg1, arg2, ... argN ] ");
    if (Reserved(name))
        Raise(name + u" is an illegal name. A function statement cannot have name that is the same a keyword");
    auto definition = std::make_unique<CContentDefinition>();
    definition->kind = CContentDefinition::Function;
    definition->pattern = name;
    // The definition is registered before the body is read, so calls inside the function's own
    // body can already find it. The name serves as the pattern, which means a line starting with
    // it is taken as a call.
    definitions_.push_back(std::move(definition));
    std::vector<std::u16string> list;
    const size_t close = ParseParenthesisedList(list);
    if (close == std::u16string::npos) {
        PopBlock();
        return;
    }
    std::u16string code = u"function " + name + u"(";
    if (!list.empty()) {
        // ParseParenthesisedList adds no empty entries, so the first character can be read without
        // a check.
        if (list[0][0] == u'"')
            Raise(u"Parameter: " + list[0] + u" - Formal paramters used to define a function must be a simple variable name");
        // Translation drops the `$` signs: `$a, $b` is written as `a, b`. The block keeps the
        // untranslated text as a single entry.
        code += TranslateExpression(list[0]);
        TopBlock()->parameters.push_back(list[0]);
    }
    AppendLongCode(code + u")\r\n{\r\n", TemplateKind::Function);
    s->pos = close + 1;
}

void CContentTemplate::TranslateParser()
{
    CContentSource* s = Source();
    // A parser is opened as a function block, because it too becomes a script function.
    PushBlock(TemplateKind::Function);
    const size_t open = s->text.find(u'(', s->pos);
    const std::u16string name =
        Trimmed(std::u16string_view(s->text).substr(s->pos, open == std::u16string::npos ? std::u16string::npos : open - s->pos));
    if (name.empty())
        Raise(u"Missing name. Expected " + std::u16string(kTagStart) +
              u"parser name (<matchRegularExpression>, <endOfTextRegularExpression>)");
    if (Reserved(name)) Raise(name + u" is an illegal name. A parser statement cannot use a keyword as a name");
    std::vector<std::u16string> list;
    const size_t close = ParseParenthesisedList(list);
    if (close == std::u16string::npos) {
        PopBlock();
        return;
    }
    if (!list.empty()) {
        // The outer quotes come off first, then a leading slash decides the kind of pattern: with
        // it the text is a regular expression, without it a wildcard pattern for MatchLinePattern.
        // `"/\d+/"` becomes the expression `\d+`, which matches `42` at the start of `42 apples`.
        std::u16string match = list[0];
        for (const char16_t quote : {u'"', u'\''}) {
            if (match.empty() || match[0] != quote) continue;
            size_t a = 0, b = match.size();
            while (a < b && match[a] == quote) ++a;
            while (b > a && match[b - 1] == quote) --b;
            match = match.substr(a, b - a);
            break;
        }
        auto definition = std::make_unique<CContentDefinition>();
        definition->kind = CContentDefinition::Parser;
        definition->generatedName = u"parser_" + name;
        definition->pattern = match;
        if (!match.empty() && match[0] == u'/') {
            definition->expression = true;
            size_t a = 0, b = match.size();
            while (a < b && match[a] == u'/') ++a;
            while (b > a && match[b - 1] == u'/') --b;
            std::wstring expression;
            for (size_t i = a; i < b; ++i) {
                // These three escapes are replaced by the characters they stand for; every other
                // sequence, such as `\d`, goes to the expression library unchanged.
                if (match[i] == u'\\' && i + 1 < b && (match[i + 1] == u'n' || match[i + 1] == u'r' || match[i + 1] == u't')) {
                    expression += match[i + 1] == u'n' ? L'\n' : match[i + 1] == u'r' ? L'\r' : L'\t';
                    ++i;
                } else {
                    expression += static_cast<wchar_t>(match[i]);
                }
            }
            try {
                definition->patternExpression = std::make_shared<std::wregex>(expression);
            } catch (const std::regex_error&) {
                // A bad expression is reported but does not stop the compile. The parser function
                // is still generated, and FindDefinition passes over the definition.
                ReportAtSource(u"Warning: the pattern " + match + u" of parser " + name + u" is not a valid expression");
            }
        }
        definitions_.push_back(std::move(definition));
        // The three parameters must agree in number and order with the call that ApplyParser
        // writes.
        AppendCode(u"function parser_" + name + u"(name, line, text)\r\n{\r\n", TemplateKind::Parser);
    }
    s->pos = close + 1;
}

// ---- Named content ------------------------------------------------------------------------

// A call or param block: its name (the called path, the content's name)
// and where its body starts.
CContentBlock* CContentTemplate::OpenNamedBlock(int kind)
{
    CContentBlock* block = PushBlock(kind);
    std::vector<std::u16string> args;
    size_t end;
    CContentSource* s = Source();
    SplitArguments(args, s->pos, end, u" \t");
    // With no argument or several the name is not set here; EndCall treats an empty name as
    // nothing to call.
    if (args.size() == 1) block->name = ResolveArgumentPath(args[0], true);
    MovePastTagLine(end);
    // The body starts after the tag's line, so this is read after the move. It is an index into
    // the current source's text, and CaptureContent can use it only while that same source is
    // being read.
    block->bodyStart = s->pos;
    block->bodyLine = s->line;
    return block;
}

void CContentTemplate::TranslateCall()
{
    OpenNamedBlock(TemplateKind::Call)->file = Source()->path;
    insideCallBody_ = true;
}

void CContentTemplate::TranslateParam() { OpenNamedBlock(TemplateKind::Param); }

void CContentTemplate::CaptureContent(size_t e, CContentBlock& block, CContentBlock& callBlock)
{
    // Cuts the body of a param or call block out of the source and stores it in the call under its
    // name, or under `content` for the call's own body. A param whose enclosing block is not a
    // call is dropped, and a second one with the same name replaces the first.
    if (callBlock.kind != TemplateKind::Call) return;
    const std::u16string name = &block == &callBlock ? u"content" : block.name;
    CContentSource* s = Source();
    size_t end = std::min(e, s->text.size());
    if (s->StartsAt(end, kTagEnd) && end > 0) --end;
    while (end > 0 && IsSpace(s->text[end])) --end;
    auto endsWith = [&](std::u16string_view what) {
        return end + 1 >= what.size() && s->text.compare(end + 1 - what.size(), what.size(), what) == 0;
    };
    // `end` is on the last character of the end tag's word here. In `Hi`, a line feed, two spaces
    // and `<#@end`, it is 10, so the tag starts at 10 + 1 - 6 = 5. The blanks before the tag go
    // next, back to 3, and the line feed stays in the content.
    if (endsWith(u"<#@end")) end = end + 1 - 6;
    else if (endsWith(u"<#end")) end = end + 1 - 5;
    else ++end;
    while (end > block.bodyStart && end > 0 && s->text[end - 1] != u'\r' && s->text[end - 1] != u'\n' &&
           IsSpace(s->text[end - 1]))
        --end;
    auto content = std::make_shared<CContentSource>();
    // An empty body still gets a source of its own, so a param can deliberately supply nothing and
    // `use` will find it.
    if (end > block.bodyStart) content->text = s->text.substr(block.bodyStart, end - block.bodyStart);
    content->line = block.bodyLine;
    callBlock.named[name] = content;
}

void CContentTemplate::EndParam(std::unique_ptr<CContentBlock> block)
{
    // The block has already left the stack, so one found here is an outer param. The inner one is
    // then just part of the outer one's text and is not captured separately.
    if (FindOpenBlock(TemplateKind::Param)) return;
    CContentSource* s = Source();
    // Closed at the end of the compile: the text it held is gone with its source.
    if (!s) return;
    const size_t tagEnd = s->pos >= kTagEnd.size() ? s->pos - kTagEnd.size() : s->pos;
    if (CContentBlock* call = TopBlock()) CaptureContent(tagEnd, *block, *call);
}

void CContentTemplate::EndCall(std::unique_ptr<CContentBlock> block)
{
    // A call inside another call's body is left alone; it belongs to the text being captured.
    if (FindOpenBlock(TemplateKind::Call)) return;
    CContentSource* s = Source();
    if (!s) {
        // Left open at the end of the compile: nothing is read after it.
        insideCallBody_ = false;
        return;
    }
    const size_t tagEnd = s->pos >= kTagEnd.size() ? s->pos - kTagEnd.size() : s->pos;
    // The whole body becomes `content` only if no param was captured. Once there is one, text
    // between the params is not kept.
    if (block->named.empty()) CaptureContent(tagEnd, *block, *block);
    insideCallBody_ = false;
    if (block->name.empty()) return;
    // The called template stands in place of the call: the end's line
    // break is passed over as an include's is.
    while (s->At(s->pos) == u' ' || s->At(s->pos) == u'\t') ++s->pos;
    if (s->At(s->pos) == u'\r' || s->At(s->pos) == u'\n') {
        s->pos += s->At(s->pos) == u'\r' && s->At(s->pos + 1) == u'\n' ? 2 : 1;
        ++s->line;
        s->lineStart = s->pos;
    }
    const std::u16string resolved = PushIncludeSource(block->name);
    if (!resolved.empty()) {
        // PushIncludeSource has made the called template the current source, so the captured
        // contents are attached to it and TranslateUse can find them there.
        Source()->named = std::move(block->named);
        AddFileDependency(resolved);
    }
}

void CContentTemplate::TranslateUse()
{
    CContentSource* s = Source();
    std::u16string indent;
    if (!pending_.empty()) {
        // The blanks between the last line break and the tag are taken off the pending text and
        // kept as the indent for the inserted content, instead of being written out once as plain
        // text.
        size_t b = pending_.size();
        while (b > 0 && pending_[b - 1] != u'\r' && pending_[b - 1] != u'\n' && IsSpace(pending_[b - 1])) --b;
        indent = pending_.substr(b);
        pending_.resize(b);
        FlushPendingText(TemplateKind::Use);
    }
    std::vector<std::u16string> args;
    size_t end;
    SplitArguments(args, s->pos, end, u" \t");
    std::u16string name, variable;
    // One argument inserts the content in place. Three arguments assign it to a variable, the
    // third one; the word in the middle is not examined.
    if (args.size() == 1) name = args[0];
    else if (args.size() == 3) {
        name = args[0];
        variable = args[2];
    }
    MovePastTagLine(end);
    std::shared_ptr<CContentSource> content;
    // The search climbs from the current source to the nearest one with a path and stops there.
    // Content that is itself being used has no path, so a `use` inside it still reaches the
    // contents of the template around it, but not those of templates further out.
    for (CContentSource* owner = s; owner && !content; owner = owner->parent.get()) {
        const auto found = owner->named.find(name);
        if (found != owner->named.end()) content = found->second;
        if (!owner->path.empty()) break;
    }
    if (!content) return;
    if (variable.empty()) {
        // A source in use is linked into the chain and holds its own read position. Opening it
        // again would reset that position and close the chain of parents into a ring.
        for (const CContentSource* open = s; open; open = open->parent.get())
            if (open == content.get()) Raise(u"The content \"" + name + u"\" is already being used");
        // The same source object serves each use of the content, so its reading state has to be
        // put back to the beginning.
        content->pos = content->lineStart = 0;
        content->line = 1;
        content->atStart = true;
        content->indentPrefix = indent;
        OpenSource(content);
        return;
    }
    // For a variable the content is written as a string literal and its tags are not translated.
    // The text `a"b`, a line break and `c` becomes `"a\"b\n" +` on one script line and `"c"` on
    // the next.
    std::u16string literal = u"\"";
    const std::u16string& t = content->text;
    const std::u16string lineIndent = Indentation();
    for (size_t i = 0; i < t.size(); ++i) {
        const char16_t c = t[i];
        const size_t br = c == u'\r' ? (i + 1 < t.size() && t[i + 1] == u'\n' ? 2 : 1) : c == u'\n' ? 1 : 0;
        // An escape character in front of a line break joins the two lines: both are skipped and
        // nothing is added to the literal.
        if (c == kEscape && i + 1 < t.size() && (t[i + 1] == u'\r' || t[i + 1] == u'\n')) {
            i += (t[i + 1] == u'\r' && i + 2 < t.size() && t[i + 2] == u'\n') ? 2 : 1;
        } else if (br) {
            literal += u"\\n\" +\r\n" + lineIndent + u"\"";
            i += br - 1;
        } else if (c == u'"' || c == u'\\') {
            literal += u'\\';
            literal += c;
        } else {
            literal += c;
        }
    }
    literal += u"\"";
    AppendLongCode(lineIndent + variable + u" = " + literal + u";\r\n", TemplateKind::Use);
}
