/*
 * Stores one result under a lock and announces it through a manual-reset event, which stays
 * signalled for late waiters.
 */
#include "java/msvm/MsvmReply.h"

#include "platform/base/handle.h"
#include "platform/base/synch.h"

MsvmReply::MsvmReply() : m_event(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}

MsvmReply::~MsvmReply() { CloseHandle(m_event); }

void MsvmReply::Complete(int error, std::vector<std::uint8_t> body)
{
    {
        std::lock_guard held(m_lock);
        m_done = true;
        m_error = error;
        m_body = std::move(body);
    }
    SetEvent(m_event);
    // Called with the lock released, so the callback can use Done, Error and Body without
    // deadlock.
    if (m_onComplete) m_onComplete();
}

bool MsvmReply::Done() const
{
    std::lock_guard held(m_lock);
    return m_done;
}

int MsvmReply::Error() const
{
    std::lock_guard held(m_lock);
    return m_error;
}

std::vector<std::uint8_t> MsvmReply::Body() const
{
    std::lock_guard held(m_lock);
    return m_body;
}
