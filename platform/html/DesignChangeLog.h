// Change logs of a browser control's page. While a log runs, every
// notification of changes the page gives (one batch of its DOM mutations:
// text, attributes, children added or removed) becomes one record in the
// layer's own opaque form, which plays the batch again: forwards (the
// changes made once more) or backwards (the changes taken back). A record
// holds the page's nodes themselves, so it plays on the page that made it
// only. The log's script runs in the layer's own script world and leaves
// nothing in the page.
//
// Any thread may call; the page's work is carried to the control's thread.
#pragma once

#include "platform/base/windef.h"
#include "platform/com/oaidl.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace vesk::html {

class DesignChangeLog : public std::enable_shared_from_this<DesignChangeLog> {
public:
    // Called on the control's thread once for each new record, with the log.
    using Notify = std::function<void(DesignChangeLog& log)>;

    // Starts a log on the page `container` belongs to (the page's document
    // or another object the page handed over), with records that play
    // forwards or backwards. Null when the container is no object of a page
    // or its page is no longer shown.
    static std::shared_ptr<DesignChangeLog> Create(IDispatch* container, bool forward, Notify notify);
    ~DesignChangeLog();
    DesignChangeLog(const DesignChangeLog&) = delete;
    DesignChangeLog& operator=(const DesignChangeLog&) = delete;

    bool IsForward() const { return m_forward; }
    // The oldest record not read yet. Without a buffer, or with one too
    // small, only its length in bytes goes to `length` (0 when no record
    // waits); with a buffer that holds it, it is copied there and leaves the
    // log. S_OK; E_POINTER without `length`.
    HRESULT GetNextChange(BYTE* buffer, ULONG size, ULONG* length);
    // Stops logging: later changes make no records (waiting ones stay).
    void End();
    // Plays a record of this log's page: `forward` true plays it in the
    // direction it was logged in, false the other way. S_OK; E_INVALIDARG
    // for bytes that are no record of this page; E_FAIL when the page is
    // gone or did not answer.
    HRESULT ExecChange(const BYTE* record, ULONG length, bool forward);

    // The page's message for a new record of the log `id` (the layer's own).
    static void Received(int id, const std::u16string& record);

private:
    DesignChangeLog(HWND control, int id, bool forward, Notify notify)
        : m_control(control), m_id(id), m_forward(forward), m_notify(std::move(notify))
    {
    }

    HWND m_control;
    int m_id;
    bool m_forward;
    Notify m_notify;
    std::mutex m_mutex;
    std::deque<std::string> m_records; // UTF-8, oldest first
    bool m_ended = false;
};

} // namespace vesk::html
