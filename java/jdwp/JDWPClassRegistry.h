// The classes of the debugged VM read so far, by dotted name and by the hex
// key of their identifier, and the loads by name under way. One set for the
// connection, used on the socket thread only; emptied when a connection
// starts and ends.
#pragma once

#include <string>

class CJDWChannel;
class CJPDAClass;
class CJPDAIdentifier;
class CJPDALoadClassViaNameFor;

class JDWPClassRegistry {
public:
    // Takes the record (owned from now on), replacing one of the same name
    // or identifier, and writes "Class %s loaded - %s".
    static CJPDAClass* RegisterClass(CJPDAClass* record, CJDWChannel& channel);
    static CJPDAClass* FindClassByName(const std::string& name);
    static CJPDAClass* FindClassByID(const CJPDAIdentifier& classId);
    // The record of a class, loaded by its identifier when it is not there
    // (socket thread: waits while serving the connection); null when the VM
    // does not name it.
    static CJPDAClass* EnsureClassByID(const CJPDAIdentifier& classId);

    // A new load of the class for `waitingId` for the caller to queue, or
    // null when one is under way already (the waiter joins it).
    static CJPDALoadClassViaNameFor* RequestClassByName(const std::string& name, int waitingId);
    static void DropPendingClassLoad(const std::string& name);

    static void Clear();
};
