// The stop-list entry of a running Replace All ("Replace all"): Tools/Stop
// ends the run after the current replacement; what was replaced stays.
#pragma once

#include "app/shell/CStopCommand.h"

class CSourceEdit;

class CStopReplaceAllCommand : public CStopCommand {
    DECLARE_DYNAMIC(CStopReplaceAllCommand)
public:
    explicit CStopReplaceAllCommand(CSourceEdit* view);
    // Leaves the stop list and clears the view's replace-all permit.
    void Stop() override;

private:
    CSourceEdit* m_pView;
};
