// The frames of a thread from one stop to the next: callers that did not
// change keep their records.
#include "java/jdwp/CJPDAThread.h"

#include "java/jdwp/JDWPPacketReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A frame whose class and method identifiers are the letter's code and
// whose code index is `index`.
std::unique_ptr<CJPDAFrame> Frame(char method, std::uint32_t index)
{
    auto frame = std::make_unique<CJPDAFrame>();
    std::uint8_t bytes[8] = {0, 0, 0, 0, 0, 0, 0, std::uint8_t(method)};
    JDWPPacketReader classReader(bytes, 8), methodReader(bytes, 8);
    frame->m_location.m_classId.Read(classReader);
    frame->m_location.m_methodId.Read(methodReader);
    frame->m_location.m_indexLow = index;
    return frame;
}

std::vector<std::unique_ptr<CJPDAFrame>> Frames(const std::string& methods, std::uint32_t index = 0)
{
    std::vector<std::unique_ptr<CJPDAFrame>> frames;
    for (char m : methods) frames.push_back(Frame(m, index));
    return frames;
}

std::string Methods(const CJPDAThread& thread)
{
    std::string text;
    for (const auto& f : thread.m_frames) text += char(f->m_location.m_methodId.Bytes()[7]);
    return text;
}

TEST(CJPDAThread, MergeKeepsTheUnchangedCallers)
{
    const struct {
        const char* before;
        const char* after;
        int kept; // records kept, counted from the bottom
    } cases[] = {
        {"", "cba", 0},     // the first stop
        {"cba", "cba", 3},  // a step within the top method
        {"cba", "dcba", 3}, // a call
        {"cba", "ba", 2},   // a return
        {"cba", "xa", 1},   // a return and another call
        {"cba", "zyx", 0},  // another stack altogether
        {"cba", "", 0},
    };
    for (const auto& k : cases) {
        CJPDAThread thread(CJPDAIdentifier(JDWPIDKind::Object));
        thread.MergeFrames(Frames(k.before));
        std::vector<const CJPDAFrame*> old;
        for (const auto& f : thread.m_frames) old.push_back(f.get());
        thread.MergeFrames(Frames(k.after, 7));
        EXPECT_EQ(Methods(thread), k.after) << k.before << " -> " << k.after;
        int kept = 0;
        for (std::size_t i = 1; i <= thread.m_frames.size() && i <= old.size(); ++i)
            kept += thread.m_frames[thread.m_frames.size() - i].get() == old[old.size() - i];
        EXPECT_EQ(kept, k.kept) << k.before << " -> " << k.after;
        // Every frame stands where the new stop says.
        for (const auto& f : thread.m_frames) EXPECT_EQ(f->m_location.m_indexLow, 7u);
    }
}

TEST(CJPDAThread, FrameByIndex)
{
    CJPDAThread thread(CJPDAIdentifier(JDWPIDKind::Object));
    EXPECT_EQ(thread.GetFrameAt(-1), nullptr);
    thread.MergeFrames(Frames("cba"));
    EXPECT_EQ(thread.GetFrameAt(-1), thread.m_frames[0].get());
    EXPECT_EQ(thread.GetFrameAt(2), thread.m_frames[2].get());
    EXPECT_EQ(thread.GetFrameAt(3), nullptr);
}

} // namespace
