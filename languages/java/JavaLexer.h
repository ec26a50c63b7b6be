// The Java lexer: token codes for the table-driven parser and the Java script
// object's expression splitting; the keyword table shared by every scan.
#pragma once

#include "languages/java/JavaKeywordsToTokens.h"
#include "platform/base/CString.h"
#include "platform/base/windef.h"

#include <memory>

// Token codes: below 256 the character itself, 0 the end of input.
constexpr int T_ABSTRACT = 257;
constexpr int T_ELSE = 271;
constexpr int T_WHILE = 302;
constexpr int T_OP_INC = 303;
constexpr int T_OP_DEC = 304;
constexpr int T_OP_SHL = 305;
constexpr int T_OP_SHR = 306;
constexpr int T_OP_SHRR = 307;
constexpr int T_OP_GE = 308;
constexpr int T_OP_LE = 309;
constexpr int T_OP_EQ = 310;
constexpr int T_OP_NE = 311;
constexpr int T_OP_LAND = 312;
constexpr int T_OP_LOR = 313;
constexpr int T_ASS_MUL = 314;
constexpr int T_ASS_DIV = 315;
constexpr int T_ASS_MOD = 316;
constexpr int T_ASS_ADD = 317;
constexpr int T_ASS_SUB = 318;
constexpr int T_ASS_SHL = 319;
constexpr int T_ASS_SHR = 320;
constexpr int T_ASS_SHRR = 321;
constexpr int T_ASS_AND = 322;
constexpr int T_ASS_XOR = 323;
constexpr int T_ASS_OR = 324;
constexpr int T_IDENTIFIER = 325;
constexpr int T_INTEGER_LITERAL = 326;
constexpr int T_FLOAT_LITERAL = 327;
constexpr int T_STRING_LITERAL = 328;
constexpr int T_CHAR_LITERAL = 329;
constexpr int T_BOOLEAN_LITERAL = 330;
constexpr int T_NULL_LITERAL = 331;
constexpr int T_START_TEMLATE = 332;
constexpr int T_END_TEMLATE = 333;
constexpr int T_VOID = 334;
constexpr int T_SUPER = 335;
constexpr int T_THIS = 336;
constexpr int T_ASSERT = 337;
constexpr int T_VARARGS = 338;
constexpr int T_ENUM = 339;
constexpr int T_STRICTFP = 340;

// The parse sink's part the lexer calls.
class JavaLexerSink {
public:
    virtual ~JavaLexerSink() = default;
    // Whether scanning may go on at (line, column).
    virtual bool ContinueScan(int line, int column) = 0;
    // A token to deliver at the end of the text (0 for none).
    virtual int GetEndToken() = 0;
};

struct JavaTokenInfo {
    LPCTSTR Text = nullptr;
    int Length = 0;
    int Reserved = 0;
    int Line = 0;
    int Column = 0;
    short ParserField = 0;
};

struct JavaLexer {
    JavaLexerSink* Sink = nullptr;
    LPCTSTR Current = nullptr;
    LPCTSTR TokenStart = nullptr;
    int Line = 1;
    LPCTSTR LineStart = nullptr;
    JavaTokenInfo* Token = nullptr;
    int TypeArgumentDepth = 0;
    std::shared_ptr<const JavaKeywordTable> Keywords;
    bool AfterDot = false;
};

// Sets a lexer at the start of a NUL-terminated text.
void InitJavaLexer(JavaLexer& lexer, LPCTSTR text, JavaTokenInfo* token, JavaLexerSink* sink = nullptr);
// The next token code (0 at the end; negative when the sink asked to stop).
int ScanJavaToken(JavaLexer& lexer);
// The display name of a token code for traces and syntax-error messages.
CString JavaTokenName(int code);
