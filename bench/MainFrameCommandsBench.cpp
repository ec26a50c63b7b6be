// The main window's script accelerators with 5,000 keyed commands: building
// the accelerator table again after a change (target: under 5 ms) and one
// keystroke through the main window's pre-translation (target: under 20 us),
// for a key the last command has and for a key no command has.
#include "mainframe/CMainFrame.h"
#include "platform/win/keyboard.h"
#include "platform/win/winuser.h"
#include "scriptobjects/data/CXCommand.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kCommands = 5000;

// A main window object whose table holds kCommands commands, each with a
// key (Ctrl, Alt and Shift over letters and function keys), attached to a
// plain window so that a translated key has somewhere to go.
struct KeyedFrame {
    std::unique_ptr<CMainFrame> frame = std::make_unique<CMainFrame>();
    HWND window = nullptr;
    UINT lastKey = 0;
    int lastModifiers = 0;

    KeyedFrame()
    {
        static const unsigned keys[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M',
                                        VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9};
        for (int i = 0; i < kCommands; ++i) {
            auto* c = new CXCommand;
            c->m_strName.Format(u"command %d", i);
            c->m_strPath = u"/bench/none.script";
            c->m_strKeyText = u"keys";
            c->m_nModifiers = 1 + (i % 7);
            c->m_nVirtualKey = keys[(i / 7) % std::size(keys)];
            frame->AssignCommandId(c);
            lastKey = c->m_nVirtualKey;
            lastModifiers = c->m_nModifiers;
        }
        window = ::CreateWindowEx(0, u"Static", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        frame->Attach(window);
    }
    ~KeyedFrame()
    {
        frame->Detach();
        ::DestroyWindow(window);
    }
};

void BM_RebuildAcceleratorTable(benchmark::State& state)
{
    KeyedFrame keyed;
    for (auto _ : state) {
        keyed.frame->SetAcceleratorsDirty();
        keyed.frame->BuildAcceleratorTable();
        benchmark::DoNotOptimize(keyed.frame->ScriptAccelerators());
    }
    if (keyed.frame->AcceleratorCount() != kCommands) state.SkipWithError("not every key entered the table");
}
BENCHMARK(BM_RebuildAcceleratorTable)->Unit(benchmark::kMillisecond);

void TranslateKey(benchmark::State& state, bool known)
{
    KeyedFrame keyed;
    keyed.frame->BuildAcceleratorTable();
    BYTE keys[256] = {};
    if (known) {
        if (keyed.lastModifiers & 1) keys[VK_MENU] = 0x80;
        if (keyed.lastModifiers & 2) keys[VK_CONTROL] = 0x80;
        if (keyed.lastModifiers & 4) keys[VK_SHIFT] = 0x80;
    } else {
        keys[VK_CONTROL] = 0x80;
    }
    ::SetKeyboardState(keys);
    const UINT vk = known ? keyed.lastKey : VK_F12;
    const UINT message = (keys[VK_MENU] & 0x80) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    int taken = 0;
    for (auto _ : state) {
        MSG msg{keyed.window, message, vk, 0x00010001, 0, {0, 0}};
        taken += keyed.frame->PreTranslateMessage(&msg) ? 1 : 0;
    }
    if (known && taken == 0) state.SkipWithError("the key was not translated");
    BYTE none[256] = {};
    ::SetKeyboardState(none);
}

void BM_TranslateBoundKey(benchmark::State& state) { TranslateKey(state, true); }
void BM_TranslateUnboundKey(benchmark::State& state) { TranslateKey(state, false); }
BENCHMARK(BM_TranslateBoundKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TranslateUnboundKey)->Unit(benchmark::kMicrosecond);

} // namespace
