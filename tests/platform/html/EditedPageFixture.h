// A browser control on the test X server (VESK_TEST_DISPLAY) showing a page
// to edit: the fixture of the layer's edit-mode tests. Each test loads its
// page with LoadPage (or shows a page of its own through the control).
#pragma once

// The class table's header first: the X server fixture's system headers
// name a lock constant as the storage interfaces do.
#include "platform/com/objbase.h"

#include "platform/base/utf.h"
#include "platform/html/BrowserEngine.h"
#include "platform/html/BrowserEvents.h"
#include "platform/html/WebBrowserControl.h"
#include "tests/platform/display/XServerFixture.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace vesk::html::test {

struct Completions : BrowserEvents {
    int count = 0;
    void DocumentComplete(const std::u16string&) override { ++count; }
};

class EditedPageFixture : public XServerFixture {
protected:
    void SetUp() override
    {
        XServerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        dir_ = std::filesystem::temp_directory_path() / ("vesk-edited-page-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        ASSERT_TRUE(BrowserEngine::Register(Utf8ToUtf16((dir_ / "data").string())));
        host_ = CreateWindowEx(0, u"Static", u"host", WS_POPUP | WS_VISIBLE, 40, 40, 420, 320, nullptr, nullptr,
                               nullptr, nullptr);
        RECT rc{0, 0, 420, 320};
        control_ = WebBrowserControl::Create(host_, rc, 0xE900, &events_);
        ASSERT_NE(control_, nullptr);
    }
    void TearDown() override
    {
        if (host_ && IsWindow(host_)) DestroyWindow(host_);
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
        XServerFixture::TearDown();
    }
    // Shows the HTML as the page to edit of a file in the test's folder.
    bool LoadPage(const std::u16string& html)
    {
        const int before = events_.count;
        control_->LoadEditablePage(html, Utf8ToUtf16((dir_ / "page.html").string()));
        return display::test::PumpUntil([&] { return events_.count > before; }, 15000);
    }
    // The text the page's script gives.
    std::string Eval(std::u16string_view script)
    {
        std::u16string out;
        control_->RunScript(script, &out);
        return Utf16ToUtf8(out);
    }

    Completions events_;
    std::filesystem::path dir_;
    HWND host_ = nullptr;
    WebBrowserControl* control_ = nullptr;
};

} // namespace vesk::html::test
