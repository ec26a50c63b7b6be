// A file over a COM stream: what goes through it lands in the stream at the
// stream's own position, an archive on it gives back what it read ahead, and
// a file without a stream refuses instead of crashing.
#include "platform/com/objidl.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CFileException.h"
#include "platform/mfc/COleStreamFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ULONGLONG At(IStream* stream)
{
    LARGE_INTEGER none{};
    ULARGE_INTEGER at{};
    stream->Seek(none, STREAM_SEEK_CUR, &at);
    return at.QuadPart;
}

// The cause of the file exception a call throws; -1 when it throws none.
template <class Call>
int CauseOf(Call call)
{
    try {
        call();
    } catch (CFileException* e) {
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

TEST(COleStreamFileTest, ReadsWritesAndSeeksTheStreamItself)
{
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    {
        COleStreamFile file(stream);
        file.Write("hello world", 11);
        EXPECT_EQ(At(stream), 11u);
        EXPECT_EQ(file.GetLength(), 11u);
        EXPECT_EQ(file.Seek(-5, CFile::end), 6u);
        char buffer[16] = {};
        EXPECT_EQ(file.Read(buffer, sizeof buffer), 5u) << "fewer bytes only at the end";
        EXPECT_EQ(std::string(buffer), "world");
        EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
        EXPECT_EQ(file.Seek(2, CFile::begin), 2u);
        EXPECT_EQ(file.Seek(1, CFile::current), 3u);
        EXPECT_EQ(file.GetPosition(), 3u);
        file.SetLength(4);
        EXPECT_EQ(file.GetLength(), 4u);
        EXPECT_EQ(CauseOf([&] { file.Seek(-10, CFile::begin); }), CFileException::badSeek);
        // The stream outlives the file that let it go.
        IStream* taken = file.Detach();
        EXPECT_EQ(taken, stream);
        taken->Release();
        EXPECT_EQ(CauseOf([&] { file.Read(buffer, 1); }), CFileException::fileNotFound);
        EXPECT_EQ(CauseOf([&] { file.GetLength(); }), CFileException::fileNotFound);
    }
    EXPECT_EQ(At(stream), 3u);
    stream->Release();
}

TEST(COleStreamFileTest, AClosedArchiveLeavesTheStreamAfterWhatItTook)
{
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    {
        COleStreamFile file(stream);
        CArchive ar(&file, CArchive::store, 4096);
        ar << static_cast<int32_t>(7) << static_cast<int32_t>(8);
        ar.Close();
    }
    const std::string more(10000, 'z');
    stream->Write(more.data(), static_cast<ULONG>(more.size()), nullptr);
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    {
        COleStreamFile file(stream);
        CArchive ar(&file, CArchive::load, 4096);
        int32_t first = 0;
        ar >> first;
        EXPECT_EQ(first, 7);
        // The archive has read a buffer ahead; what is left counts it.
        EXPECT_EQ(ar.BytesLeft(), 4u + more.size());
        ar.Close();
    }
    EXPECT_EQ(At(stream), 4u);
    stream->Release();
}

} // namespace
