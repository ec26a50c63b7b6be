/*
 * Drives the source side of a drag. OnBeginDrag runs first: it picks the dropping and cancelling
 * buttons and may wait to see whether a press turns into a drag. While the drag runs, the system
 * calls XDropSource, which passes each question to QueryContinueDrag or GiveFeedback, and these
 * rely on the buttons and the m_bDragStarted flag set earlier.
 */
#include "platform/mfc/COleDropSource.h"

#include "platform/mfc/CWnd.h"
#include "platform/win/keyboard.h"

IMPLEMENT_DYNAMIC(COleDropSource, CCmdTarget)

// The interface the layer's DoDragDrop calls; its references are the object's.
class COleDropSource::XDropSource : public IDropSource {
public:
    explicit XDropSource(COleDropSource* owner) : owner_(owner) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDropSource) {
            *ppv = static_cast<IDropSource*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Counted on the owner, which also holds this object through its unique_ptr.
    ULONG AddRef() override { return owner_->ExternalAddRef(); }
    ULONG Release() override { return owner_->ExternalRelease(); }
    HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override { return owner_->QueryContinueDrag(escape, keys); }
    HRESULT GiveFeedback(DWORD effect) override { return owner_->GiveFeedback(effect); }

private:
    COleDropSource* owner_;
};

COleDropSource::COleDropSource() : m_xDropSource(std::make_unique<XDropSource>(this)) {}
COleDropSource::~COleDropSource() = default;

IDropSource* COleDropSource::GetInterface() { return m_xDropSource.get(); }

// Cancelling is tested before dropping, so Escape wins even when the button comes up at the same
// moment. S_OK keeps the drag going.
SCODE COleDropSource::QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState)
{
    if (bEscapePressed || (dwKeyState & m_dwButtonCancel)) return DRAGDROP_S_CANCEL;
    if (!(dwKeyState & m_dwButtonDrop)) return m_bDragStarted ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
    return S_OK;
}

SCODE COleDropSource::GiveFeedback(DROPEFFECT) { return DRAGDROP_S_USEDEFAULTCURSORS; }

BOOL COleDropSource::OnBeginDrag(CWnd* pWnd)
{
    // The button that started the drag drops; the other one cancels.
    if (::GetKeyState(VK_LBUTTON) < 0) {
        m_dwButtonDrop = MK_LBUTTON;
        m_dwButtonCancel = MK_RBUTTON;
    } else if (::GetKeyState(VK_RBUTTON) < 0) {
        m_dwButtonDrop = MK_RBUTTON;
        m_dwButtonCancel = MK_LBUTTON;
    } else {
        return FALSE;  // no button down: nothing to drag with
    }
    // Set before the early return: with no start rectangle or no window, the drag begins at once.
    m_bDragStarted = TRUE;
    if (m_rectStartDrag.IsRectNull() || !pWnd || !pWnd->m_hWnd) return TRUE;

    // Until the pointer leaves the start rectangle it may still be a click.
    m_bDragStarted = FALSE;
    HWND hWnd = pWnd->m_hWnd;
    ::SetCapture(hWnd);
    BOOL start = FALSE;
    MSG msg;
    // Ends as well when another window takes the capture; start is then still FALSE and no drag
    // follows.
    while (::GetCapture() == hWnd) {
        // WM_QUIT was taken out of the queue here, so it is posted again for the outer message
        // loop to see.
        if (::GetMessage(&msg, nullptr, 0, 0) <= 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // Mouse positions are relative to the client area of msg.hwnd and can be negative outside
        // it, so the halves are read as signed before mapping to the screen.
        if (msg.message == WM_MOUSEMOVE) {
            // The start rectangle is on the screen.
            POINT pt{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
            ::MapWindowPoints(msg.hwnd, nullptr, &pt, 1);
            if (!m_rectStartDrag.PtInRect(pt)) {
                start = TRUE;
                break;
            }
            continue;
        }
        if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP ||
            (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)) {
            // Let the window see the button come up: it was a click.
            if (msg.message != WM_KEYDOWN) {
                ::ReleaseCapture();
                ::DispatchMessage(&msg);
            }
            break;
        }
        // Other mouse messages are dropped, so the window does not act on them while the press is
        // undecided.
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    // Leaving by movement or Escape still holds the capture, which must be given up before the
    // drag proper starts.
    if (::GetCapture() == hWnd) ::ReleaseCapture();
    m_bDragStarted = start;
    return start;
}
