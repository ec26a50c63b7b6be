// A display that stacks the windows it mirrors as a window system does: a
// window made goes on top; raised, it goes to the top; placed below another,
// right below that one; placed at the bottom, under all. Another program's
// window first met as the one to go below is taken to be on top. Tests
// compare its stacking with the layer's z-order.
#pragma once

#include "tests/platform/win/QuietDisplay.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class StackingDisplay : public QuietDisplay {
public:
    // One window of the stack: this program's (`hwnd`) or another's (`foreign`, its id).
    struct Entry {
        HWND hwnd = nullptr;
        std::uint64_t foreign = 0;
        bool operator==(const Entry&) const = default;
    };

    void TopLevelCreated(HWND hwnd, const RECT&, DWORD, DWORD, HWND) override
    {
        std::lock_guard g(mu_);
        stack_.insert(stack_.begin(), Entry{hwnd, 0});
    }
    void TopLevelDestroyed(HWND hwnd) override
    {
        std::lock_guard g(mu_);
        Take(hwnd);
    }
    void TopLevelRaised(HWND hwnd) override
    {
        std::lock_guard g(mu_);
        if (Take(hwnd)) stack_.insert(stack_.begin(), Entry{hwnd, 0});
    }
    void TopLevelPlacedBelow(HWND hwnd, HWND above, std::uint64_t foreignAbove) override
    {
        std::lock_guard g(mu_);
        if (!Take(hwnd)) return;
        if (!above && !foreignAbove) {
            stack_.push_back(Entry{hwnd, 0});
            return;
        }
        const Entry sibling{above, above ? 0 : foreignAbove};
        auto it = std::find(stack_.begin(), stack_.end(), sibling);
        if (it == stack_.end()) it = stack_.insert(stack_.begin(), sibling);
        stack_.insert(it + 1, Entry{hwnd, 0});
    }
    std::uint64_t TopLevelNativeId(HWND hwnd) override
    {
        std::lock_guard g(mu_);
        auto it = ids_.find(hwnd);
        return it == ids_.end() ? 0 : it->second;
    }

    void SetNativeId(HWND hwnd, std::uint64_t id)
    {
        std::lock_guard g(mu_);
        ids_[hwnd] = id;
    }
    // This program's windows among `which`, topmost first.
    std::vector<HWND> Order(const std::vector<HWND>& which)
    {
        std::lock_guard g(mu_);
        std::vector<HWND> out;
        for (const Entry& e : stack_)
            if (e.hwnd && std::find(which.begin(), which.end(), e.hwnd) != which.end()) out.push_back(e.hwnd);
        return out;
    }
    // The stack, topmost first: other programs' windows as "#<id in hex>",
    // this program's by `name` (those it names "" left out).
    template <typename Name>
    std::string Describe(Name name)
    {
        std::lock_guard g(mu_);
        std::string out;
        for (const Entry& e : stack_) {
            std::string one = e.hwnd ? std::string(name(e.hwnd)) : "";
            if (!e.hwnd) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "#%llx", static_cast<unsigned long long>(e.foreign));
                one = buf;
            }
            if (one.empty()) continue;
            out += (out.empty() ? "" : " ") + one;
        }
        return out;
    }

private:
    bool Take(HWND hwnd)
    {
        auto it = std::find(stack_.begin(), stack_.end(), Entry{hwnd, 0});
        if (it == stack_.end()) return false;
        stack_.erase(it);
        return true;
    }

    std::mutex mu_;
    std::vector<Entry> stack_;
    std::map<HWND, std::uint64_t> ids_;
};

// Puts a display in place for a scope, then the one before it back.
class DisplayInstalled {
public:
    explicit DisplayInstalled(vesk::DisplayBackend* display) : previous_(vesk::CurrentDisplayBackend())
    {
        vesk::SetDisplayBackend(display);
    }
    ~DisplayInstalled() { vesk::SetDisplayBackend(previous_); }
    DisplayInstalled(const DisplayInstalled&) = delete;
    DisplayInstalled& operator=(const DisplayInstalled&) = delete;

private:
    vesk::DisplayBackend* previous_;
};
