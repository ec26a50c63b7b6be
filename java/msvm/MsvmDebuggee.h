// The debugged JVM as the VM debugger's process, panel and value nodes see
// it: threads, thread groups, frames, classes with their methods, line and
// variable tables, fields and values, read over the debugger's connection.
// What does not change while the VM runs (a class's name, source file,
// methods, fields, a method's tables) is read once per entity and kept, so
// each entity has one description for the whole run. User-interface thread
// only.
#pragma once

#include "java/MsjDebugLineTable.h"
#include "java/MsjDebugValueFormat.h"
#include "java/msvm/MsvmBytes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MsvmConnection;

// A value as the VM tags it: a primitive (its bits) or an object reference.
struct MsvmValue {
    std::uint8_t tag = 0;
    std::uint64_t bits = 0; // primitives, sign-extended
    std::uint64_t object = 0;

    bool IsPrimitive() const;
    MsjKind Kind() const;
    // The value's bytes, little-endian, at its kind's width.
    std::vector<std::uint8_t> Bytes() const;
};

struct MsvmFrame {
    std::uint64_t id = 0;
    MsvmLocation location;
};

struct MsvmMethod {
    std::uint64_t id = 0;
    std::string name;
    std::string signature;
    int modifiers = 0;
};

struct MsvmField {
    std::uint64_t id = 0;
    std::string name;
    std::string signature;
    int modifiers = 0;
    bool IsStatic() const { return (modifiers & 0x0008) != 0; }
};

struct MsvmVariable {
    std::uint64_t codeIndex = 0;
    std::string name;
    std::string signature;
    std::uint32_t length = 0;
    int slot = 0;
    bool LiveAt(std::uint64_t index) const { return index >= codeIndex && index < codeIndex + length; }
};

class MsvmDebuggee {
public:
    explicit MsvmDebuggee(std::shared_ptr<MsvmConnection> connection);
    ~MsvmDebuggee();

    MsvmConnection& Connection() const { return *m_connection; }

    bool Resume();
    bool Suspend();

    std::vector<std::uint64_t> AllThreads();
    std::optional<std::string> ThreadName(std::uint64_t thread);
    std::uint64_t ThreadGroup(std::uint64_t thread);
    std::vector<std::uint64_t> TopLevelGroups();
    std::optional<std::string> GroupName(std::uint64_t group);
    struct GroupChildren {
        std::vector<std::uint64_t> threads, groups;
    };
    GroupChildren Children(std::uint64_t group);
    // The thread's frames from the top, with their locations.
    std::vector<MsvmFrame> Frames(std::uint64_t thread);

    // "pkg.sub.Main$Inner" for the class; empty when it cannot be read.
    const std::string& ClassName(std::uint64_t classId);
    // The dotted name of the class's source without ".java" ("pkg.sub.Main"
    // for pkg.sub.Main$Inner from Main.java); empty without source information.
    const std::string& SourceName(std::uint64_t classId);
    const std::vector<MsvmMethod>& Methods(std::uint64_t classId);
    const MsvmMethod* Method(std::uint64_t classId, std::uint64_t methodId);
    const MsjDebugLineTable& LineTable(std::uint64_t classId, std::uint64_t methodId);
    const std::vector<MsvmVariable>& Variables(std::uint64_t classId, std::uint64_t methodId);
    // The instance fields of the class and its superclasses, the class's own first.
    const std::vector<MsvmField>& Fields(std::uint64_t classId);

    // The values of a frame's variables, in the order given (nothing on failure).
    std::optional<std::vector<MsvmValue>> FrameValues(std::uint64_t thread, std::uint64_t frame,
                                                      const std::vector<MsvmVariable>& variables);
    std::uint64_t ObjectClass(std::uint64_t object);
    std::optional<std::vector<MsvmValue>> ObjectValues(std::uint64_t object, const std::vector<MsvmField>& fields);
    std::optional<int> ArrayLength(std::uint64_t array);
    std::optional<std::vector<MsvmValue>> ArrayValues(std::uint64_t array, int first, int count);

    // Event requests; their ids, -1 when refused.
    int SetBreakpoint(const MsvmLocation& location, bool once = false);
    int StepLine(std::uint64_t thread, int depth);

    // The line of a location (one-based), 1 when the method has no table.
    int LineOf(const MsvmLocation& location);

private:
    struct ClassInfo;
    ClassInfo& Info(std::uint64_t classId);
    std::uint64_t Superclass(std::uint64_t classId);

    std::shared_ptr<MsvmConnection> m_connection;
    std::map<std::uint64_t, std::unique_ptr<ClassInfo>> m_classes;
};
