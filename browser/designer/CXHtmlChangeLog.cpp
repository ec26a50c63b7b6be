#include "browser/designer/CXHtmlChangeLog.h"

#include "platform/html/DesignChangeLog.h"

CXHtmlChangeLog::CXHtmlChangeLog() : m_buffer(std::make_shared<Buffer>()) {}

CXHtmlChangeLog::~CXHtmlChangeLog()
{
    if (m_log) m_log->End();
}

HRESULT CXHtmlChangeLog::BeginLog(IDispatch* container, bool forward)
{
    if (m_log) m_log->End();
    m_log.reset();
    m_started = false;
    // A new buffer: notifications of the old log still on their way land
    // in the old one.
    m_buffer = std::make_shared<Buffer>();
    // One record is read per notification and appended to the buffer.
    auto notify = [buffer = m_buffer](vesk::html::DesignChangeLog& log) {
        ULONG length = 0;
        if (FAILED(log.GetNextChange(nullptr, 0, &length)) || length == 0) return;
        std::vector<BYTE> record(length);
        if (FAILED(log.GetNextChange(record.data(), length, &length))) return;
        std::lock_guard<std::mutex> lock(buffer->mutex);
        if (buffer->bytes.empty()) buffer->firstLength = length;
        buffer->bytes.insert(buffer->bytes.end(), record.begin(), record.begin() + length);
    };
    m_log = vesk::html::DesignChangeLog::Create(container, forward, std::move(notify));
    if (!m_log) return E_INVALIDARG;
    m_started = true;
    m_forward = forward;
    return S_OK;
}

HRESULT CXHtmlChangeLog::EndLog()
{
    if (m_log) m_log->End();
    return S_OK;
}

HRESULT CXHtmlChangeLog::PlayBackward() { return PlayFirst(false); }

HRESULT CXHtmlChangeLog::PlayForward() { return PlayFirst(true); }

HRESULT CXHtmlChangeLog::PlayFirst(bool forward)
{
    if (!m_started || !m_log || m_forward != forward) return S_FALSE;
    std::vector<BYTE> first;
    {
        std::lock_guard<std::mutex> lock(m_buffer->mutex);
        first.assign(m_buffer->bytes.begin(), m_buffer->bytes.begin() + m_buffer->firstLength);
    }
    // Nothing recorded: nothing to play.
    if (first.empty()) return S_FALSE;
    // The record plays in the direction it was logged in.
    return m_log->ExecChange(first.data(), static_cast<ULONG>(first.size()), true);
}

size_t CXHtmlChangeLog::GetBufferLength() const
{
    std::lock_guard<std::mutex> lock(m_buffer->mutex);
    return m_buffer->bytes.size();
}
