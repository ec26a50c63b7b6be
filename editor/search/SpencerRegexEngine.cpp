/*
 * Compiles a pattern into a chain of linked nodes and runs a backtracking matcher over them.
 * RegComp rewrites the pattern, then runs the same recursive Compiler twice, once to count units
 * and once to fill a block of that size. RegExec uses hints stored in the program to skip hopeless
 * texts or positions and hands the rest to TryAt, which runs one Matcher per position. The matcher
 * writes group bounds into the program's own table, so a result lasts only until that program is
 * matched again. A match that nests too deeply is given up and returned as no match.
 */
#include "editor/search/SpencerRegexEngine.h"

#include "platform/base/wstring.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <pthread.h>

namespace {

// Node layout: kind, then the distance to the next node as two units of one
// byte each (high, low), then the operand.
inline char16_t Op(const char16_t* p) { return p[0]; }
// The high byte comes first: units 1 and 2 read back as 1 * 256 + 2 = 258.
inline int NextDistance(const char16_t* p) { return ((p[1] & 0xFF) << 8) + (p[2] & 0xFF); }

// What a parsed piece can do, passed up while compiling.
enum : int {
    kHasWidth = 1, // never matches the empty string
    kSimple = 2,   // one character wide: may sit under the star and plus kinds
    kSpStart = 4,  // starts with a star or plus
    kWorst = 0,
};

// The matcher nests one level for each group, alternative or repetition it
// passes, so a long repetition nests deeply. It gives the match up before it
// comes within this many bytes of the end of its thread's stack.
constexpr size_t kStackMargin = 128 * 1024;
// The limit where the stack's bounds cannot be read.
constexpr int kMaxMatchDepth = 10000;

// The lowest frame address the matcher may reach on this thread, null when
// unknown. Read once per thread.
const char* StackFloor()
{
    thread_local bool known = false;
    thread_local const char* floor = nullptr;
    if (!known) {
        known = true;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* low = nullptr;
            size_t size = 0;
            // A stack of 256 KB or less also yields null, which makes Match fall back to counting
            // its depth.
            if (pthread_attr_getstack(&attr, &low, &size) == 0 && size > 2 * kStackMargin)
                floor = static_cast<const char*>(low) + kStackMargin;
            pthread_attr_destroy(&attr);
        }
    }
    return floor;
}

void RegError(const char* message) { std::fprintf(stderr, "regerror: %s\n", message); }

size_t Length16(const char16_t* s)
{
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

const char16_t* Find16(const char16_t* s, char16_t c)
{
    for (; *s; ++s)
        if (*s == c) return s;
    // A search for 0 yields the terminator rather than null, so callers must rule out the end of
    // the text themselves.
    return c == 0 ? s : nullptr;
}

const char16_t* FindText16(const char16_t* s, const char16_t* what, size_t length)
{
    for (; (s = Find16(s, what[0])) != nullptr && *s; ++s)
        if (std::memcmp(s, what, length * sizeof(char16_t)) == 0) return s;
    return nullptr;
}

bool IsMult(char16_t c) { return c == u'*' || c == u'+' || c == u'?'; }

bool IsMeta(char16_t c)
{
    switch (c) {
    case u'^': case u'$': case u'.': case u'[': case u'(': case u')':
    case u'|': case u'?': case u'+': case u'*': case u'\\':
        return true;
    default:
        return false;
    }
}

char16_t LowerChar(char16_t c)
{
    // CharLower takes a value with an empty high part as a single character, not a string pointer,
    // and returns the lowered character the same way.
    return char16_t(reinterpret_cast<uintptr_t>(::CharLower(reinterpret_cast<LPWSTR>(uintptr_t(c)))));
}

// One compilation: the first pass only measures (code stays at &dummy), the
// second emits into the program block.
class Compiler {
public:
    const char16_t* parse = nullptr;
    // The number the next '(' gets; entry 0 of the sub-match table is the whole match.
    int groups = 1;
    char16_t dummy = 0;
    char16_t* code = nullptr;
    long size = 0;

    bool Measuring() const { return code == &dummy; }

    char16_t* Reg(bool paren, int* flags);

    char16_t* Fail(const char* message)
    {
        RegError(message);
        return nullptr;
    }
    char16_t* Branch(int* flags);
    char16_t* Piece(int* flags);
    char16_t* Atom(int* flags);

    // Adds a node with distance 0, which makes it the end of its chain until Tail links it. While
    // measuring it returns &dummy, which is not null, so null can keep meaning failure.
    char16_t* Node(char16_t op)
    {
        char16_t* node = code;
        if (Measuring()) {
            size += 3;
            return node;
        }
        *code++ = op;
        *code++ = 0;
        *code++ = 0;
        return node;
    }
    void Emit(char16_t unit)
    {
        if (Measuring())
            ++size;
        else
            *code++ = unit;
    }
    // Moves the code from `operand` on three units up and puts a node there.
    void Insert(char16_t op, char16_t* operand)
    {
        if (Measuring()) {
            size += 3;
            return;
        }
        // Copies from the end down because source and destination overlap. Links inside the moved
        // code stay right, since both their ends move together, and `operand` afterwards addresses
        // the new node.
        char16_t* src = code;
        code += 3;
        char16_t* dst = code;
        while (src > operand) *--dst = *--src;
        operand[0] = op;
        operand[1] = 0;
        operand[2] = 0;
    }
    char16_t* Next(char16_t* p)
    {
        if (p == &dummy) return nullptr;
        return const_cast<char16_t*>(RegNextNode(p));
    }
    // Points the last node of the chain at `p` to `target`.
    void Tail(char16_t* p, char16_t* target)
    {
        if (p == &dummy) return;
        char16_t* scan = p;
        while (char16_t* next = Next(scan)) scan = next;
        // A back link stores how far behind the target lies, so the distance is positive both
        // ways; RegNextNode subtracts it for kRegBack.
        const long offset = Op(scan) == kRegBack ? scan - target : target - scan;
        scan[1] = char16_t((offset >> 8) & 0xFF);
        scan[2] = char16_t(offset & 0xFF);
    }
    // Tail on the operand of a branch node; nothing for any other node.
    void OperandTail(char16_t* p, char16_t* target)
    {
        if (!p || p == &dummy || Op(p) != kRegBranch) return;
        Tail(p + 3, target);
    }
};

// Parses alternatives up to a ')' or the end of the pattern and chains them, with the closing node
// behind the last. "a|b" becomes, after the magic, a branch at unit 1, its literal at 4, a branch
// at 9, its literal at 12 and kRegEnd at 17, 20 units in all. The result has width only if each
// alternative has, but a single alternative with kSpStart passes that flag on.
char16_t* Compiler::Reg(bool paren, int* flags)
{
    *flags = kHasWidth;
    char16_t* ret = nullptr;
    int number = 0;
    if (paren) {
        if (groups >= RegProgram::kSubMatches) return Fail("too many ()");
        number = groups++;
        ret = Node(char16_t(kRegOpen + number));
    }
    int branchFlags = 0;
    char16_t* br = Branch(&branchFlags);
    if (!br) return nullptr;
    if (ret)
        Tail(ret, br);
    else
        ret = br;
    if (!(branchFlags & kHasWidth)) *flags &= ~kHasWidth;
    *flags |= branchFlags & kSpStart;
    while (*parse == u'|') {
        ++parse;
        br = Branch(&branchFlags);
        if (!br) return nullptr;
        Tail(ret, br);
        if (!(branchFlags & kHasWidth)) *flags &= ~kHasWidth;
        *flags |= branchFlags & kSpStart;
    }
    char16_t* ender = Node(paren ? char16_t(kRegClose + number) : char16_t(kRegEnd));
    Tail(ret, ender);
    // Ends each alternative's operand at the closing node, so whichever one matches goes on with
    // what follows. OperandTail leaves the opening node alone, as it is no branch.
    for (char16_t* b = ret; b; b = Next(b)) OperandTail(b, ender);
    if (paren) {
        if (*parse != u')') return Fail("unmatched ()");
        ++parse;
    } else if (*parse != 0) {
        return Fail(*parse == u')' ? "unmatched ()" : "junk on end");
    }
    return ret;
}

// Parses one alternative as a run of pieces linked through `chain`. One piece with width gives the
// run width, while only the first piece decides kSpStart.
char16_t* Compiler::Branch(int* flags)
{
    *flags = kWorst;
    char16_t* ret = Node(kRegBranch);
    char16_t* chain = nullptr;
    while (*parse != 0 && *parse != u'|' && *parse != u')') {
        int pieceFlags = 0;
        char16_t* latest = Piece(&pieceFlags);
        if (!latest) return nullptr;
        *flags |= pieceFlags & kHasWidth;
        if (!chain)
            *flags |= pieceFlags & kSpStart;
        else
            Tail(chain, latest);
        chain = latest;
    }
    // An empty alternative, as in "a|", still needs a node where the matcher looks for the
    // branch's operand.
    if (!chain) Node(kRegNothing);
    return ret;
}

// Parses an atom and a repetition mark behind it. The mark is seen only after the atom is emitted,
// so a governing node has to be put in front with Insert. '*' and '?' report kSpStart without
// width; '+' reports width, as its operand runs at least once.
char16_t* Compiler::Piece(int* flags)
{
    int atomFlags = 0;
    char16_t* ret = Atom(&atomFlags);
    if (!ret) return nullptr;
    const char16_t op = *parse;
    if (!IsMult(op)) {
        *flags = atomFlags;
        return ret;
    }
    // A round that consumes nothing could repeat forever, so "(a*)*" is refused; '?' tries its
    // operand at most once and may take an empty one.
    if (!(atomFlags & kHasWidth) && op != u'?') return Fail("*+ operand could be empty");
    *flags = op != u'+' ? (kWorst | kSpStart) : (kWorst | kHasWidth);
    if (op == u'*' && (atomFlags & kSimple)) {
        Insert(kRegStar, ret);
    } else if (op == u'*') {
        // x* as (x&|), where & loops back to the branch.
        Insert(kRegBranch, ret);
        // The order matters: the first call hangs kRegBack on the end of x, the second extends
        // that same chain and so points kRegBack at the branch. The second branch has no code of
        // its own; the kRegNothing emitted right behind it serves as its operand.
        OperandTail(ret, Node(kRegBack));
        OperandTail(ret, ret);
        Tail(ret, Node(kRegBranch));
        Tail(ret, Node(kRegNothing));
    } else if (op == u'+' && (atomFlags & kSimple)) {
        Insert(kRegPlus, ret);
    } else if (op == u'+') {
        // x+ as x(&|), where & loops back to x.
        char16_t* next = Node(kRegBranch);
        Tail(ret, next);
        Tail(Node(kRegBack), ret);
        Tail(next, Node(kRegBranch));
        Tail(ret, Node(kRegNothing));
    } else {
        // x? as (x|).
        Insert(kRegBranch, ret);
        Tail(ret, Node(kRegBranch));
        char16_t* next = Node(kRegNothing);
        Tail(ret, next);
        OperandTail(ret, next);
    }
    ++parse;
    if (IsMult(*parse)) return Fail("nested *?+");
    return ret;
}

// Parses one unit that a repetition can apply to. kSimple goes only to atoms that take exactly one
// character, because Repeat counts characters as rounds.
char16_t* Compiler::Atom(int* flags)
{
    *flags = kWorst;
    char16_t* ret = nullptr;
    switch (*parse++) {
    case u'^':
        ret = Node(kRegTextStart);
        break;
    case u'$':
        ret = Node(kRegTextEnd);
        break;
    case u'.':
        ret = Node(kRegAny);
        *flags |= kHasWidth | kSimple;
        break;
    case u'[': {
        if (*parse == u'^') {
            ret = Node(kRegAnyBut);
            ++parse;
        } else {
            ret = Node(kRegAnyOf);
        }
        // Right after the opening, ']' or '-' is an ordinary member: "[]a]" holds ']' and 'a'.
        if (*parse == u']' || *parse == u'-') Emit(*parse++);
        while (*parse != 0 && *parse != u']') {
            if (*parse == u'-') {
                ++parse;
                if (*parse == u']' || *parse == 0) {
                    Emit(u'-');
                } else {
                    // The range's first character is already in.
                    int from = int(parse[-2]) + 1;
                    // Ranges are written out in full: for "[a-d]" the 'a' is already emitted, 'b',
                    // 'c' and 'd' follow, and the set reads "abcd". "[a-a]" passes and adds
                    // nothing, since `from` is then just to + 1; "[b-a]" fails.
                    const int to = int(*parse);
                    if (from > to + 1) return Fail("invalid [] range");
                    for (; from <= to; ++from) Emit(char16_t(from));
                    ++parse;
                }
            } else {
                Emit(*parse++);
            }
        }
        Emit(0);
        if (*parse != u']') return Fail("unmatched []");
        ++parse;
        *flags |= kHasWidth | kSimple;
        break;
    }
    case u'(': {
        int groupFlags = 0;
        ret = Reg(true, &groupFlags);
        if (!ret) return nullptr;
        *flags |= groupFlags & (kHasWidth | kSpStart);
        break;
    }
    case 0:
    case u'|':
    case u')':
        return Fail("internal urp");
    case u'?':
    case u'+':
    case u'*':
        return Fail("?+* follows nothing");
    case u'\\':
        if (*parse == 0) return Fail("trailing \\");
        ret = Node(kRegExactly);
        Emit(*parse++);
        Emit(0);
        *flags |= kHasWidth | kSimple;
        break;
    default: {
        // The switch has already stepped over the first character, so it is taken back. For "abc*"
        // the run of three is cut to "ab", and the next call takes 'c' alone with its star.
        --parse;
        int length = 0;
        while (parse[length] && !IsMeta(parse[length])) ++length;
        if (length <= 0) return Fail("internal disaster");
        // Before a repetition the last character stands alone.
        if (length > 1 && IsMult(parse[length])) --length;
        *flags |= kHasWidth;
        if (length == 1) *flags |= kSimple;
        ret = Node(kRegExactly);
        for (; length > 0; --length) Emit(*parse++);
        Emit(0);
        break;
    }
    }
    return ret;
}

// One match call: the input cursor, the text start '^' tests against and the
// sub-match table being filled.
struct Matcher {
    const char16_t* input = nullptr;
    const char16_t* textStart = nullptr;
    const char16_t** startp = nullptr;
    const char16_t** endp = nullptr;
    int depth = 0;
    bool tooDeep = false;
    const char* stackFloor = StackFloor();

    bool Match(const char16_t* node);
    int Repeat(const char16_t* node);
};

// Consumes the longest run of a one-character operand and returns its length. The cursor is left
// behind the run; Match sets it back for each length it tries.
int Matcher::Repeat(const char16_t* node)
{
    int count = 0;
    const char16_t* scan = input;
    const char16_t* operand = RegOperand(node);
    switch (Op(node)) {
    case kRegAny:
        count = int(Length16(scan));
        scan += count;
        break;
    case kRegExactly:
        while (*operand == *scan) {
            ++count;
            ++scan;
        }
        break;
    case kRegAnyOf:
        while (*scan != 0 && Find16(operand, *scan)) {
            ++count;
            ++scan;
        }
        break;
    case kRegAnyBut:
        while (*scan != 0 && !Find16(operand, *scan)) {
            ++count;
            ++scan;
        }
        break;
    default:
        RegError("internal foulup");
        count = 0;
        break;
    }
    input = scan;
    return count;
}

// Walks the chain in a loop and calls itself only where a choice may have to be undone or a group
// bound recorded. A nested call matches everything up to kRegEnd, not just an operand, so true
// means the whole rest matched. After false the cursor may have moved, and a caller that tries
// again restores it first.
bool Matcher::Match(const char16_t* node)
{
    // Once the limit is hit, alternatives still pending fail here at once, so the recursion
    // unwinds instead of trying them.
    if (tooDeep) return false;
    const bool full = stackFloor ? static_cast<const char*>(__builtin_frame_address(0)) < stackFloor
                                 : depth >= kMaxMatchDepth;
    if (full) {
        tooDeep = true;
        return false;
    }
    struct Nest {
        int& d;
        explicit Nest(int& depth) : d(depth) { ++d; }
        ~Nest() { --d; }
    } nest(depth);

    const char16_t* scan = node;
    while (scan) {
        const char16_t* next = RegNextNode(scan);
        const char16_t kind = Op(scan);
        switch (kind) {
        case kRegTextStart:
            if (input != textStart) return false;
            break;
        case kRegTextEnd:
            if (*input != 0) return false;
            break;
        case kRegAny:
            if (*input == 0) return false;
            ++input;
            break;
        case kRegExactly: {
            const char16_t* operand = RegOperand(scan);
            if (*operand != *input) return false;
            const size_t length = Length16(operand);
            if (length > 1 && std::memcmp(operand, input, length * sizeof(char16_t)) != 0) return false;
            input += length;
            break;
        }
        case kRegAnyOf:
            // The test for 0 must come first, because Find16 would find the set's own terminator.
            if (*input == 0 || !Find16(RegOperand(scan), *input)) return false;
            ++input;
            break;
        case kRegAnyBut:
            if (*input == 0 || Find16(RegOperand(scan), *input)) return false;
            ++input;
            break;
        case kRegNothing:
        case kRegBack:
            break;
        case kRegBranch: {
            if (!next || Op(next) != kRegBranch) {
                // A lone alternative: no choice to remember.
                next = RegOperand(scan);
                break;
            }
            do {
                const char16_t* save = input;
                // Alternatives are tried in pattern order and the first that lets the rest match
                // wins: "a|ab" on "ab" matches just "a".
                if (Match(RegOperand(scan))) return true;
                input = save;
                scan = RegNextNode(scan);
            } while (scan && Op(scan) == kRegBranch);
            return false;
        }
        case kRegStar:
        case kRegPlus: {
            // Longest run first, giving back one character at a time; only
            // where the literal that must follow does follow.
            const char16_t nextChar = next && Op(next) == kRegExactly ? *RegOperand(next) : 0;
            const int least = kind == kRegStar ? 0 : 1;
            const char16_t* save = input;
            // For "a*ab" on "aaab" the run is 3. At 3 the text has 'b' instead of the required
            // 'a', so no call is made; at 2 the rest "ab" matches.
            for (int count = Repeat(RegOperand(scan)); count >= least; --count) {
                input = save + count;
                if ((nextChar == 0 || *input == nextChar) && Match(next)) return true;
                if (tooDeep) return false;
            }
            return false;
        }
        case kRegEnd:
            return true;
        default:
            if (kind > kRegOpen && kind < kRegOpen + RegProgram::kSubMatches) {
                const int number = kind - kRegOpen;
                // Bounds are stored on the way back, after the rest has matched, so failed paths
                // store nothing. The innermost call returns first, which keeps the last
                // repetition: "(ab)*" on "abab" gives group 1 the range 2 to 4.
                const char16_t* save = input;
                if (!Match(next)) return false;
                // A later repetition of the group may have set it already.
                if (!startp[number]) startp[number] = save;
                return true;
            }
            if (kind > kRegClose && kind < kRegClose + RegProgram::kSubMatches) {
                const int number = kind - kRegClose;
                const char16_t* save = input;
                if (!Match(next)) return false;
                if (!endp[number]) endp[number] = save;
                return true;
            }
            RegError("memory corruption");
            return false;
        }
        scan = next;
    }
    RegError("corrupted pointers");
    return false;
}

// One attempt; `tooDeep` tells the caller to stop trying further positions.
int TryAt(const char16_t* position, RegProgram* program, const char16_t* textStart, bool* tooDeep)
{
    // Match stores a bound only into a null entry, so values from the previous attempt must go
    // first.
    for (int i = 0; i < RegProgram::kSubMatches; ++i) {
        program->startp[i] = nullptr;
        program->endp[i] = nullptr;
    }
    Matcher matcher;
    matcher.input = position;
    matcher.textStart = textStart;
    matcher.startp = program->startp;
    matcher.endp = program->endp;
    const bool matched = matcher.Match(program->code + 1);
    if (tooDeep) *tooDeep = matcher.tooDeep;
    if (!matched) {
        // A match abandoned half-way leaves no partial groups behind.
        for (int i = 0; i < RegProgram::kSubMatches; ++i) program->startp[i] = program->endp[i] = nullptr;
        return 0;
    }
    program->startp[0] = position;
    program->endp[0] = matcher.input;
    return 1;
}

bool CheckArguments(const char16_t* text, const RegProgram* program)
{
    if (!text || !program) {
        RegError("NULL parameter");
        return false;
    }
    if (program->code[0] != kRegMagic) {
        RegError("corrupted program");
        return false;
    }
    return true;
}

} // namespace

const char16_t* RegNextNode(const char16_t* node)
{
    const int offset = NextDistance(node);
    if (offset == 0) return nullptr;
    return Op(node) == kRegBack ? node - offset : node + offset;
}

// A null pattern gives an empty string. "\:xab" becomes "ab". Before other characters the
// backslash is copied alone and the character is then read like an unescaped one, so without match
// case "\A" gives "\a".
std::u16string RegRewritePattern(const char16_t* pattern, bool matchCase)
{
    std::u16string out;
    if (!pattern) return out;
    for (const char16_t* p = pattern; *p;) {
        if (*p == u'\\') {
            if (p[1] == u':') {
                // Stops here because a step of three would pass the terminator.
                if (p[2] == 0) break;
                p += 3;
                continue;
            }
            if (p[1] == u't') {
                out += u'\t';
                p += 2;
                continue;
            }
            // The escaped character goes through these same rules.
            out += u'\\';
            ++p;
            continue;
        }
        out += matchCase ? *p : LowerChar(*p);
        ++p;
    }
    return out;
}

RegProgram* RegComp(const char16_t* pattern, bool matchCase)
{
    if (!pattern) {
        RegError("NULL argument");
        return nullptr;
    }
    const std::u16string text = RegRewritePattern(pattern, matchCase);
    int flags = 0;

    Compiler measure;
    measure.parse = text.c_str();
    measure.code = &measure.dummy;
    measure.Emit(kRegMagic);
    if (!measure.Reg(false, &flags)) return nullptr;
    // Below this size a distance fits in the two bytes of a link.
    if (measure.size >= kRegMaxUnits) {
        RegError("regexp too big");
        return nullptr;
    }

    auto* program = static_cast<RegProgram*>(std::malloc(sizeof(RegProgram) + size_t(measure.size) * sizeof(char16_t)));
    if (!program) {
        RegError("out of space");
        return nullptr;
    }
    std::memset(program, 0, sizeof(RegProgram));
    Compiler emit;
    emit.parse = text.c_str();
    emit.code = program->code;
    emit.Emit(kRegMagic);
    if (!emit.Reg(false, &flags)) {
        std::free(program);
        return nullptr;
    }

    program->firstChar = 0;
    program->anchored = 0;
    program->mustText = nullptr;
    program->mustLength = 0;
    const char16_t* scan = program->code + 1;
    // With several alternatives the next node is another branch, and the hints below, taken from
    // one alternative, would not hold for the others.
    if (Op(RegNextNode(scan)) == kRegEnd) {
        // One alternative only: its first node tells where a match can start.
        scan = RegOperand(scan);
        if (Op(scan) == kRegExactly)
            program->firstChar = *RegOperand(scan);
        else if (Op(scan) == kRegTextStart)
            program->anchored = 1;
        if (flags & kSpStart) {
            const char16_t* longest = nullptr;
            size_t length = 0;
            // The walk does not enter branch operands, so optional text is not taken. With >= the
            // later of two equally long literals wins: "a*bc.de" requires "de".
            for (; scan; scan = RegNextNode(scan)) {
                if (Op(scan) == kRegExactly && Length16(RegOperand(scan)) >= length) {
                    longest = RegOperand(scan);
                    length = Length16(longest);
                }
            }
            program->mustText = longest;
            program->mustLength = int(length);
        }
    }
    return program;
}

int RegTry(const char16_t* position, RegProgram* program, const char16_t* textStart)
{
    return TryAt(position, program, textStart, nullptr);
}

int RegExec(const char16_t* text, RegProgram* program)
{
    if (!CheckArguments(text, program)) return 0;
    if (program->mustText && !FindText16(text, program->mustText, size_t(program->mustLength))) return 0;
    bool tooDeep = false;
    if (program->anchored) return TryAt(text, program, text, &tooDeep);
    if (program->firstChar != 0) {
        for (const char16_t* s = text; (s = Find16(s, program->firstChar)) != nullptr && *s; ++s) {
            if (TryAt(s, program, text, &tooDeep)) return 1;
            // Later positions are not tried after a match was given up, and the result is the same
            // 0 as for no match.
            if (tooDeep) return 0;
        }
        return 0;
    }
    // The loop also tries the terminator's position, so "$" and expressions that can be empty
    // match even in an empty text.
    const char16_t* s = text;
    do {
        if (TryAt(s, program, text, &tooDeep)) return 1;
        if (tooDeep) return 0;
    } while (*s++ != 0);
    return 0;
}

int RegExecAt(const char16_t* text, RegProgram* program)
{
    if (!CheckArguments(text, program)) return 0;
    return TryAt(text, program, text, nullptr);
}
