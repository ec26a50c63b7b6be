// The statement loops of the template compiler and what each tag and
// directive becomes in the generated script.
#include "templates/compiler/CContentTemplate.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/utf.h"
#include "templates/compiler/ScriptStrings.h"
#include "templates/runtime/CXCALContext.h"

#include <cwctype>

namespace {

using namespace TemplateKind;


// Double quotes go first, then single ones, and a whole run is cut at both ends: "'a'" gives a,
// while '"a"' keeps its inner double quotes. A pass starts only if the text begins with that
// quote, so a lone closing quote stays and a lone opening one is removed. Text made of one kind of
// quote becomes empty.
std::u16string StripQuotes(std::u16string text)
{
    for (const char16_t quote : {u'"', u'\''}) {
        if (text.empty() || text[0] != quote) continue;
        size_t a = 0, b = text.size();
        while (a < b && text[a] == quote) ++a;
        while (b > a && text[b - 1] == quote) --b;
        text = text.substr(a, b - a);
    }
    return text;
}

bool Contains(std::u16string_view text, std::u16string_view what) { return text.find(what) != std::u16string_view::npos; }

// Whether the text has a run of non-blank characters, optional blanks and an
// equals sign: a property line.
bool IsPropertyLine(std::u16string_view line)
{
    // An equals sign with nothing but blanks before it does not count, but the search goes on: " =
    // x = 1" passes on its second sign, where x stands before the blanks.
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != u'=') continue;
        size_t j = i;
        while (j > 0 && (line[j - 1] == u' ' || line[j - 1] == u'\t')) --j;
        if (j > 0) return true;
    }
    return false;
}

} // namespace

// Expects the position where an argument list ended. If the tag end stands there it is passed;
// otherwise reading resumes at that position, cut to the text size so that npos means the end of
// the text.
void CContentTemplate::MovePastTagEnd(size_t end)
{
    CContentSource* s = Source();
    if (!s) return;
    s->pos = s->StartsAt(end, kTagEnd) ? end + kTagEnd.size() : std::min(end, s->text.size());
}

// Searches from the reading position without regard to quotes or nesting, so it suits statements
// whose arguments are ignored or already read. With no tag end left, the rest of the text is given
// up, which ends this source.
void CContentTemplate::MovePastFirstTagEnd()
{
    CContentSource* s = Source();
    if (!s) return;
    const size_t end = s->text.find(kTagEnd, s->pos);
    s->pos = end == std::u16string::npos ? s->text.size() : end + kTagEnd.size();
}

// Used for includes: blanks after the tag and one line break are passed as well, so the tag's own
// line adds no empty line after the included text. A second line break stays in the text.
void CContentTemplate::MovePastTagLine(size_t from)
{
    CContentSource* s = Source();
    if (!s) return;
    size_t q = s->text.find(kTagEnd, from);
    if (q == std::u16string::npos) {
        s->pos = s->text.size();
        return;
    }
    q += kTagEnd.size();
    while (q < s->text.size() && s->text[q] != u'\r' && s->text[q] != u'\n' && IsSpace(s->text[q])) ++q;
    // "\r\n" is one break of two characters; a lone "\r" or "\n" is a break of one.
    if (s->At(q) == u'\r') q += s->At(q + 1) == u'\n' ? 2 : 1;
    else if (s->At(q) == u'\n') ++q;
    if (q > s->pos && q > from) {
        // The line break passed belongs to the line count.
        for (size_t i = from; i < q; ++i)
            if (s->text[i] == u'\n' || (s->text[i] == u'\r' && s->At(i + 1) != u'\n')) ++s->line;
        s->lineStart = q;
    }
    s->pos = q;
}

// With lookup, a text starting with $ is taken as a name in the context. Both characters of "$."
// are dropped wherever they occur, so "$.site" is looked up as "site", while a plain "$name" keeps
// its sign. A name without a value leaves the text as written, less its quotes.
std::u16string CContentTemplate::ResolveArgumentPath(std::u16string text, bool lookup)
{
    text = StripQuotes(std::move(text));
    if (lookup && !text.empty() && text[0] == u'$' && Context()) {
        std::u16string name;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'$' && i + 1 < text.size() && text[i + 1] == u'.') {
                ++i;
                continue;
            }
            name += text[i];
        }
        std::u16string value;
        if (Context()->GetValueText(name, value)) text = value;
    }
    return text;
}

// Main loop for templates: a token is read, Translate handles it, and an end token of 0 stops the
// loop. Compile errors are caught for one statement at a time, so one bad statement does not cost
// the rest of the template unless stopAtError_ is set, when the error goes on to the caller.
void CContentTemplate::TranslateStatements()
{
    EmitLineMark();
    for (;;) {
        // Position and source are noted before the token is read; both the progress check and the
        // recovery after an error compare against them.
        const size_t before = Source() ? Source()->pos : 0;
        const CContentSource* sourceBefore = Source();
        const int t = NextToken();
        if (t == 0) return;
        try {
            Translate(t);
            // A token that moved neither the position nor the source would be read again forever,
            // so it is turned into an error. NewLine is exempt because Translate leaves the
            // position alone when no definition matches there.
            if (t != TemplateKind::NewLine && Source() == sourceBefore && Source() && Source()->pos == before)
                Raise(u"Syntax error in " + std::u16string(TokenName(t)));
        } catch (const TemplateCompileError& error) {
            if (stopAtError_) throw;
            // The error is a located line; the rest of the template is still
            // translated, from the end of the statement.
            ReportAtSource(error.text);
            // Skips ahead only if the failed statement is still at its starting point. A statement
            // that moved on before raising, as TranslateForEach does, goes on from where it
            // stopped.
            if (CContentSource* s = Source(); s && s == sourceBefore && s->pos <= before) MovePastFirstTagEnd();
        }
    }
}

// Positive tokens are characters and gather in pending_; negative ones are kinds. The first switch
// holds the kinds that decide for themselves about pending text; the second runs after a flush, so
// text in front of a statement reaches the script before the statement's code.
void CContentTemplate::Translate(int t)
{
    CContentSource* s = Source();
    if (t > 0) {
        // Plain text between the tags of a call body is dropped, not output.
        if (!insideCallBody_) pending_ += static_cast<char16_t>(t);
        return;
    }
    switch (t) {
    case Escaped:
        // The character after the escape is taken literally. It is passed even inside a call body,
        // where it is not kept, so that it cannot be read again as the start of a tag.
        if (!insideCallBody_ && s) pending_ += s->Here();
        if (s) ++s->pos;
        return;
    case TemplateKind::NewLine: {
        if (!s) return;
        // A definition may match plain text at the start of a line, so the whole rest of the text
        // is offered for the lookup.
        if (CContentDefinition* definition = FindDefinition(std::u16string_view(s->text).substr(s->pos))) {
            FlushPendingText(TemplateKind::NewLine);
            ApplyDefinition(*definition, false);
        }
        return;
    }
    case CallTag: {
        if (!s) return;
        size_t q = s->pos;
        // Colon, hyphen and underscore belong to a name, so "ui:my-box_2" is read as one name.
        while (q < s->text.size() && (std::iswalnum(s->text[q]) || s->text[q] == u':' || s->text[q] == u'-' ||
                                      s->text[q] == u'_'))
            ++q;
        const std::u16string name = s->text.substr(s->pos, q - s->pos);
        if (name.empty()) return;
        if (CContentDefinition* definition = FindDefinition(name)) {
            FlushPendingText(CallTag);
            ApplyDefinition(*definition, true);
        } else {
            // Reported, not raised, so even with stopAtError_ set an undefined function does not
            // end the translation here.
            ReportAtSource(u"Error: function " + name + u" is not defined.");
            const size_t end = s->text.find(kTagEnd, q);
            if (end != std::u16string::npos) s->pos = end + kTagEnd.size();
        }
        return;
    }
    default:
        break;
    }
    // Use is left out of the flush, so the pending text is still there when TranslateUse runs.
    // Indent flushes under IndentText, the kind for text, not under its own statement kind.
    if (t != Use) FlushPendingText(t == Indent ? IndentText : t);
    switch (t) {
    case Use: TranslateUse(); break;
    case Param: TranslateParam(); break;
    case Call: TranslateCall(); break;
    case Attributes: TranslateAssignmentTag(); break;
    case Generate: TranslateGenerate(false); break;
    case Insert: TranslateGenerate(true); break;
    case Depends: TranslateDepends(); break;
    case Load: TranslateLoad(); break;
    case Code: TranslateCode(); break;
    case Close: TranslateClose(); break;
    case Open: TranslateOpen(); break;
    case Parse: TranslateParse(); break;
    case Script: TranslateScript(); break;
    case Include: TranslateInclude(); break;
    case If: TranslateIf(); break;
    case Function: TranslateFunction(); break;
    case ForEach: TranslateForEach(); break;
    case End: TranslateEnd(); break;
    case ElseIf: TranslateElseIf(); break;
    case Else: TranslateElse(); break;
    case For: TranslateFor(); break;
    case Comment: SkipComment(); break;
    case Unknown: SkipDirective(); break;
    case TemplateKind::Parser: TranslateParser(); break;
    case Indent: TranslateIndent(); break;
    case Value: TranslateValue(); break;
    default: break;
    }
}

// Loop for property and resource files: assignments are looked for at line starts, a small set of
// statements goes through Translate, and other characters are ignored. Errors are not caught here,
// so the first one ends the loop and reaches the caller.
void CContentTemplate::TranslatePropertyStatements()
{
    EmitLineMark();
    for (;;) {
        CContentSource* s = Source();
        const size_t before = s ? s->pos : 0;
        const int t = NextToken();
        if (t == 0) return;
        s = Source();
        if (t == TemplateKind::NewLine) {
            if (!s) continue;
            size_t start = s->pos;
            // Moves a local position only; if the line turns out to be no property, the reading
            // position is untouched and the tokens go on as usual.
            while (start < s->text.size() && (IsControlCharacter(s->text[start]) || IsSpace(s->text[start])))
                ++start;
            auto lineEnd = [&](size_t from) {
                const size_t e = s->text.find_first_of(u"\r\n", from);
                return e == std::u16string::npos ? s->text.size() : e;
            };
            const size_t firstEnd = lineEnd(start);
            if (!IsPropertyLine(std::u16string_view(s->text).substr(start, firstEnd - start))) continue;
            size_t end = firstEnd;
            // A value runs on over the following lines until one is itself a property line. In "a
            // = 1\r\n  2\r\nb = 3" the end moves from 5 to 10, after the 2, and stops there
            // because "b = 3" has its own equals sign. Empty lines in between join the value; a
            // final line break with nothing after it does not.
            for (;;) {
                size_t next = end;
                if (s->At(next) == u'\r') next += s->At(next + 1) == u'\n' ? 2 : 1;
                else if (s->At(next) == u'\n') ++next;
                if (next == end || next >= s->text.size()) break;
                const size_t nextEnd = lineEnd(next);
                if (IsPropertyLine(std::u16string_view(s->text).substr(next, nextEnd - next))) break;
                end = nextEnd;
            }
            // Lines taken into the value count as read.
            for (size_t i = s->pos; i < end; ++i)
                if (s->text[i] == u'\n' || (s->text[i] == u'\r' && s->At(i + 1) != u'\n')) ++s->line;
            TranslateAssignment(start, end, true);
            if (s->pos > end) s->pos = end; // the line break is the next token
            s->lineStart = s->pos;
            continue;
        }
        switch (t) {
        case Load: case Code: case Script: case Include: case If: case ForEach: case End: case ElseIf: case Else:
        case Comment:
            Translate(t);
            break;
        default:
            // Negative kinds outside the list above are refused by name; positive tokens are stray
            // characters and are passed over.
            if (t < 0)
                Raise(u"Command " + std::u16string(TokenName(t)) + u" is not supported in resource or property files");
            continue;
        }
        // The same guard against standing still as in TranslateStatements, but here the error
        // leaves the loop.
        if (Source() == s && s && s->pos == before) Raise(u"Syntax error in " + std::u16string(TokenName(t)));
    }
}

// ---- Control flow -----------------------------------------------------------------

void CContentTemplate::TranslateIf()
{
    // The indentation is taken before PushBlock, so the "if" and its brace line up with the code
    // around them and not with the block's contents.
    const std::u16string indent = Indentation();
    PushBlock(If);
    std::vector<std::u16string> args;
    size_t end;
    // No separators are given, so the whole condition is expected as a single argument, whatever
    // commas or semicolons it holds.
    SplitArguments(args, Source()->pos, end, u"");
    // With a wrong count the block's braces still balance (its end closes it).
    if (args.size() == 1)
        AppendCode(indent + u"if (" + TranslateExpression(args[0]) + u")\r\n" + indent + u"{\r\n", If);
    else
        AppendCode(indent + u"{\r\n", If);
    MovePastTagEnd(end);
}

void CContentTemplate::TranslateFor()
{
    const std::u16string indent = Indentation();
    PushBlock(For);
    std::vector<std::u16string> args;
    size_t end;
    // Split at semicolons into the three parts of the loop head: "i = 0; i < 3; i++" gives three
    // arguments. Any other count writes a bare brace, which the end tag closes.
    SplitArguments(args, Source()->pos, end, u";");
    if (args.size() == 3)
        AppendCode(indent + u"for (" + TranslateExpression(args[0]) + u";" + TranslateExpression(args[1]) + u";" +
                       TranslateExpression(args[2]) + u")\r\n" + indent + u"{\r\n",
                   If);
    else
        AppendCode(indent + u"{\r\n", If);
    MovePastTagEnd(end);
}

// Splits at blanks into variable, joining word and expression. The variable is copied as it
// stands, the joining word is not checked, and only the expression is translated.
void CContentTemplate::TranslateForEach()
{
    const std::u16string indent = Indentation();
    PushBlock(ForEach);
    std::vector<std::u16string> args;
    size_t end;
    SplitArguments(args, Source()->pos, end, u" \t");
    MovePastTagEnd(end);
    // By now the position is past the tag and the block is pushed; the brace is written before
    // raising, so the loop can carry on after the error and the later end tag still finds a brace
    // to close.
    if (args.size() != 3) {
        AppendCode(indent + u"{\r\n", ForEach);
        Raise(u"Wrong number of parameters in foreach statement.");
    }
    AppendCode(indent + u"for (" + args[0] + u" in " + TranslateExpression(args[2]) + u")\r\n" + indent + u"{\r\n",
               ForEach);
}

void CContentTemplate::TranslateElseIf()
{
    const std::u16string indent = Indentation();
    // The if block stays open across its branches, so the current indentation is that of its
    // contents. Taking off one character, one level, puts the braces back in line with the "if".
    const std::u16string outer = indent.empty() ? indent : indent.substr(1);
    std::vector<std::u16string> args;
    size_t end;
    SplitArguments(args, Source()->pos, end, u"");
    if (args.size() == 1)
        AppendCode(outer + u"}\r\n" + outer + u"else if (" + TranslateExpression(args[0]) + u")\r\n" + outer + u"{\r\n",
                   ElseIf);
    MovePastTagEnd(end);
}

void CContentTemplate::TranslateElse()
{
    // Neither pushes nor pops a block: one brace closes and another opens, leaving the single one
    // that the end tag closes. Anything written after the word in the tag is skipped.
    const std::u16string indent = Indentation();
    const std::u16string outer = indent.empty() ? indent : indent.substr(1);
    AppendCode(outer + u"}\r\n" + outer + u"else\r\n" + outer + u"{\r\n", Else);
    MovePastFirstTagEnd();
}

void CContentTemplate::TranslateEnd()
{
    // The block's kind decides what the end tag writes, since all statements share the same end.
    // Popping first also matters for the indentation: the closing brace is then written at the
    // level of the opening line.
    std::unique_ptr<CContentBlock> block = PopBlock();
    CContentSource* s = Source();
    const size_t tagEnd = s ? s->text.find(kTagEnd, s->pos) : std::u16string::npos;
    // The tag is passed before anything is closed or raised, so the error below resumes after it.
    if (s && tagEnd != std::u16string::npos) s->pos = tagEnd + kTagEnd.size();
    if (!block) return;
    switch (block->kind) {
    // Ownership of the popped block passes to EndCall or EndParam; it must not be used here
    // afterwards.
    case Call:
        EndCall(std::move(block));
        return;
    case Param:
        EndParam(std::move(block));
        return;
    case Function:
        // A function's code sits in its own section, so its brace has no indentation and must be
        // written before that section is popped.
        AppendCode(u"}\r\n", End);
        PopSection(End);
        return;
    case Script:
        AppendCode(u"", End);
        PopSection(End);
        return;
    case Begin:
        // Put back: the script still needs its root block closed.
        Current()->blocks.push_back(std::move(block));
        Raise(u"Missing block statement.");
    default:
        AppendCode(Indentation() + u"}\r\n", End);
        return;
    }
}

// ---- Output redirection --------------------------------------------------------------

void CContentTemplate::TranslateOpen()
{
    // Works as a pair with TranslateClose. Besides writing openOutput it pushes an entry on
    // outputVariables_, the assignment text that the matching close puts before closeOutput. All
    // checks raise before the push, so a refused statement leaves no entry behind.
    const std::u16string indent = Indentation();
    std::vector<std::u16string> args;
    size_t end;
    SplitArguments(args, Source()->pos, end, u",");
    if (args.empty() || args.size() > 2) Raise(u"Invalid number of parameters in open statement.");
    const std::u16string first = TranslateExpression(StripQuotes(args[0]));
    std::u16string mode;
    if (args.size() == 1) {
        AppendCode(indent + u"gContext.openOutput(\"" + ScriptStringText(first) + u"\");\r\n", Open);
    } else {
        mode = args[1];
        // The matching close uses the name as the target of an assignment, so an index or a call
        // is refused.
        if (Contains(mode, u"variable") && (Contains(first, u"[") || Contains(first, u"(")))
            Raise(u"Variable must be a simple name.");
        AppendCode(indent + u"gContext.openOutput(\"" + ScriptStringText(first) + u"\", " + mode + u");\r\n", Open);
    }
    FlushPendingText(Open);
    std::u16string entry;
    // If the translated name is "$text", the entry becomes "text = ", or "text += " with
    // OUTPUT.append, and the close then writes "text = gContext.closeOutput();".
    if (Contains(mode, u"OUTPUT.variable")) {
        for (const char16_t c : Trimmed(first))
            if (c != u'$') entry += c;
        entry += Contains(mode, u"OUTPUT.append") ? u" += " : u" = ";
    }
    // Pushed even when empty, so that nested opens and closes stay paired.
    outputVariables_.push_back(entry);
    MovePastTagEnd(end);
}

void CContentTemplate::TranslateClose()
{
    const std::u16string indent = Indentation();
    std::vector<std::u16string> args;
    size_t end;
    SplitArguments(args, Source()->pos, end, u",");
    if (!args.empty()) Raise(u"Too many parameters in close statement.");
    // Text still pending belongs to the redirected output and has to be written before
    // closeOutput.
    FlushPendingText(TextEnd);
    std::u16string entry;
    // Without an open entry the close writes a plain closeOutput call with no assignment.
    if (!outputVariables_.empty()) {
        entry = outputVariables_.back();
        outputVariables_.pop_back();
    }
    AppendCode(indent + entry + u"gContext.closeOutput();\r\n", Close);
    MovePastTagEnd(end);
}

// ---- Includes and loads ---------------------------------------------------------------

void CContentTemplate::TranslateInclude()
{
    // The path decides the treatment: script libraries are copied into a section of their own,
    // ".script" files are passed over, property files are run through the context, and everything
    // else becomes a new source on the stack, read by the same loop.
    std::vector<std::u16string> args;
    size_t end;
    CContentSource* s = Source();
    const size_t from = s->pos;
    SplitArguments(args, s->pos, end, u",");
    // Done before any check, so that errors and early returns leave the reading position after the
    // tag. Template includes go back to the start below and take the whole tag line.
    MovePastFirstTagEnd();
    if (args.size() != 1) Raise(u"Invalid or missing path for include statement.");
    std::u16string path = ResolveArgumentPath(args[0], true);
    auto endsWith = [&](std::u16string_view tail) {
        return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (endsWith(u".cal.js") || endsWith(u".dash.js")) {
        ResolveTemplatePath(path, u"include", true);
        std::u16string text;
        // An unreadable file adds no section and no dependency.
        if (ReadTextFile(path, text)) {
            PushSection(Include);
            RegisterScriptFunctions(text);
            AppendLongCode(text, Include);
            PopSection(Include);
            AddFileDependency(path);
        }
        return;
    }
    if (Contains(path, u".script")) return;
    if (Contains(path, u".dash-properties")) {
        if (Context()) Context()->RunTemplateGenerate(path, true);
        return;
    }
    // A path found nowhere is an error of the include's own line.
    std::u16string found = path;
    // Resolved on a copy, just to raise early; PushIncludeSource is given the path as written and
    // returns the resolved one for the dependency.
    ResolveTemplatePath(found, u"", true);
    s->pos = from;
    // Must come before the push: afterwards Source() is the included text, and this one resumes
    // from the position set here.
    MovePastTagLine(end);
    const std::u16string resolved = PushIncludeSource(path);
    AddFileDependency(resolved);
}

void CContentTemplate::TranslateLoad()
{
    const std::u16string indent = Indentation();
    std::vector<std::u16string> args;
    size_t end;
    SplitArguments(args, Source()->pos, end, u",");
    if (args.size() == 1) {
        const std::u16string raw = StripQuotes(args[0]);
        std::u16string code;
        // A name starting with $ is written as an expression, so its value is found when the
        // script runs. Other names are resolved now and written as a quoted string.
        if (!raw.empty() && raw[0] == u'$') {
            code = TranslateExpression(raw);
        } else {
            std::u16string text = raw;
            // A folder of the same name (the site's own folder, often) is not
            // the properties file.
            const DWORD attributes = ::GetFileAttributes(text.c_str());
            // For "site", where there is no such file or just a folder, the name becomes
            // "site.dash-properties" and is then resolved. The last argument is false, so a path
            // found nowhere is not raised as an error while compiling.
            if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                if (!Contains(text, u".dash-properties")) text += u".dash-properties";
                ResolveTemplatePath(text, u"load", false);
            }
            code = u"\"" + ScriptStringText(text) + u"\"";
        }
        AppendCode(indent + u"gContext.loadProperties(" + code + u");\r\n", Load);
    }
    MovePastTagEnd(end);
}

void CContentTemplate::TranslateParse()
{
    const std::u16string indent = Indentation();
    std::vector<std::u16string> args;
    size_t end;
    SplitArguments(args, Source()->pos, end, u",");
    // The argument is copied without TranslateExpression, so it has to be valid script already.
    if (args.size() == 1) AppendCode(indent + u"gSystem.parse(" + Trimmed(args[0]) + u");\r\n", Parse);
    MovePastTagEnd(end);
}

bool CContentTemplate::ParenthesisedArgument(std::u16string& argument, size_t& close)
{
    CContentSource* s = Source();
    const size_t open = s->text.find(u'(', s->pos);
    if (open == std::u16string::npos) return false;
    // The search starts inside the first parenthesis, hence depth 1: for "(a(1), 2)" the argument
    // is "a(1), 2". On success close is the position of the last parenthesis and callers resume
    // one after it; on failure nothing is moved.
    close = FindClosingDelimiter(open + 1, u"(", u")", 1);
    if (close == std::u16string::npos) return false;
    argument = Trimmed(std::u16string_view(s->text).substr(open + 1, close - open - 1));
    return true;
}

void CContentTemplate::TranslateGenerate(bool insert)
{
    const std::u16string indent = Indentation();
    std::u16string argument;
    size_t close;
    if (!ParenthesisedArgument(argument, close)) return;
    AppendLongCode(indent + (insert ? u"gContext.insert(" : u"gContext.generate(") + argument + u");\r\n", Parse);
    Source()->pos = close + 1;
}

void CContentTemplate::TranslateDepends()
{
    std::u16string argument;
    size_t close;
    if (!ParenthesisedArgument(argument, close)) return;
    // The outer double quotes are removed because the line below writes its own pair.
    if (!argument.empty() && argument[0] == u'"') {
        size_t a = 0, b = argument.size();
        while (a < b && argument[a] == u'"') ++a;
        while (b > a && argument[b - 1] == u'"') --b;
        argument = argument.substr(a, b - a);
    }
    // Goes to the separate dependsOn_ part, not to the place of the statement, so surrounding
    // conditions and loops have no effect on it.
    if (dependsOn_) dependsOn_->Append(u"\tgContext.dependsOn(\"" + ScriptStringText(argument) + u"\");\r\n");
    Source()->pos = close + 1;
}

void CContentTemplate::TranslateAssignmentTag()
{
    CContentSource* s = Source();
    const size_t open = s->text.find(u'(', s->pos);
    if (open == std::u16string::npos) return;
    const size_t close = FindClosingDelimiter(open + 1, u"(", u")", 1);
    if (close == std::u16string::npos) return;
    // The range leaves out both parentheses. The position is set again afterwards, so it does not
    // matter how far TranslateAssignment read.
    TranslateAssignment(open + 1, close, false);
    s->pos = close + 1;
}

// ---- Code, values, comments ---------------------------------------------------------

void CContentTemplate::TranslateCode()
{
    CContentSource* s = Source();
    const size_t end = FindClosingDelimiter(s->pos, u"", kTagEnd, 1);
    if (end == std::u16string::npos) {
        // An open tag: the rest of the text is taken as its code would be
        // lost silently, so it says so.
        ReportAtSource(u"Missing '" + std::u16string(kTagEnd) + u"' in code");
        s->pos = s->text.size();
        return;
    }
    // Trimmed twice: once for the blanks inside the tag, once for any that the translation leaves
    // at the ends. The indentation is then added to a clean start of line.
    const std::u16string code = Trimmed(TranslateExpression(Trimmed(std::u16string_view(s->text).substr(s->pos, end - s->pos))));
    AppendLongCode(Indentation() + code + u"\r\n", Code);
    s->pos = end + kTagEnd.size();
}

void CContentTemplate::TranslateValue()
{
    CContentSource* s = Source();
    // Nested value tags are balanced: in "<#= a <#= b #> c #>" the second tag end closes the
    // value.
    const size_t end = FindClosingDelimiter(s->pos, kValueStart, kTagEnd, 1);
    if (end == std::u16string::npos) {
        // Moved to the end before raising, so the loop finds no more text and does not translate
        // the broken expression as text.
        s->pos = s->text.size();
        Raise(u"Missing '" + std::u16string(kTagEnd) + u"' in expression");
    }
    const std::u16string expression = TranslateExpression(Trimmed(std::u16string_view(s->text).substr(s->pos, end - s->pos)));
    // The -5 in the written call is TemplateKind::Value spelled out, so the two must stay equal.
    AppendLongCode(Indentation() + u"gContext.appendOutput(" + expression + u", -5);\r\n", Value);
    s->pos = end + kTagEnd.size();
}

// A comment ends at the first comment end that is not escaped; one that
// never ends makes the rest a comment, with a warning.
void CContentTemplate::SkipComment()
{
    CContentSource* s = Source();
    size_t from = s->pos;
    for (;;) {
        const size_t end = s->text.find(kCommentEnd, from);
        if (end == std::u16string::npos) {
            ReportAtSource(u"Warning: a comment is not closed with '" + std::u16string(kCommentEnd) +
                           u"'; the rest of the text is a comment");
            s->pos = s->text.size();
            return;
        }
        // A backslash keeps the comment open unless another backslash stands before it: "\##>" is
        // passed over, "\\##>" closes.
        const bool escaped = end > 0 && s->text[end - 1] == kEscape && (end < 2 || s->text[end - 2] != kEscape);
        if (!escaped) {
            // Counts from the start of the comment, not from the last search position, so lines
            // before an escaped end are included.
            for (size_t i = s->pos; i < end; ++i)
                if (s->text[i] == u'\n' || (s->text[i] == u'\r' && s->At(i + 1) != u'\n')) ++s->line;
            s->pos = end + kCommentEnd.size();
            return;
        }
        from = end + 1;
    }
}

// An unknown directive writes no code and raises no error; its contents are ignored up to the tag
// end.
void CContentTemplate::SkipDirective() { MovePastFirstTagEnd(); }

void CContentTemplate::TranslateIndent()
{
    std::vector<std::u16string> args;
    size_t end;
    SplitArguments(args, Source()->pos, end, u" \t");
    if (args.size() == 1) {
        std::u16string word = args[0];
        // Compared in lower case, so "Off" and "OFF" work too; other words leave the setting as it
        // was.
        for (char16_t& c : word) c = static_cast<char16_t>(std::towlower(c));
        if (word == u"off") indentPrefixes_ = false;
        else if (word == u"on") indentPrefixes_ = true;
    }
    MovePastTagEnd(end);
}

// A script statement is complete at its end marker: its body is a section
// of its own and nothing stays open after it.
void CContentTemplate::TranslateScript()
{
    // Reads the body and its end tag in one go, so no block is pushed and TranslateEnd does not
    // see this end. The limits are all found before PushSection, so an error cannot leave a
    // section open.
    CContentSource* s = Source();
    const size_t tagEnd = s->text.find(kTagEnd, s->pos);
    if (tagEnd == std::u16string::npos) Raise(u"Missing end tag in script statement.");
    const size_t bodyStart = tagEnd + kTagEnd.size();
    const std::u16string marker = std::u16string(kTagStart) + u"end";
    const size_t bodyEnd = FindClosingDelimiter(bodyStart, u"", marker, 1);
    if (bodyEnd == std::u16string::npos) return;
    const size_t close = s->text.find(kTagEnd, bodyEnd);
    if (close == std::u16string::npos) Raise(u"Missing end tag in script statement.");
    PushSection(Script);
    const std::u16string_view body = std::u16string_view(s->text).substr(bodyStart, bodyEnd - bodyStart);
    RegisterScriptFunctions(body);
    AppendLongCode(body, Begin);
    // The body may stop in the middle of a line; the break keeps later code off that line.
    AppendCode(u"\r\n", Begin);
    PopSection(Script);
    // The jump to the end tag bypasses the token reader, so the lines of the body are counted here
    // to keep later error lines right.
    for (size_t i = s->pos; i < close; ++i)
        if (s->text[i] == u'\n' || (s->text[i] == u'\r' && s->At(i + 1) != u'\n')) ++s->line;
    s->pos = close + kTagEnd.size();
}
