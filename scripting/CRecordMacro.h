// The macro recorder: while the user records a macro, the one CRecordMacro
// object collects the recorded steps. So far it holds none: the main window
// only needs to know that a recording runs and ends it when the program
// closes.
#pragma once

class CRecordMacro {
public:
    CRecordMacro() = default;
    virtual ~CRecordMacro() = default;
    CRecordMacro(const CRecordMacro&) = delete;
    CRecordMacro& operator=(const CRecordMacro&) = delete;
};

// The recorder while a macro is recorded, else null (user-interface thread only).
extern CRecordMacro* g_macroRecorder;
