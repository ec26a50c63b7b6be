// IStream over global memory and over files.
#include "tests/platform/com/ComFixtures.h"

#include "platform/base/globalmem.h"
#include "platform/base/utf.h"

#include <cstring>
#include <filesystem>
#include <string>

using namespace comtest;

namespace {

// Runs the same IStream calls against a global memory block and against a file on disk, checking
// contents, size, position and error codes. Every stream object keeps its own position, which
// reads and writes move forward, so a test seeks back before it reads what it has just written.
// The small helpers build seek offsets, ask for the size without moving the position, and read
// from the current position to the end. Memory tests also look into the block itself, under a
// GlobalLock, while file tests work in a temporary directory made and removed around each test.
LARGE_INTEGER Offset(LONGLONG v)
{
    LARGE_INTEGER l;
    l.QuadPart = v;
    return l;
}

// STATFLAG_NONAME keeps Stat from allocating a name, so there is nothing to free here.
ULONGLONG Size(IStream* s)
{
    STATSTG st{};
    EXPECT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(st.type, static_cast<DWORD>(STGTY_STREAM));
    return st.cbSize.QuadPart;
}

// The small buffer forces several reads: "hello world" comes as 5, 5 and 1 bytes. The end shows as
// a successful read of 0 bytes, so the count has to stop the loop, not the result code. The
// position is left at the end.
std::string ReadAll(IStream* s)
{
    std::string out;
    char buf[5];
    ULONG got = 0;
    while (SUCCEEDED(s->Read(buf, sizeof buf, &got)) && got) out.append(buf, got);
    return out;
}

TEST(HGlobalStreamTest, WriteSeekReadAndTheBlockUnderneath)
{
    CComPtr<IStream> s;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
    ULONG written = 0;
    ASSERT_EQ(s->Write("hello world", 11, &written), S_OK);
    EXPECT_EQ(written, 11u);
    EXPECT_EQ(Size(s), 11u);
    ULARGE_INTEGER pos{};
    ASSERT_EQ(s->Seek(Offset(0), STREAM_SEEK_SET, &pos), S_OK);
    EXPECT_EQ(ReadAll(s), "hello world");
    // Starts non-zero to show that a read at the end really writes 0.
    ULONG got = 7;
    char c;
    EXPECT_EQ(s->Read(&c, 1, &got), S_OK) << "reading at the end is not an error";
    EXPECT_EQ(got, 0u);

    // From the end, 11 - 5 = 6, and two back from there is 4. Five back from 4 would be -1, before
    // the start, so that seek is refused.
    ASSERT_EQ(s->Seek(Offset(-5), STREAM_SEEK_END, &pos), S_OK);
    EXPECT_EQ(pos.QuadPart, 6u);
    ASSERT_EQ(s->Seek(Offset(-2), STREAM_SEEK_CUR, &pos), S_OK);
    EXPECT_EQ(pos.QuadPart, 4u);
    EXPECT_EQ(s->Seek(Offset(-5), STREAM_SEEK_CUR, &pos), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(s->Seek(Offset(0), 7, &pos), STG_E_INVALIDFUNCTION);

    HGLOBAL block = nullptr;
    // This is the stream's own block, not a copy. The stream was created to free it on release, so
    // the test only locks and unlocks it.
    ASSERT_EQ(GetHGlobalFromStream(s, &block), S_OK);
    EXPECT_EQ(GlobalSize(block), 11u);
    const char* p = static_cast<const char*>(GlobalLock(block));
    EXPECT_EQ(std::string(p, 11), "hello world");
    GlobalUnlock(block);

    // Writing past the end leaves zeros in the gap.
    ASSERT_EQ(s->Seek(Offset(13), STREAM_SEEK_SET, nullptr), S_OK);
    // The data ended at 11 and the write lands at 13, so bytes 11 and 12 are the gap and the size
    // becomes 14.
    ASSERT_EQ(s->Write("!", 1, nullptr), S_OK);
    EXPECT_EQ(Size(s), 14u);
    // Asked for again after the write, so the check does not rely on the old handle surviving the
    // growth.
    ASSERT_EQ(GetHGlobalFromStream(s, &block), S_OK);
    p = static_cast<const char*>(GlobalLock(block));
    // The length is given because the literal holds zero bytes, which would otherwise end the
    // string after "world".
    EXPECT_EQ(std::string(p, 14), std::string("hello world\0\0!", 14));
    GlobalUnlock(block);

    ULARGE_INTEGER size;
    size.QuadPart = 5;
    ASSERT_EQ(s->SetSize(size), S_OK);
    s->Seek(Offset(0), STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(ReadAll(s), "hello");
}

TEST(HGlobalStreamTest, ClonesShareDataNotPosition)
{
    CComPtr<IStream> s;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
    s->Write("abcdef", 6, nullptr);
    s->Seek(Offset(2), STREAM_SEEK_SET, nullptr);
    CComPtr<IStream> clone;
    // The clone starts at the original's position, 2, and the two move apart from then on.
    ASSERT_EQ(s->Clone(&clone), S_OK);
    EXPECT_EQ(ReadAll(clone), "cdef");
    // The clone stands at 6 after its read, so XY lands at 6 and 7. The original is still at 2 and
    // reads on into them.
    clone->Write("XY", 2, nullptr);
    EXPECT_EQ(ReadAll(s), "cdefXY") << "the original sees the clone's writes from its own place";
    s.Release();
    EXPECT_EQ(Size(clone), 8u) << "the block lives while a clone does";
}

TEST(HGlobalStreamTest, AnExistingBlockIsTheStreamAndMayOutliveIt)
{
    // A moveable block is a handle, not an address, so GlobalLock is needed to reach the bytes.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(block), "data", 4);
    GlobalUnlock(block);
    {
        CComPtr<IStream> s;
        ASSERT_EQ(CreateStreamOnHGlobal(block, FALSE, &s), S_OK);
        EXPECT_EQ(Size(s), 4u);
        EXPECT_EQ(ReadAll(s), "data");
        // ReadAll left the position at 4, so this appends and the block grows to 6 bytes under the
        // same handle.
        s->Write("++", 2, nullptr);
    }
    ASSERT_EQ(GlobalFlags(block) & GMEM_INVALID_HANDLE, 0u) << "not freed: deleteOnRelease was FALSE";
    EXPECT_EQ(GlobalSize(block), 6u);
    const char* p = static_cast<const char*>(GlobalLock(block));
    EXPECT_EQ(std::string(p, 6), "data++");
    GlobalUnlock(block);
    // The caller kept ownership by passing FALSE, so it frees the block here. GlobalFree returns
    // null on success.
    EXPECT_EQ(GlobalFree(block), nullptr);

    CComPtr<IStream> none;
    EXPECT_EQ(CreateStreamOnHGlobal(reinterpret_cast<HGLOBAL>(0x1234), FALSE, &none), E_INVALIDARG);
    CComPtr<IStream> file;
    HGLOBAL h;
    EXPECT_EQ(GetHGlobalFromStream(nullptr, &h), E_INVALIDARG);
}

class FileStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string templ = (std::filesystem::temp_directory_path() / "vesk-com-XXXXXX").string();
        // mkdtemp replaces the X characters in place, which is why the path is kept only
        // afterwards.
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        root_ = templ;
    }
    void TearDown() override
    {
        // The error_code overload reports a failed removal without throwing, so cleanup cannot
        // fail the test that way.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::u16string Path(const char* leaf) { return vesk::Utf8ToUtf16(root_ + "/" + leaf); }
    std::string root_;
};

TEST_F(FileStreamTest, RoundTripThroughAFile)
{
    const std::u16string path = Path("data.bin");
    {
        // The block's end releases this stream, so the file is closed before it is opened again
        // for reading.
        CComPtr<IStream> out;
        ASSERT_EQ(SHCreateStreamOnFileEx(path.c_str(), STGM_CREATE | STGM_WRITE, 0, TRUE, nullptr, &out), S_OK);
        ASSERT_EQ(out->Write("0123456789", 10, nullptr), S_OK);
        char c;
        // STGM_WRITE gives write access only, so even a one-byte read is refused.
        EXPECT_EQ(out->Read(&c, 1, nullptr), STG_E_ACCESSDENIED);
        EXPECT_EQ(out->Commit(STGC_DEFAULT), S_OK);
    }
    CComPtr<IStream> in;
    ASSERT_EQ(SHCreateStreamOnFile(path.c_str(), STGM_READ, &in), S_OK);
    STATSTG st{};
    ASSERT_EQ(in->Stat(&st, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(st.cbSize.QuadPart, 10u);
    ASSERT_NE(st.pwcsName, nullptr);
    EXPECT_EQ(std::u16string(st.pwcsName), u"data.bin");
    // STATFLAG_DEFAULT asks for the name, which Stat allocates and the caller must free.
    CoTaskMemFree(st.pwcsName);
    ASSERT_EQ(in->Seek(Offset(4), STREAM_SEEK_SET, nullptr), S_OK);
    EXPECT_EQ(ReadAll(in), "456789");
    EXPECT_EQ(in->Write("x", 1, nullptr), STG_E_ACCESSDENIED);
    IStream* clone = nullptr;
    EXPECT_EQ(in->Clone(&clone), E_NOTIMPL);

    // CopyTo between kinds of stream.
    in->Seek(Offset(0), STREAM_SEEK_SET, nullptr);
    CComPtr<IStream> memory;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &memory), S_OK);
    ULARGE_INTEGER cb, read, wrote;
    // Only 4 of the 10 bytes are asked for. The copy moves the memory stream's position too, so it
    // is rewound before reading.
    cb.QuadPart = 4;
    ASSERT_EQ(in->CopyTo(memory, cb, &read, &wrote), S_OK);
    EXPECT_EQ(read.QuadPart, 4u);
    EXPECT_EQ(wrote.QuadPart, 4u);
    memory->Seek(Offset(0), STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(ReadAll(memory), "0123");
}

TEST_F(FileStreamTest, CreationModesAndErrors)
{
    const std::u16string path = Path("f.txt");
    CComPtr<IStream> s;
    // Opening for reading does not create the file, so the create-new call below still finds the
    // name free.
    EXPECT_EQ(SHCreateStreamOnFile(path.c_str(), STGM_READ, &s), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    ASSERT_EQ(SHCreateStreamOnFileEx(path.c_str(), STGM_READWRITE, 0, TRUE, nullptr, &s), S_OK) << "create new";
    s->Write("abc", 3, nullptr);
    ULARGE_INTEGER size;
    size.QuadPart = 1;
    ASSERT_EQ(s->SetSize(size), S_OK);
    EXPECT_EQ(Size(s), 1u);
    // Closes the file and empties the pointer before it is filled again.
    s.Release();
    // TRUE without STGM_CREATE insists on a new file, so an existing one is an error. FALSE in the
    // next call opens it and keeps its single byte.
    EXPECT_EQ(SHCreateStreamOnFileEx(path.c_str(), STGM_READWRITE, 0, TRUE, nullptr, &s),
              HRESULT_FROM_WIN32(ERROR_FILE_EXISTS));
    ASSERT_EQ(SHCreateStreamOnFileEx(path.c_str(), STGM_READWRITE, 0, FALSE, nullptr, &s), S_OK) << "open existing";
    EXPECT_EQ(ReadAll(s), "a");
    s.Release();
    ASSERT_EQ(SHCreateStreamOnFileEx(path.c_str(), STGM_CREATE | STGM_READWRITE, 0, FALSE, nullptr, &s), S_OK);
    EXPECT_EQ(Size(s), 0u) << "STGM_CREATE truncates";
    s.Release();
    EXPECT_EQ(SHCreateStreamOnFile(u"", STGM_READ, &s), E_INVALIDARG);
}

}  // namespace
