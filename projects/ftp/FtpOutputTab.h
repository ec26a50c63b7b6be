// The output tab "FTP", where site uploads and connection tests report.
#pragma once

class COutputEdit;

// The tab's editor (the panel makes the tab when it has none); null while
// there is no output panel. Any thread may ask.
COutputEdit* FtpOutputTab();
// The tab with its automatic activation and showing turned on, made the
// panel's active tab, so that what is written there next is seen.
COutputEdit* BringFtpOutputTabForward();
