// A program check fixture for the HTML designer: an HTML file opened on its
// Design page (a yellow paragraph shows when the page is there), scripts run
// by Ctrl+Shift+F6 that report through settings, and pixel counts.
#pragma once

#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace progtest {

class DesignerPageFixture : public ProgramTest {
protected:
    // A page with a yellow paragraph; `extra` stands after it in the body.
    static std::string PageWith(const std::string& extra)
    {
        return "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<title>Designed</title>\r\n"
               "<style>p.t { background: rgb(255,255,0); }</style>\r\n</head>\r\n"
               "<BODY>\r\n<H1>Heading</H1>\r\n<P class=\"t\">Some text</P>\r\n" +
               extra + "\r\n</BODY>\r\n</html>\r\n";
    }
    // The start of a script on the designer's page: dom is its document,
    // text() the yellow paragraph's text, note(key, value) sets a setting,
    // typed(s) waits (at most 30 s) until the paragraph holds s. The end
    // notes an error in "error".
    static std::string PageScript(const std::string& body)
    {
        return "var dom = Host.getActiveDOM();\n"
               "function text() { return dom.querySelector('p.t').textContent; }\n"
               "function note(k, v) { Application.setConfiguration('Check', k, String(v)); }\n"
               "function typed(s) { for (var i = 0; i < 300 && text().indexOf(s) < 0; i++) Host.wait(100); }\n"
               "try {\n" +
               body + "} catch (e) { note('error', e.message || e); }\n";
    }

public:
    // Pixels of exactly this colour in the area (the whole picture when empty).
    static int Count(const Image& shot, Rgb colour, Rect area = {})
    {
        const Rect r = shot.Clip(area);
        int n = 0;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) n += shot.At(x, y) == colour;
        return n;
    }
    // The box of the pixels of a colour (width 0 when none).
    static Rect Box(const Image& shot, Rgb colour)
    {
        int left = shot.Width(), top = shot.Height(), right = -1, bottom = -1;
        for (int y = 0; y < shot.Height(); ++y)
            for (int x = 0; x < shot.Width(); ++x)
                if (shot.At(x, y) == colour) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return right < 0 ? Rect{} : Rect{left, top, right - left + 1, bottom - top + 1};
    }

    // The page tabs run under the editor: the rows where the first scroll
    // button's arrow, "Source" and "Design" show. The first run of rows goes
    // from the editor's scroll bar down through the tabs: the tabs' middle,
    // a little above its end, comes first, the other rows after it.
    static std::vector<int> PageTabRows(const Image& shot)
    {
        std::vector<int> rows;
        for (int y = shot.Height() / 3; y < shot.Height() - 60; ++y)
            if (shot.DarkPixels({14, y - 4, 12, 9}) > 4 && shot.DarkPixels({80, y - 4, 45, 9}) > 20 &&
                shot.DarkPixels({138, y - 4, 36, 9}) > 8)
                rows.push_back(y);
        size_t end = 0;
        while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1) ++end;
        if (end >= 5) std::rotate(rows.begin(), rows.begin() + static_cast<long>(end) - 4, rows.begin() + static_cast<long>(end) - 3);
        return rows;
    }

protected:

    // Writes the page and a script run by Ctrl+Shift+F6, starts the program
    // with the page and shows its Design page (main_, tabs_, page_).
    ::testing::AssertionResult ShowDesign(const std::string& name, const std::string& page, const std::string& script)
    {
        const auto tool = Program().AddTool("Macros/" + name + ".script", "!!script\n" + script + "!!/script\n");
        WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(tool.string(), "Ctrl + Shift + F6", 6, 0x75));
        file_ = Program().AddDocument(name + ".html", page);
        main_ = StartAndWaitForMainWindow({file_.string()});
        if (!main_) return ::testing::AssertionFailure() << Program().Diagnosis();
        WaitUntil([&] { return WindowTitle(main_).find(file_.filename().string()) != std::string::npos; });
        SettleAfterStart(main_);
        const auto source = Program().SettledShot(main_, "source");
        // The first of the page tab rows whose click brings the page up.
        for (const int y : source ? PageTabRows(*source) : std::vector<int>()) {
            Click(main_, 155, y);
            if (WaitUntil(
                    [&] {
                        page_ = Program().SettledShot(main_, "design");
                        return page_ && Count(*page_, kYellow) > 500;
                    },
                    Ms(4000))) {
                tabs_ = y;
                return ::testing::AssertionSuccess();
            }
        }
        return ::testing::AssertionFailure() << "the designed page did not show";
    }
    // Runs the script and waits until it set `key` (to `value`, or to
    // anything when empty) or its setting "error".
    ::testing::AssertionResult RunScriptUntil(const std::string& key, const std::string& value = {})
    {
        if (!Key("ctrl+shift+F6")) return ::testing::AssertionFailure() << "no key";
        return WaitForSetting(key, value);
    }
    ::testing::AssertionResult WaitForSetting(const std::string& key, const std::string& value = {})
    {
        if (WaitUntil([&] {
                const std::string v = SettingValue(key);
                return (value.empty() ? !v.empty() : v == value) || !SettingValue("error").empty();
            }) &&
            SettingValue("error").empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << ReadFileText(Program().SettingsFile());
    }
    // Types at the end of the yellow paragraph.
    bool TypeInParagraph(const std::string& text)
    {
        const Rect para = Box(*page_, kYellow);
        return Click(main_, para.x + para.width - 20, para.y + para.height / 2) && TypeText(text);
    }
    // The latest picture of the main window once `test` holds for it.
    std::optional<Image> ShotWhen(const char* name, const std::function<bool(const Image&)>& test)
    {
        std::optional<Image> shot;
        if (WaitUntil([&] {
                shot = Program().SettledShot(main_, name);
                return shot && test(*shot);
            }))
            return shot;
        return std::nullopt;
    }
    // Ctrl+S on the Design page writes the page back and saves: the file
    // once it holds `expected`.
    ::testing::AssertionResult SaveHolding(const std::string& expected)
    {
        if (!Key("ctrl+s") || !WaitUntil([&] { return ReadFileText(file_).find(expected) != std::string::npos; }))
            return ::testing::AssertionFailure() << ReadFileText(file_);
        return ::testing::AssertionSuccess();
    }

    static constexpr Rgb kYellow{255, 255, 0};
    XWindow main_ = 0;
    int tabs_ = -1;
    std::filesystem::path file_;
    std::optional<Image> page_;
};

} // namespace progtest
