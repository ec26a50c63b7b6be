// Packet ids: every command takes the next number when it is made, on
// whichever thread, so one number names a command, its packet and the VM's
// reply. The count starts at 1000000 and goes back there when a new
// wire-protocol debugger is made.
#pragma once

class JDWPPacketIdCounter {
public:
    static constexpr int kFirst = 1000000;
    static int Next();
    static void Reset();
};
