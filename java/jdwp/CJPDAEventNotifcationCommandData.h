// A composite event packet from the VM: its suspend policy and events, each
// handed to the command whose request it answers. VM start lets sending
// begin, VM death ends the connection; an event no command handles is
// skipped by its layout so the ones after it are read right.
#pragma once

#include "java/jdwp/CJPDACommandData.h"

class CJPDAEventNotifcationCommandData : public CJPDACommandData {
public:
    CJPDAEventNotifcationCommandData();
    // A packet cut short ends the connection; after an event of a kind it
    // cannot skip, with no command for it, the rest of the packet is dropped.
    void Dispatch(JDWPPacketReader& reader, CJDWChannel& channel);
};
