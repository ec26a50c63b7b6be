// Class files: what javac writes (old and new releases, lambdas and string
// concatenation) reads back into names, member types, member lists and
// lines; every class of the runtime loads; damaged files never load and
// never read past their bytes.
#include "languages/java/CClassFile.h"

#include "languages/java/CManageZipCache.h"
#include "languages/java/Zip.h"
#include "platform/base/utf.h"
#include "tests/languages/java/JavaFixtures.h"
#include "tests/languages/java/ZipBuilder.h"
#include "tests/languages/java/MemoryTokenTree.h"

#include <minizip/unzip.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string S(const std::u16string& s) { return vesk::Utf16ToUtf8(s); }
std::u16string U(const std::string& s) { return vesk::Utf8ToUtf16(s); }

const char* kSource =
    "package p;\n"
    "public class C extends java.util.AbstractList<String> implements Runnable, java.io.Serializable {\n"
    "    public static int[] x;\n"
    "    private String name;\n"
    "    public C() {}\n"
    "    public String[] names(String s) { return null; }\n"
    "    public void run() {\n"
    "        Runnable r = () -> System.out.println(name + x.length);\n"
    "        r.run();\n"
    "    }\n"
    "    public String get(int i) { return name; }\n"
    "    public int size() { return 0; }\n"
    "    int x() { return 1; }\n"
    "}\n"
    "interface I { void m(); }\n";

// Lists the members below a root token and writes one text line for each child, with type, string
// and attribute bits, so that a whole list can be compared as a single string, order included.
std::string Members(const CClassFile& file, int require, int exclude, bool fields, bool methods, bool constructors)
{
    MemoryTokenTree tree;
    auto* list = static_cast<MemoryTokenTree::Node*>(tree.MakeToken(u"", 0, 0, u"list"));
    file.ListMembers(require, exclude, fields, methods, constructors, tree, list);
    std::string s;
    for (auto* t : list->children) s += t->type + " '" + t->string + "' " + std::to_string(t->attributes) + "\n";
    return s;
}

// Each test gets a folder of its own. TearDown also runs after a failed ASSERT, so the folder is
// removed then too.
class CClassFileTest : public ::testing::Test {
protected:
    void SetUp() override { dir = JavaFixtures::MakeTempDir("classfile"); }
    void TearDown() override { fs::remove_all(dir); }
    std::string dir;
};

TEST_F(CClassFileTest, ClassesCompiledByJavacReadBack)
{
    JavaFixtures::Write(dir + "/p/C.java", kSource);
    // The two runs give different bytecode for the same source: for release 8 javac joins strings
    // through StringBuilder, for newer releases through invokedynamic, which brings other kinds of
    // constants into the pool.
    for (const char* release : {"", "--release 8"}) {
        SCOPED_TRACE(release);
        // An empty option gives "out" and the other "out8", so the second compilation does not
        // overwrite the classes of the first.
        const std::string out = std::string("out") + (*release ? "8" : "");
        if (!JavaFixtures::Compile(dir, out, release, "p/C.java")) GTEST_SKIP() << "javac is not installed";
        CClassFile c;
        ASSERT_TRUE(c.LoadFromFile(U(dir + "/" + out + "/p/C.class").c_str()));
        EXPECT_EQ(S(c.GetClassName()), "p.C");
        EXPECT_EQ(S(c.GetPackage()), "p");
        EXPECT_EQ(S(c.GetSuperclassName()), "java.util.AbstractList");
        ASSERT_EQ(c.GetInterfaceNames().size(), 2u);
        EXPECT_EQ(S(c.GetInterfaceNames()[1]), "java.io.Serializable");
        EXPECT_EQ(S(c.GetSourceFile()), "C.java");

        // A void method such as run counts as found but has an empty type, so callers must go by
        // the return value and not by the type to tell whether a member exists.
        struct Lookup {
            const char16_t* name;
            int found;
            const char* type;
            int isMethod;
        } lookups[] = {
            {u"x", 1, "int[]", 0}, // the field before the method of that name
            {u"names", 1, "java.lang.String[]", 1},
            {u"run", 1, "", 1},
            {u"size", 1, "int", 1},
            {u"nothing", 0, "", -1},
        };
        for (const Lookup& l : lookups) {
            std::u16string type;
            // Starts at a value that stands for neither field nor method. The lookup of "nothing"
            // then shows that a miss leaves isMethod as it was.
            int isMethod = -1;
            EXPECT_EQ(c.FindMemberType(l.name, type, isMethod), l.found) << S(l.name);
            EXPECT_EQ(S(type), l.type) << S(l.name);
            EXPECT_EQ(isMethod, l.isMethod) << S(l.name);
        }

        std::u16string owner;
        EXPECT_EQ(c.FindMethodLine(9, owner), 1);
        EXPECT_EQ(S(owner), "p.C");
        EXPECT_EQ(c.FindMethodLine(4, owner), 0) << "a field's line has no code";

        // The attributes are bits: x is public and static and gets 36 = 4 + 32. Requiring 4 keeps
        // x and drops the private field name. The superclass and the interfaces come before the
        // fields, in the order of the declaration.
        EXPECT_EQ(Members(c, 4, 0, true, false, false),
                  "super ' superclass java.util.AbstractList' 4\nsuper ' interface java.lang.Runnable' 4\nsuper ' interface java.io.Serializable' 4\n"
                  "field 'x : int[]' 36\n");
        const std::string methods = Members(c, 4, 32, false, true, true);
        EXPECT_NE(methods.find("constructor 'C()' 4\n"), std::string::npos) << methods;
        EXPECT_NE(methods.find("method 'names(java.lang.String) : java.lang.String[]' 4\n"), std::string::npos) << methods;
        EXPECT_NE(methods.find("method 'get(int) : java.lang.String' 4\n"), std::string::npos) << methods;
        EXPECT_NE(methods.find("method 'x() : int' 0\n"), std::string::npos) << "package-private members have no bits and are listed";
        EXPECT_EQ(methods.find("lambda$"), std::string::npos) << "the private static lambda body is excluded";

        CClassFile i;
        ASSERT_TRUE(i.LoadFromFile(U(dir + "/" + out + "/p/I.class").c_str()));
        // The class file of an interface holds no constructor, so this entry is supplied by
        // ListMembers and not read from the methods.
        EXPECT_EQ(Members(i, 4, 0, false, false, true), "constructor 'I()' 4\n");
    }
}

TEST_F(CClassFileTest, EveryClassOfTheRuntimeLoadsFromAJar)
{
    const std::string jar = JavaFixtures::RuntimeJar(dir);
    if (jar.empty()) GTEST_SKIP() << "jimage or jar is not installed";
    Zip* zip = CManageZipCache::GetArchive(U(jar).c_str());
    ASSERT_NE(zip, nullptr);
    // The names come from a direct walk with minizip and not from the Zip under test, so an entry
    // that Zip cannot find counts as a failure.
    unzFile file = unzOpen64(jar.c_str());
    ASSERT_NE(file, nullptr);
    int classes = 0, loaded = 0;
    for (int rc = unzGoToFirstFile(file); rc == UNZ_OK; rc = unzGoToNextFile(file)) {
        char name[1024];
        if (unzGetCurrentFileInfo64(file, nullptr, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) continue;
        const std::string n = name;
        // The length is checked first because size() - 6 is unsigned and would wrap round for a
        // shorter name, and compare throws when its start lies past the end.
        if (n.size() < 6 || n.compare(n.size() - 6, 6, ".class") != 0) continue;
        ++classes;
        CClassFile c;
        if (c.LoadFromArchiveEntry(*zip, U(n).c_str())) ++loaded;
        else ADD_FAILURE() << n;
        if (n == "java/lang/String.class") EXPECT_EQ(S(c.GetClassName()), "java.lang.String");
    }
    unzClose(file);
    // Without a lower bound, a jar with hardly any classes would pass the comparison below, down
    // to 0 == 0.
    EXPECT_GT(classes, 1500);
    EXPECT_EQ(loaded, classes);
}

// A small class file built by hand: pool entries given as bytes.
struct ClassBytes {
    std::vector<uint8_t> b;
    void U1(int v) { b.push_back(static_cast<uint8_t>(v)); }
    // Class files store the high byte first. U1 keeps only the low eight bits, so 0x1234 is
    // written as 12 34.
    void U2(int v) { U1(v >> 8), U1(v); }
    // Split into two halves, high one first: 0xCAFEBABE becomes CA FE BA BE.
    void U4(uint32_t v) { U2(static_cast<int>(v >> 16)), U2(static_cast<int>(v & 0xFFFF)); }
    // A text constant is tag 1, a length of two bytes and then the bytes, so the text may have at
    // most 65535 of them.
    void Text(const std::string& s) { U1(1), U2(static_cast<int>(s.size())), b.insert(b.end(), s.begin(), s.end()); }
};

// Pool: 1 "q/Long" 2 Class#1 3 "Code" 4 "x" 5 long 6 (empty) 7 "SourceFile" 8 "Long.java" 9 "J"; one field x : long; SourceFile.
std::vector<uint8_t> HandBuilt(int badTag = 0, uint32_t attributeLength = 2)
{
    ClassBytes c;
    // The second U4 covers two fields of two bytes each: minor version 0 and major version 61,
    // which is Java 17.
    c.U4(0xCAFEBABE), c.U4(61);
    // The count is one more than the highest index: 10 stands for entries 1 to 9, as index 0 is
    // not used.
    c.U2(10);
    c.Text("q/Long"), c.U1(7), c.U2(1), c.Text("Code"), c.Text("x");
    // Tag 5 is a long, written as two halves. It takes up indexes 5 and 6, so the next constant
    // must be number 7.
    c.U1(5), c.U4(1), c.U4(2);
    // A bad tag replaces entry 7. The length of an unknown kind of constant cannot be known, so a
    // reader has no way to find entry 8 and must give up.
    if (badTag) c.U1(badTag), c.U2(0);
    else c.Text("SourceFile");
    c.Text("Long.java"), c.Text("J");
    // Flags 0x21 are public (0x01) and super (0x20). This class is entry 2, index 0 means no
    // superclass, and there are no interfaces.
    c.U2(0x21), c.U2(2), c.U2(0), c.U2(0);
    c.U2(1), c.U2(1), c.U2(4), c.U2(9), c.U2(0); // field x : long
    c.U2(0);                                     // methods
    // One attribute, named by entry 7, whose two bytes of content are the index 8. Those are the
    // last bytes of the file, so a length of 3 already reaches past the end.
    c.U2(1), c.U2(7), c.U4(attributeLength), c.U2(8);
    return c.b;
}

TEST_F(CClassFileTest, HandBuiltBytesAreReadExactly)
{
    const std::vector<uint8_t> bytes = HandBuilt();
    CClassFile c;
    ASSERT_TRUE(c.LoadFromBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(c.constantPool[5].tag, 5);
    EXPECT_EQ(c.constantPool[6].tag, 0) << "the slot after a long is empty";
    EXPECT_EQ(S(c.GetText(7)), "SourceFile") << "the next constant is read into index 7";
    EXPECT_EQ(S(c.GetSourceFile()), "Long.java");
    std::u16string type;
    int isMethod = -1;
    EXPECT_EQ(c.FindMemberType(u"x", type, isMethod), 1);
    EXPECT_EQ(S(type), "long");
    // Names are compared whole: "Code" is no "SourceFile", an empty name no "Code".
    EXPECT_EQ(S(c.GetText(3)), "Code");

    // Bytes 8 and 9 hold the pool count, after four bytes of magic and four of version. 0x9C40 is
    // 40000, far more entries than the bytes can hold and negative if taken as a signed 16-bit
    // number. The length 0xFFFFFFFF would wrap round if added to a 32-bit offset.
    struct Bad {
        const char* what;
        std::vector<uint8_t> bytes;
    } bad[] = {
        {"tag 13", HandBuilt(13)},
        {"tag 99", HandBuilt(99)},
        {"4 GB attribute", HandBuilt(0, 0xFFFFFFFFu)},
        {"attribute one byte too long", HandBuilt(0, 3)},
        {"wrong magic", [] { auto b = HandBuilt(); b[0] = 0xCB; return b; }()},
        {"pool count 0", [] { auto b = HandBuilt(); b[8] = b[9] = 0; return b; }()},
        {"pool count 40000", [] { auto b = HandBuilt(); b[8] = 0x9C, b[9] = 0x40; return b; }()},
    };
    // A refused file must leave the object answering as if empty, even where the class name had
    // been read before the fault was met, as with the attribute lengths.
    for (const Bad& b : bad) {
        CClassFile f;
        EXPECT_FALSE(f.LoadFromBytes(b.bytes.data(), b.bytes.size())) << b.what;
        EXPECT_TRUE(f.GetClassName().empty()) << b.what;
        EXPECT_EQ(f.FindMemberType(u"x", type, isMethod), 0) << b.what;
    }
}

TEST_F(CClassFileTest, PathsThatHoldNoClassStayNotLoaded)
{
    JavaFixtures::Write(dir + "/empty.class", "");
    JavaFixtures::Write(dir + "/text.class", "class C {}\n");
    // On Linux a folder can be opened for reading and only the read fails, so a successful open
    // does not yet mean there is a file.
    fs::create_directories(dir + "/folder.class");
    for (const std::string name : {"missing.class", "empty.class", "text.class", "folder.class"}) {
        CClassFile c;
        EXPECT_FALSE(c.LoadFromFile(U(dir + "/" + name).c_str())) << name;
        EXPECT_FALSE(c.IsLoaded()) << name;
    }
    CClassFile none;
    EXPECT_FALSE(none.LoadFromFile(nullptr));
}

TEST_F(CClassFileTest, DamagedFilesNeverLoadOrReadPastTheirBytes)
{
    // The hand-built sample is there in any case, so the test still has work to do where javac is
    // missing.
    std::vector<std::vector<uint8_t>> samples = {HandBuilt()};
    JavaFixtures::Write(dir + "/p/C.java", kSource);
    if (JavaFixtures::Compile(dir, "out", "", "p/C.java")) {
        std::ifstream in(dir + "/out/p/C.class", std::ios::binary);
        samples.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    for (const auto& whole : samples) {
        // Cut at every offset: each copy sits in a buffer of its own size, so
        // a read past the end is caught by the address checker.
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            std::unique_ptr<uint8_t[]> part(new uint8_t[cut ? cut : 1]);
            std::copy(whole.begin(), whole.begin() + static_cast<long>(cut), part.get());
            CClassFile f;
            // The counts and lengths in a class file announce everything that follows, and nothing
            // follows the last attribute. Each shorter copy therefore lacks something announced
            // and must be refused.
            EXPECT_FALSE(f.LoadFromBytes(part.get(), cut)) << cut;
        }
        // Every bit flipped in turn: loaded or not, queries stay in bounds.
        for (size_t i = 0; i < whole.size(); ++i)
            for (int bit = 0; bit < 8; ++bit) {
                // A fresh copy for each flip keeps the damage to a single bit; otherwise the flips
                // would add up.
                std::unique_ptr<uint8_t[]> copy(new uint8_t[whole.size()]);
                std::copy(whole.begin(), whole.end(), copy.get());
                copy[i] ^= static_cast<uint8_t>(1 << bit);
                CClassFile f;
                // The result is left open because some flips still give a well-formed file, for
                // example one that turns a letter of a name into another. The queries run after a
                // refusal as well.
                f.LoadFromBytes(copy.get(), whole.size());
                std::u16string type, owner;
                int isMethod;
                f.GetClassName(), f.GetSuperclassName(), f.GetInterfaceNames(), f.GetSourceFile();
                f.FindMemberType(u"x", type, isMethod);
                f.FindMethodLine(9, owner);
                // Listing with all three kinds turned on makes the code follow name and descriptor
                // indexes that the flipped bit may have sent to a wrong entry.
                Members(f, -1, 0, true, true, true);
            }
    }
}

TEST_F(CClassFileTest, ArchiveEntriesLoadOnlyWhenTheirRecordedSizeIsTrue)
{
    // The hand-built class stored under sizes that lie: larger ones (up to
    // the most a class may have and past it) and a smaller one.
    const std::vector<uint8_t> built = HandBuilt();
    const std::string bytes(built.begin(), built.end());
    // Every entry carries the checksum of the true bytes, so the entries differ only in their name
    // and the size they claim.
    const unsigned long crc = ZipBuilder::Crc(bytes);
    const std::string jar = dir + "/lying.jar";
    {
        // The builder lives only in this block and is gone before the jar is opened below.
        ZipBuilder zip(jar);
        zip.AddLying("q/True.class", bytes, bytes.size(), crc);
        zip.AddLying("q/Larger.class", bytes, bytes.size() + 1, crc);
        zip.AddLying("q/Huge.class", bytes, (256u << 20) - 1, crc);
        zip.AddLying("q/Beyond.class", bytes, 0xFFFFFFFFull, crc);
        zip.AddLying("q/Smaller.class", bytes, bytes.size() - 1, crc);
    }
    std::unique_ptr<Zip> archive = Zip::Open(CString(U(jar).c_str()));
    ASSERT_NE(archive, nullptr);
    struct Case {
        const char16_t* entry;
        bool loads;
    } cases[] = {{u"q/True.class", true}, {u"q/Larger.class", false}, {u"q/Huge.class", false},
                 {u"q/Beyond.class", false}, {u"q/Smaller.class", false}};
    for (const Case& c : cases) {
        CClassFile f;
        EXPECT_EQ(f.LoadFromArchiveEntry(*archive, c.entry), c.loads) << S(c.entry);
        // A refused entry must leave nothing behind: the source file is empty and not the name
        // from the bytes that were unpacked.
        EXPECT_EQ(S(f.GetSourceFile()), c.loads ? "Long.java" : "") << S(c.entry);
    }
}

} // namespace
