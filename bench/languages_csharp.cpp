// The token outline of a generated 20,000-line C# file (the CSharp script
// object's parse: namespaces, classes, fields, properties, constructors and
// methods with statements and locals), tokens kept in memory.
#include "languages/csharp/CSharpParseClassData.h"
#include "languages/java/IJavaTokenTree.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <string>

namespace {

// Tokens kept as a flat list: the benchmark measures the parse, not a tree.
class CountingTree : public IJavaTokenTree {
public:
    // The returned pointer is the token's identity for the rest of the parse. Appending to a deque
    // leaves existing elements where they are, so earlier tokens stay valid; a vector would move
    // them as it grew.
    Token MakeToken(LPCTSTR string, int, int, LPCTSTR) override
    {
        tokens.emplace_back(string);
        return &tokens.back();
    }
    void SetAttributes(Token token, int attributes) override
    {
        // The first token made counts as the root, and attributes of other tokens are dropped. At
        // least one token must exist by now, since front() needs a non-empty deque.
        if (token == &tokens.front()) rootValue = attributes;
    }
    void AddChild(Token, Token) override { ++children; }
    std::deque<std::u16string> tokens;
    int rootValue = 0; // -1 once a syntax error was met
    size_t children = 0;
};

// The decimal digits are plain ASCII, so widening each char is enough: 407 becomes u"407".
std::u16string Digits(int n)
{
    std::u16string s;
    for (char c : std::to_string(n)) s += static_cast<char16_t>(c);
    return s;
}

// About 40 lines per class, 500 classes in 25 namespaces.
std::u16string GeneratedSource(int lines)
{
    std::u16string text = u"using System;\nusing System.Collections;\nusing Col = System.Collections.ArrayList;\n\n";
    int written = 4, cls = 0;
    // The length is checked between whole classes, so the text can run past `lines`. For 20000,
    // ten classes into the 26th namespace `written` is 19,972, so an eleventh is added and it ends
    // at 20,011 with 511 classes.
    while (written < lines) {
        const std::u16string n = Digits(cls);
        // Classes 0, 20, 40 and so on open a namespace. Class 0 has no earlier one to close, and
        // the last one is closed by the return statement.
        if (cls % 20 == 0) {
            if (cls) text += u"}\n";
            text += u"namespace Generated.Part" + n + u"\n{\n";
            // The first namespace writes two lines but counts three; the brace added at the return
            // makes up the difference. Change the text and these counts together.
            written += 3;
        }
        text += u"    /// <summary>Generated class " + n + u".</summary>\n"
                u"    [Serializable]\n"
                u"    public sealed class Item" + n + u" : Base, IComparable\n"
                u"    {\n"
                u"        private int count;\n"
                u"        private readonly string name = \"item\", label = @\"a \"\"quoted\"\" label\";\n"
                u"        protected static double[] weights = new double[16];\n"
                u"        public const int Limit = 0x7f;\n"
                u"\n"
                u"        public Item" + n + u"(string name, ref int seed) : base(name)\n"
                u"        {\n"
                u"            this.name = name;\n"
                u"            seed++;\n"
                u"        }\n"
                u"\n"
                u"        public int Count { get { return count; } set { count = value; } }\n"
                u"\n"
                u"        public override string ToString() { return name + \":\" + count.ToString(); }\n"
                u"\n"
                u"        public int CompareTo(object other)\n"
                u"        {\n"
                u"            Item" + n + u" item = (Item" + n + u") other;\n"
                u"            if (item == null) return 1;\n"
                u"            else if (item.count > count) return -1;\n"
                u"            for (int i = 0; i < Limit; i++)\n"
                u"            {\n"
                u"                double w = weights[i % 16] * 2.5e-3;\n"
                u"                switch (i)\n"
                u"                {\n"
                u"                    case 1: w += 1; break;\n"
                u"                    default: break;\n"
                u"                }\n"
                u"            }\n"
                u"            try { Col list = new Col(); foreach (object o in list) { } }\n"
                u"            catch (Exception e) { throw new InvalidOperationException(\"x\", e); }\n"
                u"            return count - item.count;\n"
                u"        }\n"
                u"    }\n"
                u"\n";
        written += 39;
        ++cls;
    }
    return text + u"}\n";
}

void BM_OutlineGeneratedFile(benchmark::State& state)
{
    const std::u16string source = GeneratedSource(20000);
    int lines = 0;
    // Counted from the text, because the generator overshoots the requested 20,000.
    for (char16_t c : source) lines += c == u'\n';
    size_t tokens = 0;
    int result = 0, rootValue = 0;
    for (auto _ : state) {
        // A fresh tree for each iteration keeps tokens from piling up. Building and destroying it
        // is part of the measured time, and the results are copied out before it goes.
        CountingTree tree;
        CSharpParseClassData sink(u"", tree, source, 0, 1);
        result = ParseCSharpSource(sink);
        rootValue = tree.rootValue;
        tokens = tree.tokens.size();
        benchmark::DoNotOptimize(tokens);
    }
    // Looks at the last iteration, which parsed the same source as the others.
    if (result != 0 || rootValue != 0) state.SkipWithError("the generated file has syntax errors");
    state.counters["lines"] = lines;
    state.counters["tokens"] = static_cast<double>(tokens);
}
BENCHMARK(BM_OutlineGeneratedFile)->Unit(benchmark::kMillisecond);

} // namespace
