// The archive's stored form, byte for byte against bytes written out from
// the format's rules, and the round trips back.
#include "tests/platform/mfc/TestClasses.h"

#include "platform/base/utf.h"
#include "platform/mfc/CException.h"

#include <string>

namespace {

// The expected texts are narrow literals, so wide text is turned into UTF-8 before comparing; é,
// one UTF-16 unit, becomes the two bytes C3 A9.
std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

// A program's element type with a stored form of its own.
struct Entry {
    // A CString carries its own length prefix in the archive and keeps its characters elsewhere,
    // so an Entry cannot be stored as the raw bytes of the struct.
    CString name;
    int weight = 0;
};

} // namespace

// CArray<Entry>::Serialize reaches its elements through this specialization, which must be
// declared before that use instantiates the general template. The array handles the count itself,
// so only the elements pass through here, and nCount of 0 touches nothing.
template <>
void AFXAPI SerializeElements<Entry>(CArchive& ar, Entry* pElements, INT_PTR nCount)
{
    for (INT_PTR i = 0; i < nCount; ++i) {
        // Both directions must name the members in the same order, since nothing in the stream
        // says which member comes next.
        if (ar.IsStoring()) ar << pElements[i].name << pElements[i].weight;
        else ar >> pElements[i].name >> pElements[i].weight;
    }
}

TEST(CArchiveValues, ScalarsAreLittleEndianWithoutPadding)
{
    const Bytes got = Store([](CArchive& ar) {
        // The casts choose the overload and with it the stored width: a WORD takes two bytes and a
        // LONG four, while the plain 7 goes out as a four-byte int and 'z' as one byte.
        ar << static_cast<BYTE>(0xAB) << static_cast<WORD>(0x1234) << static_cast<LONG>(-2)
           << static_cast<DWORD>(0x89ABCDEF) << 7 << static_cast<short>(-1) << 'z' << 1.5f << 1.5
           << static_cast<LONGLONG>(-3) << static_cast<ULONGLONG>(0x0102030405060708ULL) << true << false
           << static_cast<UINT>(5);
    });
    Bytes want;
    // With no padding the WORD starts at offset 1 and the LONG at offset 3. The LONG -2 is
    // 0xFFFFFFFE, so its low byte FE comes first.
    Append(want, {0xAB, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xCD, 0xAB, 0x89, 7, 0, 0, 0, 0xFF, 0xFF, 'z'});
    Append(want, {0x00, 0x00, 0xC0, 0x3F});                         // 1.5f
    Append(want, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F}); // 1.5
    Append(want, {0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    Append(want, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01});
    Append(want, {1, 0, 5, 0, 0, 0});
    EXPECT_EQ(got, want);

    BYTE by = 0;
    WORD w = 0;
    LONG l = 0;
    DWORD dw = 0;
    int i = 0;
    short s = 0;
    char c = 0;
    float f = 0;
    double d = 0;
    LONGLONG ll = 0;
    ULONGLONG ull = 0;
    // Each bool starts as the opposite of what is loaded, so a read that leaves its target alone
    // fails the test.
    bool t = false, u = true;
    UINT ui = 0;
    // The stream holds no type tags, so the targets must have the stored types in the stored
    // order. Load gives -1 when the lambda runs through without an archive exception, and
    // otherwise the exception's cause.
    EXPECT_EQ(Load(got, [&](CArchive& ar) { ar >> by >> w >> l >> dw >> i >> s >> c >> f >> d >> ll >> ull >> t >> u >> ui; }),
              -1);
    EXPECT_EQ(by, 0xAB);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(dw, 0x89ABCDEFu);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(c, 'z');
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(ll, -3);
    EXPECT_EQ(ull, 0x0102030405060708ULL);
    EXPECT_TRUE(t);
    EXPECT_FALSE(u);
    EXPECT_EQ(ui, 5u);
}

// Length prefixes at each boundary of the format, for the wide form.
TEST(CArchiveStrings, WideLengthPrefixes)
{
    struct Case {
        // Counted in UTF-16 units, not bytes: a length of 2 is followed by four bytes of text.
        int length;
        std::vector<int> prefix;
    };
    // After the marker FF FE FF, a length below 0xFF takes one byte; from 255 on, FF escapes to a
    // WORD, and then FF FF to a DWORD. 0xFFFE already needs the DWORD, because after an FF byte
    // the WORD 0xFFFE is the marker itself. The last case is 70000 = 0x11170, stored as 70 11 01
    // 00.
    const Case cases[] = {
        {0, {0xFF, 0xFE, 0xFF, 0x00}},
        {2, {0xFF, 0xFE, 0xFF, 0x02}},
        {254, {0xFF, 0xFE, 0xFF, 0xFE}},
        {255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
        {300, {0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}},
        {0xFFFD, {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        CString text;
        // Neighbouring units differ, so text shifted by a unit does not compare equal as a run of
        // one letter would.
        for (int i = 0; i < c.length; ++i) text += static_cast<TCHAR>(u'a' + i % 26);
        if (c.length > 0) text.SetAt(0, u'\u00E9'); // outside ASCII: two bytes, little-endian
        const Bytes got = Store([&](CArchive& ar) { ar << text; });
        Bytes want;
        for (int b : c.prefix) want.push_back(static_cast<BYTE>(b));
        for (int i = 0; i < c.length; ++i) AppendWord(want, text[i]);
        // A wrong prefix usually shows in the size, which stops the case here. The contents are
        // then compared as a bool, which keeps up to 140000 bytes out of the failure message.
        ASSERT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want);

        // Starting with text shows that loading replaces the old value; in the case of length 0 an
        // untouched string would otherwise pass.
        CString back(u"not empty");
        EXPECT_EQ(Load(got, [&](CArchive& ar) { ar >> back; }), -1);
        EXPECT_TRUE(back == text);
    }
}

TEST(CArchiveStrings, EightBitFormAndConversion)
{
    const std::string narrow300(300, 'x'), narrow70000(70000, 'y');
    const Bytes got =
        Store([&](CArchive& ar) { ar << std::string("abc") << std::string() << narrow300 << narrow70000; });
    Bytes want;
    // The empty string is the single byte 0 with nothing after it. 300 is 0x012C, too long for a
    // one-byte length, so FF comes first and then 2C 01.
    Append(want, {3, 'a', 'b', 'c', 0, 0xFF, 0x2C, 0x01});
    want.insert(want.end(), 300, 'x');
    Append(want, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}); // no marker: BYTE, WORD escape, DWORD
    want.insert(want.end(), 70000, 'y');
    EXPECT_TRUE(got == want);
    std::string a, b, c, d;
    EXPECT_EQ(Load(got, [&](CArchive& ar) { ar >> a >> b >> c >> d; }), -1);
    EXPECT_EQ(a, "abc");
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(c, narrow300);
    EXPECT_EQ(d, narrow70000);

    // An 8-bit string loads into a CString through the process code page
    // (UTF-8 here), and a wide one into an 8-bit string the other way.
    Bytes mixed;
    // In the 8-bit form the length counts bytes: 3 covers 'h' and the two bytes of é, which load
    // as two UTF-16 units.
    Append(mixed, {3, 'h', 0xC3, 0xA9});
    // In the wide form the length counts units: 2 means four bytes here, and the loaded 8-bit
    // string is three bytes long because é grows to two.
    Append(mixed, {0xFF, 0xFE, 0xFF, 2, 'o', 0, 0xE9, 0});
    CString wide;
    std::string eight;
    EXPECT_EQ(Load(mixed, [&](CArchive& ar) { ar >> wide >> eight; }), -1);
    EXPECT_EQ(U8(wide), "h\xC3\xA9");
    EXPECT_EQ(eight, "o\xC3\xA9");
}

TEST(CArchiveStrings, TextLinesAreCharactersWithoutPrefix)
{
    // Neither a length nor a terminator is stored, so a reader can find the lines only by their
    // ends and by the end of the data.
    const Bytes got = Store([](CArchive& ar) { ar.WriteString(u"ab\r\nc\n\rd"); });
    Bytes want;
    for (char16_t ch : std::u16string(u"ab\r\nc\n\rd")) AppendWord(want, ch);
    EXPECT_EQ(got, want);

    std::vector<std::string> lines;
    EXPECT_EQ(Load(got,
                   [&](CArchive& ar) {
                       // ReadString must tell an empty line from the end of the data through its
                       // result, not through the text, or this loop would stop at the empty line
                       // and miss "d".
                       CString line;
                       while (ar.ReadString(line)) lines.push_back(U8(line));
                   }),
              -1);
    // CR LF counts as one end, LF alone and CR alone as one each. So "\n\r" is two ends with an
    // empty line between them, and "d" is returned although no line end follows it.
    EXPECT_EQ(lines, (std::vector<std::string>{"ab", "c", "", "d"}));

    // The buffer form stores at most nMax characters; the rest of a long
    // line is the next call's.
    std::vector<std::string> pieces;
    EXPECT_EQ(Load(got,
                   [&](CArchive& ar) {
                       // There is room for one character and the terminator, matching nMax of 1.
                       // Of "ab\r\n" the calls return "a", "b" and then "" for the line end; "c\n"
                       // gives "c" and "", the lone CR gives "", and after "d" the data is over.
                       TCHAR buffer[2];
                       while (ar.ReadString(buffer, 1)) pieces.push_back(vesk::Utf16ToUtf8(buffer));
                   }),
              -1);
    // ("" after a piece that filled the buffer is the end of its line.)
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "b", "", "c", "", "", "d"}));
}

TEST(CArchiveStrings, LineEndAcrossTheBuffer)
{
    // The CR is the last unit of the first 4096-byte block, its LF the
    // first of the next; then a lone CR at the next boundary.
    std::u16string text(2047, u'a');
    text += u"\r\nb";
    // The text so far is 2050 units, and 2045 more make 4095. The CR that follows therefore fills
    // bytes 8190 and 8191, the end of the second block, and 'd' opens the third. The reader has to
    // look into the next block for an LF and must leave 'd' unread when it finds none.
    text += std::u16string(4096 / 2 - 3, u'c');
    text += u"\rd";
    const Bytes got = Store([&](CArchive& ar) { ar.WriteString(text.c_str()); });
    std::vector<std::size_t> lengths;
    std::string last;
    EXPECT_EQ(Load(got,
                   [&](CArchive& ar) {
                       CString line;
                       while (ar.ReadString(line)) {
                           lengths.push_back(static_cast<std::size_t>(line.GetLength()));
                           last = U8(line);
                       }
                   }),
              -1);
    // The second line is the 'b' and 2045 times 'c', 2046 units. An LF missed at the first
    // boundary would show up as an extra empty line.
    EXPECT_EQ(lengths, (std::vector<std::size_t>{2047, 1 + 4096 / 2 - 3, 1}));
    EXPECT_EQ(last, "d");
}

TEST(CArchiveCounts, WordThenDwordThenQword)
{
    const Bytes got = Store([](CArchive& ar) {
        ar.WriteCount(5);
        ar.WriteCount(0xFFFE);
        // This value would fit a WORD, but as a WORD it is the escape, so it takes six bytes: FF
        // FF and then the DWORD 0x0000FFFF.
        ar.WriteCount(0xFFFF);
        ar.WriteCount(0x12345);
        ar.WriteCount(0x100000000ULL);
    });
    Bytes want;
    Append(want, {5, 0, 0xFE, 0xFF});
    Append(want, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00});
    Append(want, {0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00});
    // Two escapes in a row, a WORD and a DWORD of all ones, lead to the eight-byte count, 14 bytes
    // in total.
    Append(want, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0});
    EXPECT_EQ(got, want);
    // The last count needs 33 bits, so this test relies on DWORD_PTR being 64 bits wide.
    std::vector<DWORD_PTR> counts;
    EXPECT_EQ(Load(got,
                   [&](CArchive& ar) {
                       for (int i = 0; i < 5; ++i) counts.push_back(ar.ReadCount());
                   }),
              -1);
    EXPECT_EQ(counts, (std::vector<DWORD_PTR>{5, 0xFFFE, 0xFFFF, 0x12345, 0x100000000ULL}));
}

TEST(CArchiveCounts, ArrayOfMoreThanFFFFElements)
{
    CDWordArray a;
    a.SetSize(0x10001);
    for (INT_PTR i = 0; i < a.GetSize(); ++i) a[i] = static_cast<DWORD>(i * 3);
    const Bytes got = Store([&](CArchive& ar) { a.Serialize(ar); });
    // The six bytes are the WORD escape and the DWORD count; 65537 elements of four bytes follow,
    // 262154 bytes altogether.
    ASSERT_EQ(got.size(), 6u + 0x10001u * 4);
    // The escape, the count 0x00010001 with its low byte first, and then element 0, whose value is
    // 0.
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 10), (Bytes{0xFF, 0xFF, 0x01, 0x00, 0x01, 0x00, 0, 0, 0, 0}));
    CDWordArray back;
    EXPECT_EQ(Load(got, [&](CArchive& ar) { back.Serialize(ar); }), -1);
    ASSERT_EQ(back.GetSize(), 0x10001);
    EXPECT_EQ(back[0x10000], 0x30000u);
}

// --- Objects -----------------------------------------------------------------------

TEST(CArchiveObjects, TwoObjectsOfOneClassAndASharedReference)
{
    CTestPoint a(1, 2), b(-1, 3);
    // The archive knows objects by address. At its first appearance a pointer brings its class and
    // contents into the stream, and after that only its number, so the second &a costs two bytes.
    // The cast on the null pointer selects the CObject* overload.
    const Bytes got = Store([&](CArchive& ar) { ar << &a << &b << &a << static_cast<CObject*>(nullptr); });
    Bytes want;
    AppendNewClass(want, 1, "CTestPoint"); // class number 1
    AppendPoint(want, 1, 2);               // object number 2
    AppendWord(want, 0x8001);              // class 1 again
    AppendPoint(want, -1, 3);              // object number 3
    AppendWord(want, 2);                   // a reference to object 2
    AppendWord(want, 0);                   // NULL
    EXPECT_EQ(got, want);

    // p4 starts out pointing at a real object, to show that a stored NULL overwrites the target.
    CObject *p1 = nullptr, *p2 = nullptr, *p3 = nullptr, *p4 = &a;
    EXPECT_EQ(Load(got, [&](CArchive& ar) { ar >> p1 >> p2 >> p3 >> p4; }), -1);
    ASSERT_TRUE(p1 && p2);
    EXPECT_EQ(p1, p3) << "the same object, not a copy";
    EXPECT_EQ(p4, nullptr);
    auto* q1 = DYNAMIC_DOWNCAST(CTestPoint, p1);
    auto* q2 = DYNAMIC_DOWNCAST(CTestPoint, p2);
    ASSERT_TRUE(q1 && q2);
    EXPECT_EQ(q1->x, 1);
    EXPECT_EQ(q2->x, -1);
    EXPECT_EQ(q2->y, 3);
    // Four pointers were loaded but only two objects made, and they belong to the caller. p3 is p1
    // and must not be deleted as well.
    delete p1;
    delete p2;
}

TEST(CArchiveObjects, ObArrayOfMixedClasses)
{
    CTestPoint p(5, 6), q(7, 8);
    CTestName n(u"hi");
    CObArray arr;
    arr.Add(&p);
    arr.Add(&n);
    arr.Add(&q);
    arr.Add(&p);
    arr.Add(nullptr);
    // Going through << makes the array an object in its own right, with a class record and a
    // number; calling its Serialize directly would write only the count and the elements.
    const Bytes got = Store([&](CArchive& ar) { ar << &arr; });
    Bytes want;
    AppendNewClass(want, 0, "CObArray"); // class 1, the array is object 2
    AppendWord(want, 5);                 // count
    AppendNewClass(want, 1, "CTestPoint"); // class 3
    AppendPoint(want, 5, 6);             // object 4
    AppendNewClass(want, 2, "CTestName"); // class 5: the schema without the versionable bit
    AppendShortWide(want, "hi");         // object 6
    AppendWord(want, 0x8003);            // class 3
    AppendPoint(want, 7, 8);             // object 7
    AppendWord(want, 4);                 // p again
    AppendWord(want, 0);                 // NULL
    EXPECT_EQ(got, want);

    CObArray* back = nullptr;
    EXPECT_EQ(Load(got, [&](CArchive& ar) { ar >> back; }), -1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetSize(), 5);
    EXPECT_TRUE(back->GetAt(0)->IsKindOf(RUNTIME_CLASS(CTestPoint)));
    EXPECT_EQ(U8(static_cast<CTestName*>(back->GetAt(1))->name), "hi");
    EXPECT_EQ(static_cast<CTestName*>(back->GetAt(1))->loadedSchema, 2u);
    EXPECT_EQ(static_cast<CTestPoint*>(back->GetAt(2))->y, 8);
    EXPECT_EQ(back->GetAt(3), back->GetAt(0));
    EXPECT_EQ(back->GetAt(4), nullptr);
    // Elements 0 to 2 are the distinct objects, 3 repeats element 0 and 4 is null. The array holds
    // bare pointers, so deleting it would leave the objects behind.
    for (int i = 0; i < 3; ++i) delete back->GetAt(i);
    delete back;
}

TEST(CArchiveObjects, GraphWithBackReferences)
{
    {
        CTestNode root(u"root");
        // Neither child is deleted in this test. The final count of 0 requires a node to delete
        // its children but not the target of its link, which would otherwise be freed twice.
        auto* left = new CTestNode(u"left");
        auto* right = new CTestNode(u"right");
        root.children.Add(left);
        root.children.Add(right);
        left->link = right;  // forward reference
        right->link = &root; // back to the object being stored
        // The root needs its number before its contents are written; only then does right's link
        // to it become a reference instead of storing the root again without end.
        const Bytes got = Store([&](CArchive& ar) { ar << &root; });

        CTestNode* back = nullptr;
        EXPECT_EQ(Load(got, [&](CArchive& ar) { ar >> back; }), -1);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->children.GetSize(), 2);
        auto* l = static_cast<CTestNode*>(back->children[0]);
        auto* r = static_cast<CTestNode*>(back->children[1]);
        EXPECT_EQ(U8(l->label), "left");
        EXPECT_EQ(l->link, r);
        EXPECT_EQ(r->link, back);
        EXPECT_EQ(back->link, nullptr);
        // This one delete has to free the whole loaded graph, the two children included.
        delete back;
    }
    EXPECT_EQ(CTestNode::alive, 0);
}

TEST(CArchiveObjects, VersionableSchemaLoadsOlderObjects)
{
    // A CTestName stored by schema 1 (a LONG where the name is now).
    Bytes old;
    AppendNewClass(old, 1, "CTestName");
    AppendDword(old, 42);
    // The tag is the class number 1 with the high bit set and has no room for a schema, so the
    // reader must remember the schema along with the class.
    AppendWord(old, 0x8001); // a second object of the same class keeps schema 1
    AppendDword(old, 43);
    CObject *a = nullptr, *b = nullptr;
    EXPECT_EQ(Load(old, [&](CArchive& ar) { ar >> a >> b; }), -1);
    auto* na = DYNAMIC_DOWNCAST(CTestName, a);
    auto* nb = DYNAMIC_DOWNCAST(CTestName, b);
    ASSERT_TRUE(na && nb);
    EXPECT_EQ(na->loadedSchema, 1u);
    EXPECT_EQ(U8(na->name), "#42");
    EXPECT_EQ(nb->loadedSchema, 1u);
    EXPECT_EQ(U8(nb->name), "#43");
    delete a;
    delete b;
}

TEST(CArchiveObjects, WrongSchemaIsBadSchema)
{
    Bytes newer;
    AppendNewClass(newer, 2, "CTestPoint"); // stored by a schema the class does not have
    AppendPoint(newer, 1, 1);
    CObject* ob = nullptr;
    // CTestPoint is stored with schema 1 and, unlike CTestName, accepts no other. The load ends
    // before an object reaches the caller, so ob stays null and there is nothing to delete.
    EXPECT_EQ(Load(newer, [&](CArchive& ar) { ar >> ob; }), CArchiveException::badSchema);
    EXPECT_EQ(ob, nullptr);
}

TEST(CArchiveObjects, ClassReferencesAndSchemaOfWriteClass)
{
    const Bytes got = Store([](CArchive& ar) {
        // WriteClass writes the class record alone, with no object after it. The class still takes
        // a number, which turns the second call into the reference 0x8001.
        ar.WriteClass(RUNTIME_CLASS(CTestPoint));
        ar.WriteClass(RUNTIME_CLASS(CTestPoint));
        ar.SerializeClass(RUNTIME_CLASS(CTestName));
    });
    Bytes want;
    AppendNewClass(want, 1, "CTestPoint");
    AppendWord(want, 0x8001);
    AppendNewClass(want, 2, "CTestName");
    EXPECT_EQ(got, want);

    EXPECT_EQ(Load(got,
                   [](CArchive& ar) {
                       UINT schema = 0;
                       // With a schema pointer the stored schema is handed back directly; without
                       // one, as in the next ReadClass, it is kept for GetObjectSchema.
                       EXPECT_EQ(ar.ReadClass(RUNTIME_CLASS(CTestPoint), &schema), RUNTIME_CLASS(CTestPoint));
                       EXPECT_EQ(schema, 1u);
                       EXPECT_EQ(ar.ReadClass(), RUNTIME_CLASS(CTestPoint));
                       EXPECT_EQ(ar.GetObjectSchema(), 1u);
                       // The schema can be fetched once per class read, so code that needs it
                       // twice must keep its own copy.
                       EXPECT_EQ(ar.GetObjectSchema(), static_cast<UINT>(-1)) << "reading resets it";
                       ar.SerializeClass(RUNTIME_CLASS(CTestName));
                       EXPECT_EQ(ar.GetObjectSchema(), 2u);
                   }),
              -1);
}

TEST(CArchiveObjects, MapObjectMakesLaterWritesReferences)
{
    CTestPoint doc(9, 9);
    const Bytes got = Store([&](CArchive& ar) {
        // MapObject writes nothing but gives doc the number 1, so the whole output is the WORD 1.
        ar.MapObject(&doc);
        ar << &doc;
    });
    EXPECT_EQ(got, (Bytes{0x01, 0x00}));
    CObject* back = nullptr;
    EXPECT_EQ(Load(got,
                   [&](CArchive& ar) {
                       // Numbers are given out in order, so the loading side must map its
                       // counterpart at the same point of the stream, here before the first read.
                       ar.MapObject(&doc);
                       ar >> back;
                   }),
              -1);
    // The reference resolves to the mapped object itself; nothing was allocated, so nothing is
    // deleted.
    EXPECT_EQ(back, &doc);
}

TEST(CArchiveObjects, BigObjectTagsPastSevenFFE)
{
    // Class 1, points 2..0x7FFF, then a CTestName class at 0x8000 and its
    // objects from 0x8001: numbers from 0x7FFF on take the escape.
    std::vector<CTestPoint> points(0x7FFE);
    CTestName n1(u"a"), n2(u"b");
    const Bytes got = Store([&](CArchive& ar) {
        // The reference matters: a copy made in the loop could have the same address on each pass,
        // and the archive would then store the later points as references to the first.
        for (auto& p : points) ar << &p;
        // The last point has number 2 + 0x7FFE - 1 = 0x7FFF, the class CTestName 0x8000, n1 0x8001
        // and n2 0x8002.
        ar << &n1 << &n2 << &points.back() << &n1;
    });
    Bytes tail;
    AppendNewClass(tail, 2, "CTestName");
    AppendShortWide(tail, "a");
    // The WORD 0x7FFF announces a DWORD tag. In a DWORD the class bit is the top one, so class
    // 0x8000 becomes 0x80008000. The last point also needs the escape, because its number equals
    // the escape value.
    Append(tail, {0xFF, 0x7F});
    AppendDword(tail, 0x80008000); // class 0x8000
    AppendShortWide(tail, "b");
    Append(tail, {0xFF, 0x7F});
    AppendDword(tail, 0x7FFF); // the last point
    Append(tail, {0xFF, 0x7F});
    AppendDword(tail, 0x8001); // n1
    ASSERT_GT(got.size(), tail.size());
    EXPECT_EQ(Bytes(got.end() - static_cast<std::ptrdiff_t>(tail.size()), got.end()), tail);

    std::vector<CObject*> back;
    EXPECT_EQ(Load(got,
                   [&](CArchive& ar) {
                       // The four extra reads are n1, n2 and the two references to earlier
                       // objects.
                       for (std::size_t i = 0; i < points.size() + 4; ++i) {
                           CObject* ob = nullptr;
                           ar >> ob;
                           back.push_back(ob);
                       }
                   }),
              -1);
    ASSERT_EQ(back.size(), points.size() + 4);
    EXPECT_EQ(back[points.size() + 2], back[points.size() - 1]);
    EXPECT_EQ(back[points.size() + 3], back[points.size()]);
    EXPECT_EQ(U8(static_cast<CTestName*>(back[points.size() + 1])->name), "b");
    // The last two entries repeat objects found earlier in the vector, so the loop stops before
    // them.
    for (std::size_t i = 0; i < points.size() + 2; ++i) delete back[i];
}

// --- Collections ---------------------------------------------------------------------

TEST(CArchiveCollections, StoredForms)
{
    CStringList list;
    list.AddTail(CString(u"x"));
    list.AddTail(CString());
    CStringArray strings;
    strings.Add(CString(u"y"));
    CByteArray bytes;
    bytes.Add(1);
    bytes.Add(2);
    CWordArray words;
    words.Add(0x0102);
    CMapStringToString map;
    // With a single pair the stored bytes do not depend on the order in which the map walks its
    // entries.
    map[u"k"] = u"v";
    CArray<int, int> ints;
    ints.Add(-1);
    CList<CString, const CString&> tlist;
    tlist.AddTail(CString(u"z"));
    CPtrArray pointers;
    pointers.Add(&list);

    const Bytes got = Store([&](CArchive& ar) {
        // Serialize called directly writes no class record, just the count and the elements, so
        // the loading side has to know the types and their order.
        list.Serialize(ar);
        strings.Serialize(ar);
        bytes.Serialize(ar);
        words.Serialize(ar);
        map.Serialize(ar);
        ints.Serialize(ar);
        tlist.Serialize(ar);
        pointers.Serialize(ar); // no stored form
    });
    Bytes want;
    AppendWord(want, 2);
    AppendShortWide(want, "x");
    AppendShortWide(want, "");
    AppendWord(want, 1);
    AppendShortWide(want, "y");
    // After the count 2 the bytes follow with nothing between them or after them; the next
    // collection starts at once.
    Append(want, {2, 0, 1, 2});
    Append(want, {1, 0, 0x02, 0x01});
    AppendWord(want, 1);
    AppendShortWide(want, "k");
    AppendShortWide(want, "v");
    Append(want, {1, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    AppendWord(want, 1);
    AppendShortWide(want, "z");
    EXPECT_EQ(got, want);

    CStringList list2;
    CStringArray strings2;
    CByteArray bytes2;
    CWordArray words2;
    CMapStringToString map2;
    CArray<int, int> ints2;
    CList<CString, const CString&> tlist2;
    EXPECT_EQ(Load(got,
                   [&](CArchive& ar) {
                       list2.Serialize(ar);
                       strings2.Serialize(ar);
                       bytes2.Serialize(ar);
                       words2.Serialize(ar);
                       map2.Serialize(ar);
                       ints2.Serialize(ar);
                       tlist2.Serialize(ar);
                   }),
              -1);
    ASSERT_EQ(list2.GetCount(), 2);
    EXPECT_EQ(U8(list2.GetHead()), "x");
    EXPECT_EQ(U8(strings2[0]), "y");
    EXPECT_EQ(bytes2[1], 2);
    EXPECT_EQ(words2[0], 0x0102);
    CString value;
    EXPECT_TRUE(map2.Lookup(u"k", value));
    EXPECT_EQ(U8(value), "v");
    EXPECT_EQ(ints2[0], -1);
    EXPECT_EQ(U8(tlist2.GetHead()), "z");
}

TEST(CArchiveCollections, ObjectListsAndMaps)
{
    CTestPoint p(1, 1);
    CObList obs;
    obs.AddTail(&p);
    obs.AddTail(&p);
    CMapStringToOb named;
    named[u"p"] = &p;
    // Both collections go through one archive and share its numbering: the class is 1 and the
    // point 2, so the map's value is just the WORD 2.
    const Bytes got = Store([&](CArchive& ar) {
        obs.Serialize(ar);
        named.Serialize(ar);
    });
    Bytes want;
    AppendWord(want, 2);
    AppendNewClass(want, 1, "CTestPoint");
    AppendPoint(want, 1, 1);
    AppendWord(want, 2); // the same object
    AppendWord(want, 1);
    AppendShortWide(want, "p");
    AppendWord(want, 2);
    EXPECT_EQ(got, want);

    CObList obs2;
    CMapStringToOb named2;
    EXPECT_EQ(Load(got,
                   [&](CArchive& ar) {
                       obs2.Serialize(ar);
                       named2.Serialize(ar);
                   }),
              -1);
    ASSERT_EQ(obs2.GetCount(), 2);
    EXPECT_EQ(obs2.GetHead(), obs2.GetTail());
    CObject* found = nullptr;
    EXPECT_TRUE(named2.Lookup(u"p", found));
    EXPECT_EQ(found, obs2.GetHead());
    // Both lists and the map refer to a single loaded object, and the collections do not own it,
    // so one delete is right.
    delete found;
}

TEST(CArchiveCollections, ProgramElementTypes)
{
    CArray<Entry, const Entry&> entries;
    entries.Add(Entry{CString(u"w"), 3});
    const Bytes got = Store([&](CArchive& ar) { entries.Serialize(ar); });
    Bytes want;
    AppendWord(want, 1);
    AppendShortWide(want, "w");
    AppendDword(want, 3);
    EXPECT_EQ(got, want);
    CArray<Entry, const Entry&> back;
    EXPECT_EQ(Load(got, [&](CArchive& ar) { back.Serialize(ar); }), -1);
    ASSERT_EQ(back.GetSize(), 1);
    EXPECT_EQ(back[0].weight, 3);

    // A type with no stored form (it holds memory of its own) is refused.
    CArray<std::string, const std::string&> texts;
    texts.Add("t");
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    // The refusal is a CNotSupportedException rather than an archive exception, so it is caught
    // here by its own type. MFC exceptions are thrown as pointers, and the handler frees them with
    // Delete.
    try {
        texts.Serialize(ar);
        ADD_FAILURE() << "stored a std::string byte for byte";
    } catch (CNotSupportedException* e) {
        e->Delete();
    }
    // Abort lets go of the file without writing out what is still buffered, which suits a store
    // that was broken off.
    ar.Abort();
}

TEST(CArchiveCollections, TypedObjectArrayRefusesAnotherClass)
{
    CTestName n(u"n");
    CArray<CObject*, CObject*> any;
    any.Add(&n);
    const Bytes got = Store([&](CArchive& ar) { any.Serialize(ar); });
    CArray<CTestPoint*, CTestPoint*> points;
    // The count is applied before the elements are read, so the array already has size 1 when the
    // class is refused, and its one element is still null.
    EXPECT_EQ(Load(got, [&](CArchive& ar) { points.Serialize(ar); }), CArchiveException::badClass);
    // Refused before an object was made: nothing reached the array.
    EXPECT_EQ(points.GetSize(), 1);
    EXPECT_EQ(points[0], nullptr);
}

// --- Buffering and the file --------------------------------------------------------

TEST(CArchiveFile, CloseGivesBackWhatWasReadAhead)
{
    CMemFile file;
    // Writes the low byte of i, which comes first in memory on a little-endian machine. 10000
    // bytes are more than one 4096-byte block.
    for (int i = 0; i < 10000; ++i) file.Write(&i, 1);
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        WORD w = 0;
        ar >> w;
        // Filling the buffer moves the file well past the two bytes used, so Close has to move it
        // back by the unread part; whoever reads the file next then starts at byte 2.
        ar.Close();
    }
    EXPECT_EQ(file.GetPosition(), 2u);

    // A storing archive writes its buffer out at Close, not before it fills.
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    Bytes block(100, 7);
    ar.Write(block.data(), 100);
    EXPECT_EQ(out.GetLength(), 0u);
    // This block does not fit behind the 100 buffered bytes and forces a write. How much goes out
    // now is left open, so the check asks only for one full block; the exact 5100 is due after
    // Close.
    ar.Write(Bytes(5000, 8).data(), 5000);
    EXPECT_GE(out.GetLength(), 4096u);
    ar.Close();
    EXPECT_EQ(out.GetLength(), 5100u);
}

TEST(CArchiveFile, WrongDirectionThrows)
{
    CMemFile file;
    CArchive storing(&file, CArchive::store);
    WORD w = 0;
    try {
        storing >> w;
        ADD_FAILURE() << "no exception";
    } catch (CArchiveException* e) {
        // The cause names what the archive can do, not what was tried: reading from a storing
        // archive gives writeOnly, and writing to a loading one gives readOnly.
        EXPECT_EQ(e->m_cause, CArchiveException::writeOnly);
        e->Delete();
    }
    storing.Abort();
    EXPECT_EQ(Load(Bytes{1, 2}, [](CArchive& ar) { ar << static_cast<WORD>(1); }), CArchiveException::readOnly);
}

TEST(CArchiveFile, DocumentPointerAndFileAreKept)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    EXPECT_EQ(ar.GetFile(), &file);
    EXPECT_EQ(ar.m_pDocument, nullptr);
    EXPECT_TRUE(ar.IsStoring());
    EXPECT_FALSE(ar.IsLoading());
    // Close detaches the archive from the file, so GetFile is null afterwards; the CMemFile itself
    // stays with its owner.
    ar.Close();
    EXPECT_EQ(ar.GetFile(), nullptr);
}

TEST(CArchive, TellsANewObjectFromAReferenceToAnEarlierOne)
{
    CTestPoint point(1, 2);
    const Bytes data = Store([&](CArchive& ar) {
        ar << &point << &point;
        ar << static_cast<const CObject*>(nullptr);
    });
    EXPECT_EQ(Load(data, [](CArchive& ar) {
                  CObject* first = ar.ReadObject(nullptr);
                  // The answer concerns the latest ReadObject, so it must be asked for before the
                  // next read. A reference and a NULL both count as not new.
                  EXPECT_TRUE(ar.ReadObjectWasNew());
                  CObject* again = ar.ReadObject(nullptr);
                  EXPECT_FALSE(ar.ReadObjectWasNew());
                  EXPECT_EQ(again, first);
                  EXPECT_EQ(ar.ReadObject(nullptr), nullptr);
                  EXPECT_FALSE(ar.ReadObjectWasNew());
                  // again is the same pointer, so this frees all that was loaded.
                  delete first;
              }),
              -1);
}
