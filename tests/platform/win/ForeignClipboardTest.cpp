// The layer's clipboard when another program takes the system clipboard
// (a display back end reports it through vesk::ForeignClipboardChanged).
#include "platform/base/globalmem.h"
#include "platform/win/DisplayBackend.h"
#include "tests/platform/win/WinTestSupport.h"
#include "tests/platform/win/QuietDisplay.h"
#include "platform/win/messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// A display whose clipboard seam plays another program holding some text.
class ForeignSeam : public vesk::ClipboardSeam {
public:
    std::u16string text = u"foreign \u00e9";
    int reads = 0;
    std::vector<UINT> ForeignFormats() override { return {CF_UNICODETEXT}; }
    bool ForeignData(UINT format, std::vector<BYTE>* data) override
    {
        if (format != CF_UNICODETEXT) return false;
        ++reads;
        data->resize((text.size() + 1) * 2);
        std::memcpy(data->data(), text.c_str(), data->size());
        return true;
    }
};

class ForeignDisplay : public QuietDisplay {
public:
    ForeignSeam seam;
    vesk::ClipboardSeam* Clipboard() override { return &seam; }
};

struct ForeignClipboard : ::testing::Test, wintest::WinTest {
    void SetUp() override
    {
        previous = vesk::CurrentDisplayBackend();
        vesk::SetDisplayBackend(&display);
        owner = Make(WS_OVERLAPPEDWINDOW);
    }
    void TearDown() override
    {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
        vesk::ForeignClipboardChanged();
        vesk::SetDisplayBackend(previous);
    }
    void PutText(const std::u16string& s)
    {
        ASSERT_TRUE(OpenClipboard(owner));
        EmptyClipboard();
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (s.size() + 1) * 2);
        std::memcpy(GlobalLock(h), s.c_str(), (s.size() + 1) * 2);
        GlobalUnlock(h);
        SetClipboardData(CF_UNICODETEXT, h);
        CloseClipboard();
    }
    std::u16string Text(UINT format = CF_UNICODETEXT)
    {
        if (!OpenClipboard(owner)) return u"<not open>";
        HANDLE h = GetClipboardData(format);
        std::u16string r = u"<none>";
        if (h && format == CF_UNICODETEXT) r = static_cast<const char16_t*>(GlobalLock(h));
        if (h && format == CF_TEXT) {
            const char* p = static_cast<const char*>(GlobalLock(h));
            r.assign(p, p + std::strlen(p));
        }
        if (h) GlobalUnlock(h);
        CloseClipboard();
        return r;
    }
    ForeignDisplay display;
    vesk::DisplayBackend* previous = nullptr;
    HWND owner = nullptr;
};

TEST_F(ForeignClipboard, AnotherProgramsCopyReplacesOursAndTellsTheOwner)
{
    PutText(u"ours");
    EXPECT_EQ(Text(), u"ours");
    wintest::MessageLog::Get().Clear();
    vesk::ForeignClipboardChanged();
    wintest::Pump();
    EXPECT_EQ(wintest::MessageLog::Get().Count(owner, WM_DESTROYCLIPBOARD), 1);
    EXPECT_EQ(Text(), u"foreign \u00e9");
    // Both text forms come from the foreign text, whichever is asked first.
    EXPECT_EQ(Text(CF_TEXT).substr(0, 8), u"foreign ");
    EXPECT_EQ(GetClipboardOwner(), nullptr);
}

TEST_F(ForeignClipboard, WhatWasReadOfTheOldForeignContentsIsNotServedAgain)
{
    vesk::ForeignClipboardChanged();
    EXPECT_EQ(Text(), u"foreign \u00e9");
    display.seam.text = u"second copy";
    vesk::ForeignClipboardChanged();
    EXPECT_EQ(Text(), u"second copy");
}

TEST_F(ForeignClipboard, AChangeWhileOpenWaitsForTheClose)
{
    PutText(u"ours");
    ASSERT_TRUE(OpenClipboard(owner));
    vesk::ForeignClipboardChanged();
    HANDLE h = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(h))), u"ours") << "the reader's handle stays good";
    GlobalUnlock(h);
    CloseClipboard();
    EXPECT_EQ(Text(), u"foreign \u00e9");

    // A program that writes while the change is pending keeps what it wrote.
    ASSERT_TRUE(OpenClipboard(owner));
    vesk::ForeignClipboardChanged();
    EmptyClipboard();
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 8);
    std::memcpy(GlobalLock(mem), u"new", 8);
    GlobalUnlock(mem);
    SetClipboardData(CF_UNICODETEXT, mem);
    CloseClipboard();
    EXPECT_EQ(Text(), u"new");
}

// A back end that answers another program's data on its own thread, which
// meanwhile asks what the clipboard holds (as the user interface does when it
// updates its Paste commands). The read answers only after that question was
// answered too, or gives up after a while.
class AnsweringSeam : public vesk::ClipboardSeam {
public:
    std::vector<UINT> ForeignFormats() override { return {CF_UNICODETEXT}; }
    bool ForeignData(UINT format, std::vector<BYTE>* data) override
    {
        if (format != CF_UNICODETEXT) return false;
        std::unique_lock lock(mu);
        reading = true;
        changed.notify_all();
        answeredFirst = changed.wait_for(lock, std::chrono::seconds(5), [&] { return asked; });
        const std::u16string text = u"from the other program";
        data->resize((text.size() + 1) * 2);
        std::memcpy(data->data(), text.c_str(), data->size());
        return true;
    }
    std::mutex mu;
    std::condition_variable changed;
    bool reading = false;
    bool asked = false;
    bool answeredFirst = false;
};

class AnsweringDisplay : public QuietDisplay {
public:
    AnsweringSeam seam;
    vesk::ClipboardSeam* Clipboard() override { return &seam; }
};

// A worker that reads another program's text does not hold the clipboard's
// store while it waits for the display: the display's thread can still ask
// what the clipboard holds, and the worker gets the text.
TEST(ForeignClipboardRead, AWorkersReadLeavesTheStoreFreeWhileItWaits)
{
    AnsweringDisplay display;
    vesk::DisplayBackend* previous = vesk::CurrentDisplayBackend();
    vesk::SetDisplayBackend(&display);
    vesk::ForeignClipboardChanged();
    std::u16string read;
    std::thread worker([&] {
        if (!OpenClipboard(nullptr)) return;
        if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
            read = static_cast<const char16_t*>(GlobalLock(h));
            GlobalUnlock(h);
        }
        CloseClipboard();
    });
    {
        std::unique_lock lock(display.seam.mu);
        ASSERT_TRUE(display.seam.changed.wait_for(lock, std::chrono::seconds(5), [&] { return display.seam.reading; }));
    }
    // Asked while the worker's read waits.
    const BOOL available = IsClipboardFormatAvailable(CF_UNICODETEXT);
    {
        std::lock_guard lock(display.seam.mu);
        display.seam.asked = true;
    }
    display.seam.changed.notify_all();
    worker.join();
    EXPECT_TRUE(available);
    EXPECT_TRUE(display.seam.answeredFirst) << "the question waited for the worker's read";
    EXPECT_EQ(read, u"from the other program");
    vesk::ForeignClipboardChanged();
    vesk::SetDisplayBackend(previous);
}

} // namespace
