// The clipboard shared with other programs through GTK's CLIPBOARD selection.
// When the program fills the layer's clipboard we claim the selection and
// offer its text (as UTF-8) and its registered formats by name; while another
// program owns it, the layer reads that program's text and formats through
// here, each read a synchronous request with a bounded wait.
#pragma once

#include "platform/win/DisplayBackend.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vesk::display {

class GtkDisplay;

class GtkClipboard final : public ClipboardSeam {
public:
    explicit GtkClipboard(GtkDisplay* display);
    ~GtkClipboard() override;

    void LocalClipboardChanged() override;
    std::vector<UINT> ForeignFormats() override;
    bool ForeignData(UINT format, std::vector<BYTE>* data) override;

    // How long a read waits for the owning program (milliseconds).
    static constexpr int kWaitMs = 2000;

    // The selection is ours (set on the GTK thread, read anywhere).
    bool Owned() const { return owned_.load(); }
    void Lost() { owned_.store(false); }

    // One read from the owning program, answered by a GTK callback.
    struct Request;

private:
    void Claim(); // GTK thread
    // Runs `start` on the GTK thread with a hold on a new request, which the
    // reply callback passes to Answered; waits at most kWaitMs for it. False
    // on time-out.
    bool Wait(const std::function<void(void*)>& start, std::shared_ptr<Request>* out);
    // The targets the owning program offers that are formats of their own
    // (not text under another name); whether it offers text.
    std::vector<std::string> ForeignTargets(bool* text);
    // The owning program's bytes under a target; false when it gave none.
    bool ForeignContents(const std::string& target, std::vector<BYTE>* data);

    GtkDisplay* display_;
    std::atomic<bool> owned_{false};
};

} // namespace vesk::display
