// One event of the debugged VM as the socket thread hands it to the
// user-interface thread.
#pragma once

#include "java/msvm/MsvmBytes.h"

#include <cstdint>
#include <string>

struct MsvmEvent {
    // The wire protocol's event kind; kStarted when the VM has connected and
    // answered, kEnded when the connection is over.
    static constexpr int kStarted = 90;
    static constexpr int kEnded = 99;
    // Kinds the debugger asks for beside steps, breakpoints and class loads.
    static constexpr std::uint8_t kException = 4;
    static constexpr std::uint8_t kThreadStart = 6;
    static constexpr std::uint8_t kThreadDeath = 7;

    int kind = 0;
    int requestId = 0;
    std::uint64_t thread = 0;
    MsvmLocation location;
    // A class that was prepared: its id and signature ("Lpkg/Main;").
    std::uint64_t classId = 0;
    std::string signature;
    // Whether the request suspends every thread, and whether this is the last
    // event of its packet (the VM is resumed once per packet).
    bool suspends = false;
    bool lastOfPacket = true;
};
