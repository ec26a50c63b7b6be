// The layer's clipboard when another program takes the system clipboard
// (a display back end reports it through vesk::ForeignClipboardChanged).
#include "platform/base/globalmem.h"
#include "platform/win/DisplayBackend.h"
#include "tests/platform/win/WinTestSupport.h"
#include "tests/platform/win/QuietDisplay.h"
#include "platform/win/messages.h"

#include <gtest/gtest.h>

#include <cstring>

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

} // namespace
