/*
 * Compiles one colouring expression and finds its matches in a text. The constructor passes the
 * pattern through Rewrite, which settles two escapes, then through Translator, where Reg, Branch,
 * Piece and Atom call one another to build Boost syntax. A refusal by Translator or Boost prints a
 * message to stderr and leaves m_program null, which MatchAt and Find answer with no match. Both
 * widen the text with Units first, so their offsets count UTF-16 units of the caller's text.
 */
#include "app/templates/CTemplatePattern.h"

#include <boost/regex.hpp>

#include <cstdio>
#include <string>
#include <utility>

struct CTemplatePattern::Program {
    boost::wregex re;
};

namespace {

// Reads the editor's expression syntax and writes the same expression in
// Boost's Perl syntax, refusing what the editor's compiler refuses. Every
// literal is written as \x{...} so that no character means more to Boost
// than it did in the source.
class Translator {
public:
    explicit Translator(std::u16string pattern) : m_p(std::move(pattern)) {}

    // Empty optional-like: false with m_error set.
    bool Run(std::wstring& out)
    {
        bool width = false;
        if (!Reg(false, out, width)) return false;
        return true;
    }
    const char* Error() const { return m_error; }

private:
    bool AtEnd() const { return m_pos >= m_p.size(); }
    char16_t Peek() const { return m_p[m_pos]; }
    bool Fail(const char* message)
    {
        m_error = message;
        return false;
    }
    static void Literal(std::wstring& out, char16_t c)
    {
        // Letters and digits are harmless to Boost without a backslash, and a source backslash is
        // never copied out, so \d arrives here as a plain d. Other characters go out as codes: '.'
        // becomes \x{2E}.
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
            out += static_cast<wchar_t>(c);
            return;
        }
        wchar_t buf[16];
        std::swprintf(buf, 16, L"\\x{%X}", static_cast<unsigned>(c));
        out += buf;
    }
    static bool IsRepeat(char16_t c) { return c == u'*' || c == u'+' || c == u'?'; }

    // Alternatives; a group's width holds only when every branch has one.
    bool Reg(bool paren, std::wstring& out, bool& width)
    {
        if (paren) {
            // Nested and side-by-side groups share this count: nine pass, the tenth fails.
            if (++m_groups > 9) return Fail("too many ()");
            out += L'(';
        }
        width = true;
        for (;;) {
            bool branchWidth = false;
            if (!Branch(out, branchWidth)) return false;
            // One branch that can be empty makes the whole group possibly empty: (a|b*) has no
            // width, so Piece refuses (a|b*)+.
            if (!branchWidth) width = false;
            if (AtEnd() || Peek() != u'|') break;
            ++m_pos;
            out += L'|';
        }
        if (paren) {
            if (AtEnd() || Peek() != u')') return Fail("unmatched ()");
            ++m_pos;
            out += L')';
        } else if (!AtEnd()) {
            return Fail(Peek() == u')' ? "unmatched ()" : "junk on end");
        }
        return true;
    }

    bool Branch(std::wstring& out, bool& width)
    {
        width = false;
        while (!AtEnd() && Peek() != u'|' && Peek() != u')') {
            bool pieceWidth = false;
            if (!Piece(out, pieceWidth)) return false;
            width = width || pieceWidth;
        }
        return true;
    }

    bool Piece(std::wstring& out, bool& width)
    {
        // Built apart because the repeat sign comes after the atom; the group added below makes
        // the sign cover all of it without a new capture. ab+ gives a(?:b)+.
        std::wstring atom;
        bool atomWidth = false;
        if (!Atom(atom, atomWidth)) return false;
        if (AtEnd() || !IsRepeat(Peek())) {
            out += atom;
            width = atomWidth;
            return true;
        }
        const char16_t op = Peek();
        ++m_pos;
        if (op != u'?' && !atomWidth) return Fail("*+ operand could be empty");
        out += L"(?:" + atom + L")" + static_cast<wchar_t>(op);
        width = op == u'+';
        // Boost would read a second sign as lazy or possessive matching (a+? or a*+), so it has to
        // be refused here.
        if (!AtEnd() && IsRepeat(Peek())) return Fail("nested *?+");
        return true;
    }

    bool Atom(std::wstring& out, bool& width)
    {
        const char16_t c = Peek();
        ++m_pos;
        width = true;
        switch (c) {
        case u'^':
            out += L'^';
            width = false;
            return true;
        case u'$':
            out += L"\\z"; // the text's end, never before a final line break
            width = false;
            return true;
        case u'.':
            out += L"[\\s\\S]";
            return true;
        case u'[':
            return Bracket(out);
        case u'(':
            return Reg(true, out, width);
        case u'?':
        case u'+':
        case u'*':
            return Fail("?+* follows nothing");
        case u'\\':
            if (AtEnd()) return Fail("trailing \\");
            Literal(out, Peek());
            ++m_pos;
            return true;
        default:
            Literal(out, c);
            return true;
        }
    }

    bool Bracket(std::wstring& out)
    {
        out += L'[';
        if (!AtEnd() && Peek() == u'^') {
            out += L'^';
            ++m_pos;
        }
        // Directly after [ or [^ these two stand for themselves: []a] holds ] and a, while []
        // alone ends as unmatched.
        if (!AtEnd() && (Peek() == u']' || Peek() == u'-')) {
            Literal(out, Peek());
            ++m_pos;
        }
        while (!AtEnd() && Peek() != u']') {
            const char16_t c = Peek();
            ++m_pos;
            if (c == u'-' && !AtEnd() && Peek() != u']' && m_pos >= 2) {
                // m_pos is already past the '-', so the range's start is two back; the previous
                // round wrote it as a literal. For [a-z] the output grows from [a to [a-z, and
                // [z-a] fails. A '-' just before ] is a literal instead.
                const char16_t from = m_p[m_pos - 2];
                const char16_t to = Peek();
                ++m_pos;
                if (to < from) return Fail("invalid [] range");
                out += L'-';
                Literal(out, to);
                continue;
            }
            Literal(out, c);
        }
        if (AtEnd()) return Fail("unmatched []");
        ++m_pos;
        out += L']';
        return true;
    }

    const std::u16string m_p;
    size_t m_pos = 0;
    int m_groups = 0;
    const char* m_error = nullptr;
};

// "\:x" is dropped (a trailing "\:" too) and "\t" becomes a tab; every
// other escape passes on to the compiler.
std::u16string Rewrite(LPCTSTR pattern)
{
    std::u16string out;
    for (LPCTSTR p = pattern; *p; ++p) {
        if (*p != u'\\') {
            out += *p;
            continue;
        }
        if (p[1] == u':') {
            if (!p[2]) break;
            // With the loop's own step this skips three characters: a\:bc becomes ac.
            p += 2;
            continue;
        }
        if (p[1] == u't') {
            out += u'\t';
            ++p;
            continue;
        }
        out += *p;
        // Both characters are consumed together, so in \\t the second backslash does not start a
        // tab escape. A lone backslash at the end passes through and is refused by Atom.
        if (p[1]) out += *++p;
    }
    return out;
}

// Copies one UTF-16 unit per wchar_t without joining surrogate pairs, which keeps offsets in the
// copy equal to offsets in the text. A '.' therefore takes one half of a pair.
std::wstring Units(LPCTSTR text, int from, int to)
{
    std::wstring w;
    w.reserve(static_cast<size_t>(to - from));
    for (int i = from; i < to; ++i) w += static_cast<wchar_t>(text[i]);
    return w;
}

} // namespace

CTemplatePattern::CTemplatePattern(LPCTSTR name, LPCTSTR pattern, int kind, LPCTSTR secondName)
    : m_strName(name ? name : u""), m_nKind(kind), m_strSecondName(secondName ? secondName : u"")
{
    if (!pattern) {
        std::fprintf(stderr, "regerror: %s\n", "NULL argument");
        return;
    }
    Translator translator(Rewrite(pattern));
    std::wstring perl;
    if (!translator.Run(perl)) {
        std::fprintf(stderr, "regerror: %s\n", translator.Error());
        return;
    }
    try {
        auto program = std::make_unique<Program>();
        program->re.assign(perl, boost::regex::perl | boost::regex::no_mod_m);
        m_program = std::move(program);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "regerror: %s\n", e.what());
    }
}

CTemplatePattern::~CTemplatePattern() = default;

int CTemplatePattern::MatchAt(LPCTSTR text, int length, int at) const
{
    // A position equal to length is allowed: $ matches there with length 0, which is a match,
    // unlike -1.
    if (!m_program || !text || at < 0 || at > length) return -1;
    const std::wstring w = Units(text, 0, length);
    const auto flags = boost::match_continuous;
    boost::wsmatch m;
    try {
        // match_continuous pins the match to the given position. The last argument names the
        // text's real start; without it '^' would match wherever the search begins. Alternatives
        // are tried in order, so a|ab on "ab" gives 1, not 2.
        if (!boost::regex_search(w.cbegin() + at, w.cend(), m, m_program->re, flags, w.cbegin())) return -1;
    } catch (const std::exception&) {
        return -1; // a match too complex for the engine counts as none
    }
    return static_cast<int>(m.length(0));
}

bool CTemplatePattern::Find(LPCTSTR text, int length, int from, int& matchStart, int& matchEnd) const
{
    if (!m_program || !text || from < 0 || from > length) return false;
    const std::wstring w = Units(text, 0, length);
    const auto flags = boost::match_default;
    boost::wsmatch m;
    try {
        if (!boost::regex_search(w.cbegin() + from, w.cend(), m, m_program->re, flags, w.cbegin())) return false;
    } catch (const std::exception&) {
        return false;
    }
    // Turned into numbers while w is alive, because m holds iterators into it. b+ on abbc from 0
    // gives 1 and 3. An empty match gives equal ends, so a caller that loops must step on by
    // itself.
    matchStart = from + static_cast<int>((m[0].first - (w.cbegin() + from)));
    matchEnd = matchStart + static_cast<int>(m.length(0));
    return true;
}
