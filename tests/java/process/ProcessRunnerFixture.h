// Runs real child processes against a stand-in main window: what they write
// arrives as that window's output texts, the file-lock messages are counted,
// and every test ends with no more handles open than it began with.
#pragma once

#include "app/TestMainFrame.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/base/utf.h"
#include "platform/win/winuser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <unistd.h>

class ProcessRunnerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        handlesBefore = vesk::OpenHandleCount();
        dir = std::filesystem::temp_directory_path() /
              ("vesk_proc_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        frame.handler = [this](UINT msg, WPARAM, LPARAM, LRESULT& result) {
            if (msg == UM_RELEASE_FILE_LOCKS) ++releases;
            else if (msg == UM_ACQUIRE_FILE_LOCKS) ++acquires;
            else return false;
            result = 0;
            return true;
        };
    }
    void TearDown() override
    {
        // A worker may still be closing its handles as it ends.
        PumpUntil([this] { return vesk::OpenHandleCount() <= handlesBefore; }, 5000);
        EXPECT_EQ(vesk::OpenHandleCount(), handlesBefore) << "a handle was left open";
        std::filesystem::remove_all(dir);
    }

    // Serves the main window's messages until `done` answers true or the
    // time is up; answers `done` at the end.
    bool PumpUntil(const std::function<bool()>& done, int milliseconds = 10000)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return done();
            MSG msg;
            while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        return true;
    }

    // Everything written to the output panel, joined.
    std::string Output()
    {
        std::string all;
        for (const auto& t : frame.Texts()) all += t;
        return all;
    }

    std::filesystem::path WriteFile(const std::string& name, const std::string& text, bool executable = false)
    {
        const auto path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        if (executable)
            std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        return path;
    }

    static std::u16string U(const std::string& s) { return vesk::Utf8ToUtf16(s); }

    TestMainFrame frame;
    std::atomic<int> releases{0};
    std::atomic<int> acquires{0};
    std::filesystem::path dir;
    std::size_t handlesBefore = 0;
};
