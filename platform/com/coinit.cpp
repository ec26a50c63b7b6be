// Per-thread initialisation and task memory.
#include "platform/com/coinit_state.h"
#include "platform/com/objbase.h"

#include <cstdlib>

namespace {

// The model has meaning only while count is above zero.
struct ThreadState {
    int count = 0;
    DWORD model = 0;
};
thread_local ThreadState t_state;

}  // namespace

namespace vesk::com {
bool ThreadInitialized() { return t_state.count > 0; }
}  // namespace vesk::com

HRESULT CoInitializeEx(LPVOID, DWORD coInit)
{
    // Only the apartment bit is compared, so other flags never count as a change of mode.
    const DWORD model = coInit & COINIT_APARTMENTTHREADED;
    if (t_state.count > 0) {
        if (t_state.model != model) return RPC_E_CHANGED_MODE;
        // A repeated call is counted too and needs its own CoUninitialize, although it returns
        // S_FALSE.
        ++t_state.count;
        return S_FALSE;
    }
    t_state.model = model;
    t_state.count = 1;
    return S_OK;
}

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize()
{
    if (t_state.count > 0) --t_state.count;
}

HRESULT OleInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }
void OleUninitialize() { CoUninitialize(); }

// At least one byte is requested, because malloc may return null for zero and that would look like
// exhausted memory.
LPVOID CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb ? cb : 1); }
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb) { return std::realloc(pv, cb ? cb : 1); }
void CoTaskMemFree(LPVOID pv) { std::free(pv); }
