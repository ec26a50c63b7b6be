// A thread of the debugged VM with the frames read when it last stopped,
// top first. Frames of callers that did not change keep their records from
// one stop to the next.
#pragma once

#include "java/jdwp/CJPDAFrame.h"
#include "java/jdwp/CJPDAIdentifier.h"

#include <memory>
#include <vector>

class CJPDAThread {
public:
    explicit CJPDAThread(const CJPDAIdentifier& threadId) : m_threadId(threadId) {}

    // The record of a thread, made on first use (socket thread only).
    static CJPDAThread* FindOrMake(const CJPDAIdentifier& threadId);
    // Forgets every thread (at the start and end of a connection).
    static void ClearAll();

    // Takes the frames of a new stop, top first. Compared from the bottom,
    // a frame of the same class and method keeps its record and takes the
    // new place; from the first difference up, the new frames replace the
    // old ones.
    void MergeFrames(std::vector<std::unique_ptr<CJPDAFrame>> frames);
    // The frame at an index from the top; the top for a negative index;
    // null past the end.
    CJPDAFrame* GetFrameAt(int index) const;

    CJPDAIdentifier m_threadId;
    std::vector<std::unique_ptr<CJPDAFrame>> m_frames;
};
