/*
 * Asks the debugged VM about its threads, classes, frames and values, and sets breakpoints and
 * steps in it. Most methods work alike: build the data with MsvmBytes, wait in the connection's
 * Call, then read the reply in the protocol's field order. A reader that runs short remembers it,
 * so the reading loops test Failed and the result is checked once at the end. What belongs to a
 * class (names, methods, fields, line and variable tables) is kept in m_classes and asked for once
 * it is first needed; threads, frames and values are asked for each time.
 */
#include "java/msvm/MsvmDebuggee.h"

#include "java/jdwp/JDWPConstants.h"
#include "java/jdwp/JDWPPacketReader.h"
#include "java/msvm/MsvmConnection.h"

namespace {

// Protocol numbers count within their own command set, so equal values are unrelated: 5 is the
// top-level groups in the virtual machine set but a thread's group in the thread set.
constexpr std::uint8_t kSuspend = 8;
constexpr std::uint8_t kAllThreads = 4;
constexpr std::uint8_t kTopLevelThreadGroups = 5;
constexpr std::uint8_t kSourceFile = 7;
constexpr std::uint8_t kThreadName = 1;
constexpr std::uint8_t kThreadGroupOf = 5;
constexpr std::uint8_t kSetThreadGroup = 12;
constexpr std::uint8_t kGroupName = 1;
constexpr std::uint8_t kGroupChildren = 3;
constexpr std::uint8_t kSuspendAll = 2;
constexpr std::uint8_t kModCount = 1;

// Bytes that a value of this tag takes in a reply: 0 for void, -1 for every other tag, which the
// callers treat as a reference read at the connection's identifier width.
int Width(std::uint8_t tag)
{
    switch (tag) {
    case 'B':
    case 'Z':
        return 1;
    case 'C':
    case 'S':
        return 2;
    case 'I':
    case 'F':
        return 4;
    case 'J':
    case 'D':
        return 8;
    case 'V':
        return 0;
    default:
        return -1;
    }
}

MsvmValue ReadUntagged(JDWPPacketReader& reader, std::uint8_t tag)
{
    MsvmValue value;
    value.tag = tag;
    const int width = Width(tag);
    // References fill `object` and leave `bits` alone; primitives do the opposite.
    if (width < 0) {
        value.object = MsvmBytes::ReadId(reader, JDWPIDKind::Object);
        return value;
    }
    // Bytes are gathered highest first, then signed kinds are widened: a 'B' of 0xFE has bit 7 set
    // and becomes 0xFFFFFFFFFFFFFFFE, which is -2, while a 'C' of 0xFFFE stays 65534. Width 8 is
    // left out because there is nothing to widen and a shift by 64 is undefined; void reads no
    // byte and stays 0.
    std::uint64_t bits = 0;
    for (int i = 0; i < width; ++i) bits = bits << 8 | reader.ReadU8();
    // Signed kinds keep their sign in the wider bits.
    if (width > 0 && width < 8 && tag != 'C' && tag != 'Z' && (bits >> (8 * width - 1)) & 1)
        bits |= ~std::uint64_t(0) << (8 * width);
    value.bits = bits;
    return value;
}

MsvmValue ReadTagged(JDWPPacketReader& reader) { return ReadUntagged(reader, reader.ReadU8()); }

// "Ljava/lang/String;" becomes "java.lang.String". An array signature keeps its form and only has
// its slashes replaced: "[Ljava/lang/String;" gives "[Ljava.lang.String;".
std::string Dotted(const std::string& signature)
{
    std::string name = signature;
    if (name.size() >= 2 && name.front() == 'L' && name.back() == ';') name = name.substr(1, name.size() - 2);
    for (char& c : name)
        if (c == '/') c = '.';
    return name;
}

} // namespace

// Void has width 0 and references -1, so neither counts as primitive.
bool MsvmValue::IsPrimitive() const { return Width(tag) > 0; }

MsjKind MsvmValue::Kind() const
{
    switch (tag) {
    case 'Z':
        return MsjKind::Boolean;
    case 'B':
        return MsjKind::Byte;
    case 'C':
        return MsjKind::Char;
    case 'D':
        return MsjKind::Double;
    case 'F':
        return MsjKind::Float;
    case 'I':
        return MsjKind::Int;
    case 'J':
        return MsjKind::Long;
    case 'S':
        return MsjKind::Short;
    default:
        return MsjKind::None;
    }
}

std::vector<std::uint8_t> MsvmValue::Bytes() const
{
    std::vector<std::uint8_t> bytes(MsjDebugValueFormat::Width(Kind()));
    // Lowest byte first, the reverse of the wire: an int of 258 gives 02 01 00 00.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(bits >> (8 * i));
    return bytes;
}

// What is known of one class. The flags `named`, `sourced` and `methodsRead` are set only after a
// complete reply, so a failed request is tried again. The two maps need no flag: an entry for the
// method id means that it was asked for.
struct MsvmDebuggee::ClassInfo {
    bool named = false, sourced = false, methodsRead = false, fieldsRead = false;
    std::string name, source;
    std::vector<MsvmMethod> methods;
    std::vector<MsvmField> fields;
    std::map<std::uint64_t, MsjDebugLineTable> lines;
    std::map<std::uint64_t, std::vector<MsvmVariable>> variables;
};

MsvmDebuggee::MsvmDebuggee(std::shared_ptr<MsvmConnection> connection) : m_connection(std::move(connection)) {}

MsvmDebuggee::~MsvmDebuggee() = default;

bool MsvmDebuggee::Resume() { return m_connection->Call(jdwp::SET_VIRTUAL_MACHINE, jdwp::CMD_RESUME).has_value(); }

bool MsvmDebuggee::Suspend() { return m_connection->Call(jdwp::SET_VIRTUAL_MACHINE, kSuspend).has_value(); }

namespace {

// All or nothing: a reply that ends too early gives an empty list, not the part that was read.
std::vector<std::uint64_t> ReadIds(const std::vector<std::uint8_t>& body, JDWPIDKind kind)
{
    JDWPPacketReader reader(body.data(), body.size());
    const int count = reader.ReadI32();
    std::vector<std::uint64_t> ids;
    // The Failed test ends the loop as soon as the data runs out, so a wrong count cannot keep it
    // going. A negative count reads nothing.
    for (int i = 0; i < count && !reader.Failed(); ++i) ids.push_back(MsvmBytes::ReadId(reader, kind));
    if (reader.Failed()) ids.clear();
    return ids;
}

// Takes the result of a call directly: a failed call and a cut-off reply both give nothing, while
// an empty string is a valid answer.
std::optional<std::string> ReadOneString(const std::optional<std::vector<std::uint8_t>>& body)
{
    if (!body) return std::nullopt;
    JDWPPacketReader reader(body->data(), body->size());
    std::string text = reader.ReadString();
    if (reader.Failed()) return std::nullopt;
    return text;
}

} // namespace

std::vector<std::uint64_t> MsvmDebuggee::AllThreads()
{
    const auto body = m_connection->Call(jdwp::SET_VIRTUAL_MACHINE, kAllThreads);
    return body ? ReadIds(*body, JDWPIDKind::Object) : std::vector<std::uint64_t>{};
}

std::optional<std::string> MsvmDebuggee::ThreadName(std::uint64_t thread)
{
    return ReadOneString(
        m_connection->Call(jdwp::SET_THREAD_REFERENCE, kThreadName, MsvmBytes().Id(JDWPIDKind::Object, thread)));
}

std::uint64_t MsvmDebuggee::ThreadGroup(std::uint64_t thread)
{
    const auto body =
        m_connection->Call(jdwp::SET_THREAD_REFERENCE, kThreadGroupOf, MsvmBytes().Id(JDWPIDKind::Object, thread));
    if (!body) return 0;
    JDWPPacketReader reader(body->data(), body->size());
    const std::uint64_t group = MsvmBytes::ReadId(reader, JDWPIDKind::Object);
    // 0 stands for no group, whether the VM said so or the request failed.
    return reader.Failed() ? 0 : group;
}

std::vector<std::uint64_t> MsvmDebuggee::TopLevelGroups()
{
    const auto body = m_connection->Call(jdwp::SET_VIRTUAL_MACHINE, kTopLevelThreadGroups);
    return body ? ReadIds(*body, JDWPIDKind::Object) : std::vector<std::uint64_t>{};
}

std::optional<std::string> MsvmDebuggee::GroupName(std::uint64_t group)
{
    return ReadOneString(m_connection->Call(kSetThreadGroup, kGroupName, MsvmBytes().Id(JDWPIDKind::Object, group)));
}

MsvmDebuggee::GroupChildren MsvmDebuggee::Children(std::uint64_t group)
{
    GroupChildren children;
    const auto body = m_connection->Call(kSetThreadGroup, kGroupChildren, MsvmBytes().Id(JDWPIDKind::Object, group));
    if (!body) return children;
    JDWPPacketReader reader(body->data(), body->size());
    // The reply holds two counted lists in a row, threads first; the second count can only be
    // found by reading the first list to its end.
    const int threads = reader.ReadI32();
    for (int i = 0; i < threads && !reader.Failed(); ++i)
        children.threads.push_back(MsvmBytes::ReadId(reader, JDWPIDKind::Object));
    const int groups = reader.ReadI32();
    for (int i = 0; i < groups && !reader.Failed(); ++i)
        children.groups.push_back(MsvmBytes::ReadId(reader, JDWPIDKind::Object));
    // Drops both lists, so a caller does not take half a group for the whole.
    if (reader.Failed()) return {};
    return children;
}

std::vector<MsvmFrame> MsvmDebuggee::Frames(std::uint64_t thread)
{
    // Start 0 and length -1 ask for all frames, innermost first. The protocol answers this only
    // for a suspended thread; for a running one the VM reports an error and the list is empty.
    const auto body = m_connection->Call(jdwp::SET_THREAD_REFERENCE, jdwp::CMD_FRAMES,
                                         MsvmBytes().Id(JDWPIDKind::Object, thread).I32(0).I32(-1));
    std::vector<MsvmFrame> frames;
    if (!body) return frames;
    JDWPPacketReader reader(body->data(), body->size());
    const int count = reader.ReadI32();
    for (int i = 0; i < count && !reader.Failed(); ++i) {
        MsvmFrame frame;
        frame.id = MsvmBytes::ReadId(reader, JDWPIDKind::Frame);
        frame.location = MsvmBytes::ReadLocation(reader);
        frames.push_back(frame);
    }
    if (reader.Failed()) frames.clear();
    return frames;
}

MsvmDebuggee::ClassInfo& MsvmDebuggee::Info(std::uint64_t classId)
{
    auto& info = m_classes[classId];
    // The entry is held by pointer, so the reference returned here stays valid when other classes
    // are added to the map. The methods below rely on that while they call one another.
    if (!info) info = std::make_unique<ClassInfo>();
    return *info;
}

const std::string& MsvmDebuggee::ClassName(std::uint64_t classId)
{
    ClassInfo& info = Info(classId);
    if (!info.named) {
        const auto signature = ReadOneString(m_connection->Call(
            jdwp::SET_REFERENCE_TYPE, jdwp::CMD_SIGNATURE, MsvmBytes().Id(JDWPIDKind::ReferenceType, classId)));
        // Still empty and not marked as named, so the next call asks the VM again.
        if (!signature) return info.name;
        info.named = true;
        info.name = Dotted(*signature);
    }
    return info.name;
}

const std::string& MsvmDebuggee::SourceName(std::uint64_t classId)
{
    ClassInfo& info = Info(classId);
    if (!info.sourced) {
        // Fetched for its package. The call goes through the same ClassInfo and fills its name as
        // a side effect.
        const std::string name = ClassName(classId);
        const auto file = ReadOneString(m_connection->Call(jdwp::SET_REFERENCE_TYPE, kSourceFile,
                                                           MsvmBytes().Id(JDWPIDKind::ReferenceType, classId)));
        if (!file) return info.source;
        info.sourced = true;
        std::string title = *file;
        // Leaves the bare title of the file: a directory is cut off first, then the extension from
        // the last dot, so "src/Outer.java" gives "Outer".
        const std::size_t slash = title.find_last_of("/\\");
        if (slash != std::string::npos) title = title.substr(slash + 1);
        const std::size_t dot = title.rfind('.');
        if (dot != std::string::npos) title = title.substr(0, dot);
        const std::size_t package = name.rfind('.');
        // Joins the class's package with the file's title. An inner class thus leads to the file
        // it was written in: "pkg.Outer$In" with "Outer.java" gives "pkg.Outer".
        info.source = package == std::string::npos ? title : name.substr(0, package + 1) + title;
    }
    return info.source;
}

const std::vector<MsvmMethod>& MsvmDebuggee::Methods(std::uint64_t classId)
{
    ClassInfo& info = Info(classId);
    if (info.methodsRead) return info.methods;
    const auto body = m_connection->Call(jdwp::SET_REFERENCE_TYPE, jdwp::CMD_METHODS,
                                         MsvmBytes().Id(JDWPIDKind::ReferenceType, classId));
    if (!body) return info.methods;
    JDWPPacketReader reader(body->data(), body->size());
    const int count = reader.ReadI32();
    // Filled aside and moved into the cache only when the whole reply was read, so a cut-off reply
    // leaves no half list behind.
    std::vector<MsvmMethod> methods;
    for (int i = 0; i < count && !reader.Failed(); ++i) {
        MsvmMethod method;
        method.id = MsvmBytes::ReadId(reader, JDWPIDKind::Method);
        method.name = reader.ReadString();
        method.signature = reader.ReadString();
        // Last field of a record; the four reads must follow the reply's order, as nothing in the
        // data marks where a field begins.
        method.modifiers = reader.ReadI32();
        methods.push_back(method);
    }
    if (reader.Failed()) return info.methods;
    info.methods = std::move(methods);
    info.methodsRead = true;
    return info.methods;
}

// The pointer leads into the cached list, which is not replaced once it has been read, so it stays
// good as long as the class's entry. Null when the id is unknown or the methods could not be read.
const MsvmMethod* MsvmDebuggee::Method(std::uint64_t classId, std::uint64_t methodId)
{
    for (const MsvmMethod& method : Methods(classId))
        if (method.id == methodId) return &method;
    return nullptr;
}

const MsjDebugLineTable& MsvmDebuggee::LineTable(std::uint64_t classId, std::uint64_t methodId)
{
    ClassInfo& info = Info(classId);
    const auto found = info.lines.find(methodId);
    // Also returns an empty table kept from a failed request; the method is not asked for twice.
    if (found != info.lines.end()) return found->second;
    std::vector<MsjDebugLineEntry> entries;
    const auto body = m_connection->Call(
        jdwp::SET_METHOD, jdwp::CMD_LINE_TABLE,
        MsvmBytes().Id(JDWPIDKind::ReferenceType, classId).Id(JDWPIDKind::Method, methodId));
    if (body) {
        JDWPPacketReader reader(body->data(), body->size());
        // The first and last code index of the method come before the lines. They are not used but
        // must be read to reach the count.
        reader.ReadI64();
        reader.ReadI64();
        const int count = reader.ReadI32();
        for (int i = 0; i < count && !reader.Failed(); ++i) {
            MsjDebugLineEntry entry;
            // The reply has 64-bit indexes and 32-bit lines, but the class file format keeps both
            // within 16 bits, so the narrowing loses nothing for valid code.
            entry.offset = std::uint16_t(reader.ReadI64());
            entry.line = std::uint16_t(reader.ReadI32());
            entries.push_back(entry);
        }
        if (reader.Failed()) entries.clear();
    }
    // Map entries do not move, so the returned reference survives later insertions.
    return info.lines.emplace(methodId, MsjDebugLineTable(std::move(entries))).first->second;
}

const std::vector<MsvmVariable>& MsvmDebuggee::Variables(std::uint64_t classId, std::uint64_t methodId)
{
    ClassInfo& info = Info(classId);
    const auto found = info.variables.find(methodId);
    if (found != info.variables.end()) return found->second;
    std::vector<MsvmVariable> variables;
    const auto body = m_connection->Call(
        jdwp::SET_METHOD, jdwp::CMD_VARIABLE_TABLE,
        MsvmBytes().Id(JDWPIDKind::ReferenceType, classId).Id(JDWPIDKind::Method, methodId));
    if (body) {
        JDWPPacketReader reader(body->data(), body->size());
        // Skips the number of slots that the arguments take, which precedes the variable count.
        reader.ReadI32();
        const int count = reader.ReadI32();
        for (int i = 0; i < count && !reader.Failed(); ++i) {
            MsvmVariable variable;
            // A variable is in scope from its code index for `length` units: index 4 and length 10
            // cover 4 to 13. The same slot may therefore appear again for another variable.
            variable.codeIndex = std::uint64_t(reader.ReadI64());
            variable.name = reader.ReadString();
            variable.signature = reader.ReadString();
            variable.length = std::uint32_t(reader.ReadI32());
            variable.slot = reader.ReadI32();
            variables.push_back(variable);
        }
        if (reader.Failed()) variables.clear();
    }
    return info.variables.emplace(methodId, std::move(variables)).first->second;
}

// The root of the class chain has a null superclass, so 0 means either that or a failed request;
// both end the walk in Fields.
std::uint64_t MsvmDebuggee::Superclass(std::uint64_t classId)
{
    const auto body =
        m_connection->Call(jdwp::SET_CLASS_TYPE, jdwp::CMD_SUPERCLASS, MsvmBytes().Id(JDWPIDKind::ReferenceType, classId));
    if (!body) return 0;
    JDWPPacketReader reader(body->data(), body->size());
    const std::uint64_t super = MsvmBytes::ReadId(reader, JDWPIDKind::ReferenceType);
    return reader.Failed() ? 0 : super;
}

const std::vector<MsvmField>& MsvmDebuggee::Fields(std::uint64_t classId)
{
    ClassInfo& info = Info(classId);
    if (info.fieldsRead) return info.fields;
    // Collected from the class itself upwards, so its own fields come before inherited ones. A
    // field that hides one of the same name therefore stands first, and both are kept.
    std::vector<MsvmField> fields;
    // A class chain is short; the bound only guards against a VM that loops.
    for (std::uint64_t type = classId, depth = 0; type != 0 && depth < 64; type = Superclass(type), ++depth) {
        const auto body = m_connection->Call(jdwp::SET_REFERENCE_TYPE, jdwp::CMD_FIELDS,
                                             MsvmBytes().Id(JDWPIDKind::ReferenceType, type));
        if (!body) break;
        JDWPPacketReader reader(body->data(), body->size());
        const int count = reader.ReadI32();
        for (int i = 0; i < count && !reader.Failed(); ++i) {
            MsvmField field;
            field.id = MsvmBytes::ReadId(reader, JDWPIDKind::Field);
            field.name = reader.ReadString();
            field.signature = reader.ReadString();
            field.modifiers = reader.ReadI32();
            // Static fields belong to no object and are left out, as the list serves to read one
            // object's values. The Failed test keeps a half-read last record out.
            if (!field.IsStatic() && !reader.Failed()) fields.push_back(field);
        }
    }
    info.fields = std::move(fields);
    info.fieldsRead = true;
    return info.fields;
}

// The result runs parallel to `variables`: value i belongs to variable i. The variables should be
// those in scope at the frame's position, since one bad slot makes the VM refuse the whole
// request.
std::optional<std::vector<MsvmValue>> MsvmDebuggee::FrameValues(std::uint64_t thread, std::uint64_t frame,
                                                                const std::vector<MsvmVariable>& variables)
{
    MsvmBytes data;
    data.Id(JDWPIDKind::Object, thread).Id(JDWPIDKind::Frame, frame).I32(std::int32_t(variables.size()));
    // Each slot goes with the tag of the type expected in it, the signature's first character: "I"
    // sends 'I', "[I" sends '['. An unknown type is asked for as an object.
    for (const MsvmVariable& variable : variables)
        data.I32(variable.slot).U8(variable.signature.empty() ? std::uint8_t('L') : std::uint8_t(variable.signature[0]));
    const auto body = m_connection->Call(jdwp::SET_STACK_FRAME, jdwp::CMD_FRAME_GET_VALUES, data);
    if (!body) return std::nullopt;
    JDWPPacketReader reader(body->data(), body->size());
    const int count = reader.ReadI32();
    std::vector<MsvmValue> values;
    // The value's own tag comes back with it and may be more precise than the one sent, for
    // example 's' for a string asked for as 'L'.
    for (int i = 0; i < count && !reader.Failed(); ++i) values.push_back(ReadTagged(reader));
    // A count that differs from the request would pair values with the wrong variables, so it
    // fails the whole call.
    if (reader.Failed() || values.size() != variables.size()) return std::nullopt;
    return values;
}

std::uint64_t MsvmDebuggee::ObjectClass(std::uint64_t object)
{
    const auto body = m_connection->Call(jdwp::SET_OBJECT_REFERENCE, jdwp::CMD_REFERENCE_TYPE,
                                         MsvmBytes().Id(JDWPIDKind::Object, object));
    if (!body) return 0;
    JDWPPacketReader reader(body->data(), body->size());
    // The byte before the id says whether the type is a class, an interface or an array; it is
    // skipped.
    reader.ReadU8();
    const std::uint64_t type = MsvmBytes::ReadId(reader, JDWPIDKind::ReferenceType);
    return reader.Failed() ? 0 : type;
}

// Answers in the order of `fields`, so callers can match by index. Inherited fields may be
// included, since the ids name the field and not the class.
std::optional<std::vector<MsvmValue>> MsvmDebuggee::ObjectValues(std::uint64_t object,
                                                                 const std::vector<MsvmField>& fields)
{
    MsvmBytes data;
    data.Id(JDWPIDKind::Object, object).I32(std::int32_t(fields.size()));
    for (const MsvmField& field : fields) data.Id(JDWPIDKind::Field, field.id);
    const auto body = m_connection->Call(jdwp::SET_OBJECT_REFERENCE, jdwp::CMD_OBJECT_VALUES, data);
    if (!body) return std::nullopt;
    JDWPPacketReader reader(body->data(), body->size());
    const int count = reader.ReadI32();
    std::vector<MsvmValue> values;
    for (int i = 0; i < count && !reader.Failed(); ++i) values.push_back(ReadTagged(reader));
    if (reader.Failed() || values.size() != fields.size()) return std::nullopt;
    return values;
}

std::optional<int> MsvmDebuggee::ArrayLength(std::uint64_t array)
{
    const auto body = m_connection->Call(jdwp::SET_ARRAY_REFERENCE, jdwp::CMD_ARRAY_LENGTH,
                                         MsvmBytes().Id(JDWPIDKind::Object, array));
    if (!body) return std::nullopt;
    JDWPPacketReader reader(body->data(), body->size());
    const int length = reader.ReadI32();
    // A negative length counts as a failure, so callers get 0 or more or nothing.
    if (reader.Failed() || length < 0) return std::nullopt;
    return length;
}

// The range must lie within the array, or the VM answers with an error and nothing is returned;
// ArrayLength gives the bound.
std::optional<std::vector<MsvmValue>> MsvmDebuggee::ArrayValues(std::uint64_t array, int first, int count)
{
    const auto body = m_connection->Call(jdwp::SET_ARRAY_REFERENCE, jdwp::CMD_ARRAY_VALUES,
                                         MsvmBytes().Id(JDWPIDKind::Object, array).I32(first).I32(count));
    if (!body) return std::nullopt;
    JDWPPacketReader reader(body->data(), body->size());
    const std::uint8_t tag = reader.ReadU8();
    const int n = reader.ReadI32();
    std::vector<MsvmValue> values;
    // One tag stands for the whole array. Primitive elements follow bare, so three ints are 'I',
    // the count 3 and 12 bytes. Elements of an object array each bring their own tag, as their
    // kinds may differ.
    const bool primitive = Width(tag) > 0;
    for (int i = 0; i < n && !reader.Failed(); ++i) values.push_back(primitive ? ReadUntagged(reader, tag) : ReadTagged(reader));
    if (reader.Failed()) return std::nullopt;
    return values;
}

// Returns the id of the request, or -1 when it could not be set. The VM stops all threads when it
// hits the location.
int MsvmDebuggee::SetBreakpoint(const MsvmLocation& location, bool once)
{
    MsvmBytes modifiers;
    // Must equal the number of modifier records written into the data, as the VM reads exactly
    // that many.
    int count = 1;
    modifiers.U8(jdwp::MOD_LOCATION_ONLY).Location(location);
    // A count of 1 makes the VM report the first hit and then drop the request by itself.
    if (once) {
        modifiers.U8(kModCount).I32(1);
        ++count;
    }
    return m_connection->SetEventRequest(jdwp::EVENT_BREAKPOINT, kSuspendAll, count, modifiers, once);
}

int MsvmDebuggee::StepLine(std::uint64_t thread, int depth)
{
    MsvmBytes modifiers;
    // The step record names the thread, the line as the unit and the depth (into, over or out).
    // Setting it moves nothing; the step happens once the VM is resumed.
    modifiers.U8(jdwp::MOD_STEP).Id(JDWPIDKind::Object, thread).I32(jdwp::STEP_SIZE_LINE).I32(depth);
    // The second record lets the step report once and expire, so no old step is left to stop a
    // later run.
    modifiers.U8(kModCount).I32(1);
    return m_connection->SetEventRequest(jdwp::EVENT_SINGLE_STEP, kSuspendAll, 2, modifiers, true);
}

int MsvmDebuggee::LineOf(const MsvmLocation& location)
{
    // The first question about a method waits for the VM; later ones are answered from the kept
    // table.
    return LineTable(location.classId, location.methodId).LineOfOffset(std::uint32_t(location.index));
}
