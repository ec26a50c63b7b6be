// The VBScript language: small programs and what they print through Host.Echo.
#include "tests/platform/script/vbscript/VBScriptFixture.h"

#include "platform/com/EnumVariant.h"

using namespace vbstest;

namespace {

struct Case {
    const char* name;
    const char16_t* code;
    const char* output;
};

// Each case gets a new engine, so variables, Err and On Error Resume Next from one program cannot
// reach the next. The name goes into the trace because the checks below are shared by all rows.
void RunTable(const Case* cases, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        Engine e;
        const HRESULT hr = e.Run(c.code);
        EXPECT_EQ(hr, S_OK);
        // An error that reached the site fails the case even if the output matches; programs that
        // provoke errors must catch them with On Error Resume Next.
        for (auto& err : e.site.errors)
            ADD_FAILURE() << "error " << err.number << " " << Narrow(err.description) << " at line " << err.line;
        EXPECT_EQ(e.host->out, c.output);
    }
}

TEST(VBScriptLanguage, CoercionRulesThatSurprise)
{
    // 10 < "9" must be True: a number ranks below text, whereas comparing 10 with 9 would give
    // False. Not 1 = 2 must group as Not (1 = 2); the other grouping compares -2 with 2 and gives
    // False. Null And False is False whatever the unknown side holds, but Null And True stays
    // Null. 2020 is a leap year, so January and February give 31 + 29 = 60 days.
    const Case cases[] = {
        {"string plus number adds", u"Host.Echo \"1\" + 1", "2"},
        {"string plus string joins", u"Host.Echo \"1\" + \"1\"", "11"},
        {"ampersand joins numbers", u"Host.Echo 1 & 2", "12"},
        {"null propagates through arithmetic", u"Host.Echo IsNull(Null + 1)", "True"},
        {"null joins as empty text", u"Host.Echo \"a\" & Null & \"b\"", "ab"},
        {"empty equals zero and empty text", u"Dim x\nHost.Echo x = 0, x = \"\"", "True True"},
        {"empty equals zero", u"Dim x: Host.Echo (x = 0)", "True"},
        {"integer division truncates", u"Host.Echo 7 \\ 2, -7 \\ 2", "3 -3"},
        {"division gives a double", u"Host.Echo TypeName(6 / 3), 6 / 3", "Double 2"},
        {"CInt rounds half to even", u"Host.Echo CInt(2.5) & \",\" & CInt(3.5) & \",\" & CInt(-2.5)", "2,4,-2"},
        {"Round is banker's", u"Host.Echo Round(2.5) & \",\" & Round(0.125, 2) & \",\" & Round(1.5)", "2,0.12,2"},
        {"Integer overflow grows to Long", u"Host.Echo TypeName(32767 + 1), 32767 + 1", "Long 32768"},
        {"true is minus one", u"Host.Echo True + 0, CInt(True)", "-1 -1"},
        {"mod sign", u"Host.Echo -7 Mod 3", "-1"},
        {"power binds tighter than negation", u"Host.Echo -2 ^ 2", "-4"},
        {"comparison of number and numeric text", u"Host.Echo 10 < \"9\"", "True"},
        {"text compares binary", u"Host.Echo \"B\" < \"a\"", "True"},
        {"Not binds looser than =", u"Host.Echo Not 1 = 2", "True"},
        {"logic on integers is bitwise", u"Host.Echo 6 And 3, 6 Or 3, 6 Xor 3", "2 7 5"},
        {"Eqv and Imp", u"Host.Echo (True Eqv False) & \",\" & (False Imp False)", "False,True"},
        {"hex and octal", u"Host.Echo &HFF & \",\" & &HFFFF & \",\" & &O17 & \",\" & &HFFFF&", "255,-1,15,65535"},
        {"dates", u"Host.Echo Year(#12/25/2020#) & \"-\" & Month(#12/25/2020#) & \"-\" & Day(#12/25/2020#)", "2020-12-25"},
        {"date arithmetic", u"Host.Echo DateDiff(\"d\", #1/1/2020#, #3/1/2020#)", "60"},
        {"vartype of array", u"Dim a(2): Host.Echo VarType(a), TypeName(a)", "8204 Variant()"},
        {"null and false", u"Host.Echo (Null And False) & \",\" & IsNull(Null And True)", "False,True"},
    };
    RunTable(cases, std::size(cases));
}

// Counting and summing statements run through a short road for numbers in
// variables; what they give must be what the general arithmetic gives.
TEST(VBScriptLanguage, LoopArithmeticKeepsTheTypesAndOverflowOfTheLanguage)
{
    // The summing row passes the Long limit of 2147483647: 70000 * 70001 / 2 is 2450035000. A For
    // variable is stepped once more before the end test fails, so 1 To 3 leaves 4, and 10 To 1
    // Step -3 visits 10, 7, 4, 1 (sum 22) and leaves -2. Where the body also adds one, i enters
    // the passes as 1, 3, 5, 7, 9, which makes five passes and a final 11. An overflowing Double
    // raises error 6 before the assignment, so d keeps 1.7E+308.
    const Case cases[] = {
        {"Integer plus Integer stays Integer", u"Dim a, b: a = 2: b = 3\na = a + b\nHost.Echo TypeName(a), a", "Integer 5"},
        {"Integer overflow grows to Long", u"Dim a: a = 32767\na = a + 1\nHost.Echo TypeName(a), a", "Long 32768"},
        {"Integer underflow grows to Long", u"Dim a: a = -32768\na = a - 1\nHost.Echo TypeName(a), a", "Long -32769"},
        {"Long overflow grows to Double", u"Dim a: a = 2147483647\na = a + 1\nHost.Echo TypeName(a), a",
         "Double 2147483648"},
        {"a sum past Long goes on as Double",
         u"Dim i, t: t = 0\nFor i = 1 To 70000: t = t + i: Next\nHost.Echo TypeName(t), t", "Double 2450035000"},
        {"Double minus a literal", u"Dim d: d = 1.5\nd = d - 2\nHost.Echo TypeName(d), d", "Double -0.5"},
        {"text in the variable takes the general road", u"Dim a: a = \"4\"\na = a + 1\nHost.Echo TypeName(a), a",
         "Double 5"},
        {"an empty variable counts as zero", u"Dim a, b: b = 2\na = a + b\nHost.Echo TypeName(a), a", "Integer 2"},
        {"a loop variable changed in the body", u"Dim i, n\nFor i = 1 To 10: i = i + 1: n = n + 1: Next\nHost.Echo n, i",
         "5 11"},
        {"a loop over a variable that held text",
         u"Dim i, t: i = \"x\"\nFor i = 1 To 3: t = t + i: Next\nHost.Echo TypeName(i), i, t", "Integer 4 6"},
        {"a loop that runs no pass leaves the start", u"Dim i\nFor i = 5 To 1: Next\nHost.Echo i", "5"},
        {"a loop left by Exit For keeps the value", u"Dim i\nFor i = 1 To 9: If i = 3 Then Exit For\nNext\nHost.Echo i",
         "3"},
        {"a step down", u"Dim i, t\nFor i = 10 To 1 Step -3: t = t - i: Next\nHost.Echo t, i", "-22 -2"},
        {"Double overflow is an error",
         u"On Error Resume Next\nDim d: d = 1.7E+308\nd = d + d\nHost.Echo Err.Number, d", "6 1.7E+308"},
    };
    // Results are compared as text, so a wrong type shows up only in rows that print TypeName: 5
    // reads the same as Integer, Long or Double.
    RunTable(cases, std::size(cases));
}

// In the Select row 1, 4, 7, 12 and "x" print a, b, d, c and x; Case "x" stands before Case Is >
// 10 because text ranks above numbers and would match there too. Exit For and Exit Do leave the
// counter at its current value, unlike a loop that runs out. A step of 0.5 is exact in binary, so
// the loop lands on 1 and runs that pass.
TEST(VBScriptLanguage, Statements)
{
    // Bump (x) passes a copy and leaves x at 1; Call Bump(x) passes x itself and makes it 2. In
    // F(1) the result 2 is replaced by 0, while F(3) exits early with 6. ReDim Preserve leaves the
    // new a(2) Empty, which Join shows as nothing between two commas. The appending row keeps a
    // copy in t before s grows again, so an append that wrote into shared text would change t. On
    // Error GoTo 0 also clears Err, so 11 is followed by 0.
    const Case cases[] = {
        {"if single line with else", u"x = 5: If x > 3 Then Host.Echo \"big\" Else Host.Echo \"small\"", "big"},
        {"if single line, several statements",
         u"If True Then Host.Echo 1: Host.Echo 2 Else Host.Echo 3\nHost.Echo 4", "1|2|4"},
        {"if block with elseif",
         u"x = 2\nIf x = 1 Then\n Host.Echo \"one\"\nElseIf x = 2 Then\n Host.Echo \"two\"\nElse\n Host.Echo \"many\"\nEnd If",
         "two"},
        {"select with lists, ranges and Is",
         u"For Each v In Array(1, 4, 7, 12, \"x\")\n"
         u" Select Case v\n  Case 1, 2: Host.Echo \"a\"\n  Case 3 To 5\n   Host.Echo \"b\"\n"
         u"  Case \"x\": Host.Echo \"x\"\n  Case Is > 10: Host.Echo \"c\"\n  Case Else: Host.Echo \"d\"\n End Select\nNext",
         "a|b|d|c|x"},
        {"for with negative step", u"For i = 10 To 1 Step -3: Host.Echo i: Next", "10|7|4|1"},
        {"for with fractional step", u"For i = 0 To 1 Step 0.5\nHost.Echo i\nNext", "0|0.5|1"},
        {"exit for", u"For i = 1 To 10\n If i = 3 Then Exit For\n Host.Echo i\nNext\nHost.Echo i", "1|2|3"},
        {"do while", u"i = 0\nDo While i < 3\n i = i + 1\nLoop\nHost.Echo i", "3"},
        {"do until at the bottom runs once", u"i = 10\nDo\n i = i + 1\nLoop Until True\nHost.Echo i", "11"},
        {"loop while", u"i = 0\nDo\n i = i + 2\nLoop While i < 5\nHost.Echo i", "6"},
        {"exit do from nested for",
         u"Do\n For i = 1 To 5\n  If i = 2 Then Exit Do\n Next\nLoop\nHost.Echo i", "2"},
        {"while wend", u"i = 3\nWhile i > 0\n Host.Echo i\n i = i - 1\nWend", "3|2|1"},
        {"line continuation and comments",
         u"x = 1 + _\n    2 ' comment\nRem another\nHost.Echo x", "3"},
        {"case-insensitive names", u"DIM Abc: abc = 3: HOST.ECHO aBC", "3"},
        {"sub with byref and byval",
         u"Sub Bump(ByRef a, ByVal b)\n a = a + 1\n b = b + 1\nEnd Sub\nx = 1: y = 1\nBump x, y\nHost.Echo x & \",\" & y",
         "2,1"},
        {"parenthesized argument is by value",
         u"Sub Bump(a)\n a = a + 1\nEnd Sub\nx = 1\nBump (x)\nHost.Echo x\nCall Bump(x)\nHost.Echo x", "1|2"},
        {"function result and exit function",
         u"Function F(n)\n F = n * 2\n If n > 1 Then Exit Function\n F = 0\nEnd Function\nHost.Echo F(3), F(1)", "6 0"},
        {"recursion", u"Function Fact(n)\n If n <= 1 Then Fact = 1 Else Fact = n * Fact(n - 1)\nEnd Function\nHost.Echo Fact(10)",
         "3628800"},
        {"procedures are hoisted", u"Host.Echo Twice(4)\nFunction Twice(x): Twice = x * 2: End Function", "8"},
        {"arrays and bounds",
         u"Dim a(2, 3)\na(1, 2) = \"x\"\nHost.Echo UBound(a) & UBound(a, 2) & LBound(a) & a(1, 2)", "230x"},
        {"redim of a parameter passed by reference",
         u"Sub Grow(arr): ReDim Preserve arr(2): arr(2) = \"z\": End Sub\nDim a()\nReDim a(0)\nGrow a\nHost.Echo UBound(a) & a(2)",
         "2z"},
        {"redim preserve", u"ReDim a(1)\na(0) = 5: a(1) = 6\nReDim Preserve a(3)\na(3) = 7\nHost.Echo Join(a, \",\")", "5,6,,7"},
        {"erase", u"Dim a(): ReDim a(2): a(0) = 1\nErase a\nHost.Echo UBound(a)", "-1"},
        {"for each over an array", u"For Each x In Array(\"a\", \"b\")\n Host.Echo x\nNext", "a|b"},
        {"const", u"Const Pi = 3.5, Name = \"n\"\nHost.Echo Pi & Name", "3.5n"},
        {"with block", u"With Host\n .Value = 7\n .Echo .Value\nEnd With", "7"},
        {"nothing and is",
         u"Set a = Nothing\nHost.Echo a Is Nothing\nSet b = Host\nHost.Echo b Is Host, IsObject(b)", "True|True True"},
        {"empty and null tests", u"Dim v\nHost.Echo IsEmpty(v) & IsNull(Null) & IsEmpty(Empty)", "TrueTrueTrue"},
        {"execute and eval", u"Execute \"y = 6\"\nHost.Echo Eval(\"y * 7\")\nExecuteGlobal \"Function G(): G = 9: End Function\"\nHost.Echo G()",
         "42|9"},
        {"appending to a text leaves copies alone",
         u"s = \"a\"\nn = 1\nFor i = 1 To 3: s = s & n & \"-\": Next\nt = s\ns = s & Null & \"z\"\nHost.Echo s, t\n"
         u"Sub Add(ByRef x): x = x & \"!\": End Sub\nAdd s\nHost.Echo s",
         "a1-1-1-z a1-1-1-|a1-1-1-z!"},
        {"on error goto 0 after resume next",
         u"On Error Resume Next\nx = 1 / 0\nHost.Echo Err.Number\nOn Error GoTo 0\nHost.Echo Err.Number", "11|0"},
    };
    RunTable(cases, std::size(cases));
}

// Results are often joined without separators: 3602 is 3, 6, 0, 2 and -101 is -1, 0, 1. Int(-2.5)
// goes down to -3, Fix(-2.5) toward zero to -2. Hex(-1) has four digits since -1 is a 16-bit
// Integer. FormatNumber(0.5, 0) rounds the half up to 1, unlike Round, which picks the even
// neighbour.
TEST(VBScriptLanguage, BuiltInFunctions)
{
    // Month 13 of 2020 rolls over to January 2021, and a month after 31 January 2021 is cut to day
    // 28. Matches, submatches and FirstIndex count from zero: m(1) is 30-40, starting at index 10,
    // and m(0).SubMatches(1) is 20. d("x") = Host without Set asks for the default value of Host,
    // which has no default member, so error 438 is expected.
    const Case cases[] = {
        {"len left right mid", u"s = \"Hello\"\nHost.Echo Len(s) & Left(s, 2) & Right(s, 2) & Mid(s, 2, 3) & Mid(s, 4)", "5Heloelllo"},
        {"instr", u"Host.Echo InStr(\"abcabc\", \"c\") & InStr(4, \"abcabc\", \"c\") & InStr(\"abc\", \"x\") & InStr(1, \"ABC\", \"b\", 1)", "3602"},
        {"instrrev", u"Host.Echo InStrRev(\"abcabc\", \"b\")", "5"},
        {"replace", u"Host.Echo Replace(\"a-b-c\", \"-\", \"+\") & Replace(\"aAa\", \"a\", \"x\", 1, -1, 1)", "a+b+cxxx"},
        {"split and join", u"a = Split(\"x,y,z\", \",\")\nHost.Echo UBound(a) & a(1) & Join(a, \";\")", "2yx;y;z"},
        {"trims and case", u"Host.Echo \"[\" & Trim(\"  a  \") & LTrim(\" b\") & RTrim(\"c \") & UCase(\"d\") & LCase(\"E\") & \"]\"", "[abcDe]"},
        {"space string strreverse", u"Host.Echo Space(2) & String(3, \"x\") & StrReverse(\"abc\")", "  xxxcba"},
        {"strcomp", u"Host.Echo StrComp(\"a\", \"b\") & StrComp(\"a\", \"A\", 1) & StrComp(\"b\", \"a\")", "-101"},
        {"asc and chr", u"Host.Echo Asc(\"A\") & Chr(66) & AscW(\"\u00e9\") & ChrW(67)", "65B233C"},
        {"conversions", u"Host.Echo CLng(\"12\") + 1 & CDbl(\"1.5\") & CStr(7) & CBool(1) & CByte(200)", "131.57True200"},
        {"int fix abs sgn sqr", u"Host.Echo Int(-2.5) & Fix(-2.5) & Abs(-3) & Sgn(-7) & Sqr(16)", "-3-23-14"},
        {"hex oct", u"Host.Echo Hex(255) & Oct(8) & Hex(-1)", "FF10FFFF"},
        {"typename and vartype", u"Host.Echo TypeName(1) & TypeName(\"\") & TypeName(Null) & TypeName(Empty) & VarType(1.5)",
         "IntegerStringNullEmpty5"},
        {"isnumeric isdate isarray", u"Host.Echo IsNumeric(\"12.5\") & IsNumeric(\"x\") & IsDate(\"1/2/2003\") & IsArray(Array())",
         "TrueFalseTrueTrue"},
        {"dateserial and dateadd", u"d = DateSerial(2020, 13, 1)\nHost.Echo Year(d) & \"/\" & Month(d) & \"/\" & Day(DateAdd(\"m\", 1, #1/31/2021#))",
         "2021/1/28"},
        {"timeserial and parts", u"t = TimeSerial(13, 5, 9)\nHost.Echo Hour(t) & \":\" & Minute(t) & \":\" & Second(t)", "13:5:9"},
        {"weekday and names", u"Host.Echo Weekday(#1/3/2021#) & MonthName(2) & MonthName(3, True)", "1FebruaryMar"},
        {"datepart", u"Host.Echo DatePart(\"q\", #8/1/2020#) & DatePart(\"y\", #2/1/2020#)", "332"},
        {"formatnumber", u"Host.Echo FormatNumber(1234567.891) & \" \" & FormatNumber(0.5, 0) & \" \" & FormatNumber(-3, 1)",
         "1,234,567.89 1 -3.0"},
        {"regexp", u"Set r = New RegExp\nr.Pattern = \"(\\d+)-(\\d+)\"\nr.Global = True\n"
                   u"Set m = r.Execute(\"10-20 and 30-40\")\nHost.Echo m.Count & m(1).Value & m(0).SubMatches(1) & m(1).FirstIndex\n"
                   u"Host.Echo r.Replace(\"1-2\", \"$2+$1\") & r.Test(\"x\")",
         "230-402010|2+1False"},
        {"variables as arguments of typed members",
         u"s = \"abc\": p = \"b\"\nSet r = New RegExp\nr.Pattern = p\nHost.Echo r.Test(s) & Len(r.Replace(s, p))", "True3"},
        {"regexp ignore case via CreateObject",
         u"Set r = CreateObject(\"VBScript.RegExp\")\nr.Pattern = \"^ab\"\nr.IgnoreCase = True\nHost.Echo r.Test(\"ABc\")", "True"},
        {"dictionary",
         u"Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add \"a\", 1\nd(\"b\") = 2\nd.Item(\"a\") = d(\"a\") + 10\n"
         u"Host.Echo d.Count & d(\"a\") & d.Exists(\"b\") & d.Exists(\"z\")\nFor Each k In d: Host.Echo k & \"=\" & d(k): Next\n"
         u"d.Remove \"a\"\nHost.Echo Join(d.Keys, \",\")",
         "211TrueFalse|a=11|b=2|b"},
        {"dictionary holding objects",
         u"Set d = CreateObject(\"Scripting.Dictionary\")\nSet d(\"h\") = Host\nd(\"h\").Echo \"via item\"\n"
         u"On Error Resume Next\nd(\"x\") = Host\nHost.Echo Err.Number",
         "via item|438"},
        {"constants", u"Host.Echo Len(vbCrLf) & vbTextCompare & (vbObjectError = &H80040000)", "21True"},
    };
    RunTable(cases, std::size(cases));
}

// Counter is declared in the first Run and used again in the second, so both need the same engine.
// The first half checks the class from script, the second through raw IDispatch calls as a host
// would make them.
TEST(VBScriptLanguage, ClassesWithProperties)
{
    Engine e;
    // Count goes from 10 to 4, then 3 and 2 are added for 9; Item(2) is 18, and joining c as text
    // calls the default Describe, c1:9. Reading the private m_count gives 438. Count = -1 raises
    // error 5 ahead of the assignment, so 9 remains. Setting c to Nothing drops the last
    // reference, and Class_Terminate must run at once, before done is printed.
    ASSERT_EQ(e.Run(u"Class Counter\n"
                    u" Private m_count\n"
                    u" Public Name\n"
                    u" Private Sub Class_Initialize(): m_count = 10: Host.Echo \"init\": End Sub\n"
                    u" Private Sub Class_Terminate(): Host.Echo \"term \" & Name: End Sub\n"
                    u" Public Property Get Count(): Count = m_count: End Property\n"
                    u" Public Property Let Count(v)\n  If v < 0 Then Err.Raise 5\n  m_count = v\n End Property\n"
                    u" Public Property Get Item(i): Item = m_count * i: End Property\n"
                    u" Public Default Function Describe(): Describe = Name & \":\" & m_count: End Function\n"
                    u" Public Sub Add(n): m_count = m_count + n: End Sub\n"
                    u" Public Property Set Owner(o): Set m_owner = o: End Property\n"
                    u"End Class\n"
                    u"Set c = New Counter\n"
                    u"c.Name = \"c1\"\n"
                    u"c.Count = 4\n"
                    u"c.Add 3\n"
                    u"c.Add(2)\n"
                    u"Host.Echo c.Count & \",\" & c.Item(2) & \",\" & c\n"
                    u"Host.Echo TypeName(c) <> \"\"\n"
                    u"On Error Resume Next\n"
                    u"x = c.m_count\n"
                    u"Host.Echo Err.Number\n"
                    u"Err.Clear\n"
                    u"c.Count = -1\n"
                    u"Host.Echo Err.Number & \",\" & c.Count\n"
                    u"Set c = Nothing\n"
                    u"Host.Echo \"done\""),
              S_OK);
    EXPECT_EQ(e.host->out, "init|9,18,c1:9|True|438|5,9|term c1|done");
    EXPECT_TRUE(e.site.errors.empty());

    // The host reaches an instance through IDispatch: public members only.
    e.host->out.clear();
    // Host.Value holds the one reference left once c is Nothing, so the instance survives the
    // script. The obj pointer below borrows it and is valid until the VariantClear.
    ASSERT_EQ(e.Run(u"Set c = New Counter\nc.Name = \"c2\"\nSet Host.Value = c\nSet c = Nothing"), S_OK);
    ASSERT_EQ(e.host->value.vt, VT_DISPATCH);
    IDispatch* obj = e.host->value.pdispVal;
    DISPID count, hidden;
    // The class spells it Count, so the lookup must ignore case.
    LPOLESTR countName = const_cast<LPOLESTR>(u"count");
    LPOLESTR hiddenName = const_cast<LPOLESTR>(u"m_count");
    ASSERT_EQ(obj->GetIDsOfNames(IID_NULL, &countName, 1, 0, &count), S_OK);
    EXPECT_EQ(obj->GetIDsOfNames(IID_NULL, &hiddenName, 1, 0, &hidden), DISP_E_UNKNOWNNAME);
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = 33;
    // A property put passes the new value as an argument named DISPID_PROPERTYPUT, hence one
    // argument and one named id. putParams points at v, so the later put of -1 reuses it by
    // changing v alone.
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS putParams{&v, &put, 1, 1};
    ASSERT_EQ(obj->Invoke(count, IID_NULL, 0, DISPATCH_PROPERTYPUT, &putParams, nullptr, nullptr, nullptr), S_OK);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    CComVariant got;
    ASSERT_EQ(obj->Invoke(count, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &got, nullptr, nullptr), S_OK);
    EXPECT_EQ(got.vt, VT_I4);  // the value as the host gave it
    EXPECT_EQ(got.lVal, 33);
    // Property Let raising an error gives the caller an exception.
    v.lVal = -1;
    EXCEPINFO info{};
    EXPECT_EQ(obj->Invoke(count, IID_NULL, 0, DISPATCH_PROPERTYPUT, &putParams, nullptr, &info, nullptr),
              DISP_E_EXCEPTION);
    // Err.Raise 5 arrives as 0x800A0000 plus 5, the form that OnScriptError takes apart.
    EXPECT_EQ(info.scode, static_cast<SCODE>(0x800A0005));
    ExcepInfoClear(&info);
    // The rejected put must not have ended the instance; term c2 appears when VariantClear drops
    // the last reference, while the engine is still there to run Class_Terminate.
    EXPECT_EQ(e.host->out, "init");
    VariantClear(&e.host->value);
    EXPECT_EQ(e.host->out, "init|term c2");
}

// A program collection as a host exposes it: Item by index, Count, _NewEnum.
class Collection : public DispatchObject {
public:
    Collection()
    {
        // DISPID_VALUE makes Item the default member, so Items(1) and Items.Item(1) reach the same
        // getter. Indexes run from 0 to 2; beyond them the script sees DISP_E_BADINDEX as error 9.
        Table().Property(u"Item", DISPID_VALUE, VT_BSTR,
                         [](DispCall& c) {
                             const LONG i = c.ArgI4(0);
                             if (i < 0 || i > 2) throw DispatchError{DISP_E_BADINDEX};
                             static const char16_t* names[] = {u"one", u"two", u"three"};
                             c.Return(names[i]);
                         },
                         {}, {DispParam{VT_I4}});
        Table().Property(u"Count", DISPID_UNKNOWN, VT_I4, [](DispCall& c) { c.Return(LONG(3)); });
        // The second argument counts as 100 when left out: Sum(1) gives 101, Sum(1, 2) gives 3.
        Table().Method(u"Sum", DISPID_UNKNOWN, VT_I4, {DispParam{VT_I4}, Optional(VT_I4)}, [](DispCall& c) {
            c.Return(c.ArgI4(0) + c.ArgI4(1, 100));
        });
        Table().Method(u"Fail", DISPID_UNKNOWN, VT_EMPTY, {}, [](DispCall&) {
            throw DispatchException(0, u"it failed", u"Collection");
        });
        // For Each asks for this member by DISPID_NEWENUM and walks the IEnumVARIANT it returns.
        Table().Property(u"_NewEnum", DISPID_NEWENUM, VT_UNKNOWN, [](DispCall& c) {
            VARIANT items[3];
            const char16_t* names[] = {u"one", u"two", u"three"};
            for (int i = 0; i < 3; ++i) {
                VariantInit(&items[i]);
                items[i].vt = VT_BSTR;
                items[i].bstrVal = SysAllocString(names[i]);
            }
            IEnumVARIANT* en = nullptr;
            CreateEnumVariant(items, 3, &en);
            // The strings are freed here and the enumerator is used later, so it has to work on
            // copies of its own.
            for (auto& v : items) VariantClear(&v);
            c.Return(static_cast<IUnknown*>(en));
            en->Release();
        });
    }
};

TEST(VBScriptLanguage, ObjectsThroughIDispatch)
{
    Engine e;
    auto* coll = new Collection;
    e.AddObject(u"Items", static_cast<IDispatchEx*>(coll));
    // On Error Resume Next comes after the plain calls, so a failure in the enumeration or in Sum
    // still makes Run fail. Err.Clear separates the error of Items.Fail from that of Items(7).
    ASSERT_EQ(e.Run(u"For Each n In Items\n Host.Echo n\nNext\n"
                    u"Host.Echo Items(1) & Items.Item(2) & Items.Count\n"
                    u"Host.Echo Items.Sum(1) & \",\" & Items.Sum(1, 2)\n"
                    u"Items.Sum 5\n"
                    u"On Error Resume Next\n"
                    u"Items.Fail\n"
                    u"Host.Echo \"after \" & Err.Description & \" \" & Err.Source & \" \" & (Err.Number <> 0)\n"
                    u"Err.Clear\n"
                    u"x = Items(7)\n"
                    u"Host.Echo Err.Number\n"
                    u"Items.NoSuchMember\n"
                    u"Host.Echo Err.Number"),
              S_OK);
    // Items(1), Items.Item(2) and Items.Count run together as twothree3. Items.Sum 5 prints
    // nothing, since its result is dropped.
    EXPECT_EQ(e.host->out, "one|two|three|twothree3|101,3|after it failed Collection True|9|438");
    coll->Release();
}

}  // namespace
