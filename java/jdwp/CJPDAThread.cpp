/*
 * Keeps one record per debugged thread, keyed by the hex text of its identifier, and carries frame
 * records over from one stop to the next. The map owns the records, so a pointer from FindOrMake
 * lasts until ClearAll; one from GetFrameAt may go sooner, when MergeFrames drops that frame.
 */
#include "java/jdwp/CJPDAThread.h"

#include <map>

namespace {

std::map<std::u16string, std::unique_ptr<CJPDAThread>>& Threads()
{
    static auto* threads = new std::map<std::u16string, std::unique_ptr<CJPDAThread>>;
    return *threads;
}

} // namespace

CJPDAThread* CJPDAThread::FindOrMake(const CJPDAIdentifier& threadId)
{
    auto& slot = Threads()[std::u16string(threadId.IDToHexText().View())];
    if (!slot) slot = std::make_unique<CJPDAThread>(threadId);
    return slot.get();
}

void CJPDAThread::ClearAll() { Threads().clear(); }

void CJPDAThread::MergeFrames(std::vector<std::unique_ptr<CJPDAFrame>> frames)
{
    // With old frames c, b, a and new ones d, b, a, top first, a and b match and both counts stop
    // at 1: the result is the new d, then the old records of b and a.
    std::size_t oldLeft = m_frames.size();
    std::size_t newLeft = frames.size();
    while (oldLeft > 0 && newLeft > 0) {
        CJPDAFrame& old = *m_frames[oldLeft - 1];
        const CJPDAFrame& now = *frames[newLeft - 1];
        if (old.m_location.m_classId != now.m_location.m_classId ||
            old.m_location.m_methodId != now.m_location.m_methodId)
            break;
        old.m_location = now.m_location;
        old.m_frameId = now.m_frameId;
        --oldLeft;
        --newLeft;
    }
    // Old frames above the common bottom go; the new ones take their place.
    std::vector<std::unique_ptr<CJPDAFrame>> merged;
    for (std::size_t i = 0; i < newLeft; ++i) merged.push_back(std::move(frames[i]));
    for (std::size_t i = oldLeft; i < m_frames.size(); ++i) merged.push_back(std::move(m_frames[i]));
    m_frames = std::move(merged);
}

CJPDAFrame* CJPDAThread::GetFrameAt(int index) const
{
    if (m_frames.empty()) return nullptr;
    if (index < 0) return m_frames.front().get();
    return std::size_t(index) < m_frames.size() ? m_frames[std::size_t(index)].get() : nullptr;
}
