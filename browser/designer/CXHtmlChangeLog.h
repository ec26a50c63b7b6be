// The designer's change log class ("Editors.XHtmlChangeLog", made through
// COM by scripts): it records the changes of a page's markup from BeginLog
// to EndLog, one record per change notification the page gives, and plays
// the first record back: PlayBackward for a log started backwards (the
// change taken back), PlayForward for one started forwards (the change made
// again). A playback in the other direction does nothing and answers S_FALSE.
#pragma once

#include "platform/base/windef.h"
#include "platform/com/oaidl.h"

#include <memory>
#include <mutex>
#include <vector>

namespace vesk::html {
class DesignChangeLog;
}

class CXHtmlChangeLog {
public:
    CXHtmlChangeLog();
    ~CXHtmlChangeLog();
    CXHtmlChangeLog(const CXHtmlChangeLog&) = delete;
    CXHtmlChangeLog& operator=(const CXHtmlChangeLog&) = delete;

    // Starts logging the changes of the page `container` belongs to (its
    // document, as a script has it), forwards or backwards; a log already
    // running ends and its records go. E_INVALIDARG when the container is no
    // page's object or its page is gone.
    HRESULT BeginLog(IDispatch* container, bool forward);
    // Stops logging; the records stay to be played. S_OK.
    HRESULT EndLog();
    HRESULT PlayBackward();
    HRESULT PlayForward();

    // The change buffer: the records read so far, oldest first.
    size_t GetBufferLength() const;

private:
    HRESULT PlayFirst(bool forward);

    // Shared with the log's notifications, which come on the page's thread.
    struct Buffer {
        mutable std::mutex mutex;
        std::vector<BYTE> bytes;
        ULONG firstLength = 0; // the first record's length; 0 while there is none
    };
    std::shared_ptr<Buffer> m_buffer;
    bool m_started = false;
    bool m_forward = false;
    // Records until EndLog, plays its page's records after it.
    std::shared_ptr<vesk::html::DesignChangeLog> m_log;
};
