/*
 * Holds what is known of one class in the VM: its methods, fields and superclass, each fetched at
 * first use and then kept. Methods come through a queued command and a nested wait, the other two
 * through a direct query. The method lookups load the list first, so even a simple search may have
 * to wait for the VM. Two free functions convert between type signatures and dotted class names.
 */
#include "java/jdwp/CJPDAClass.h"

#include "java/jdwp/CJPDABytesCommandData.h"
#include "java/jdwp/CJPDAQuery.h"
#include "java/jdwp/JDWPClassRegistry.h"
#include "java/jdwp/JDWPConstants.h"
#include "java/jdwp/JDWPPacketReader.h"

#include "java/jdwp/CJPDALoadMethods.h"
#include "java/jdwp/CJPDAMethod.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/JDWPNestedWait.h"

#include "platform/base/utf.h"

#include <algorithm>

CJPDAClass::CJPDAClass(const CJPDAIdentifier& classId) : m_classId(classId) {}

CJPDAClass::~CJPDAClass() { m_marker = 0; }

CString CJPDAClass::WideName() const { return CString(vesk::Utf8ToUtf16(m_name).c_str()); }

void CJPDAClass::EnsureMethods()
{
    if (m_methodsLoaded) return;
    CJPDASession* session = CJPDASession::Active();
    if (!session) return;
    JDWPNestedWait wait;
    auto* request = new CJPDALoadMethods(this);
    // The wait needs a flag that does not depend on the request's lifetime, so it shares ownership
    // of it. The flag also ends the wait when the load finishes without setting m_methodsLoaded.
    std::shared_ptr<bool> finished = request->m_finished;
    session->QueueUrgentCommand(request);
    wait.Until([&] { return m_methodsLoaded || *finished; });
}

CJPDAMethod* CJPDAClass::FindMethodByID(const CJPDAIdentifier& methodId)
{
    EnsureMethods();
    for (auto& method : m_methods)
        if (method->m_methodId == methodId) return method.get();
    return nullptr;
}

CJPDAMethod* CJPDAClass::FindMethodByName(const std::string& name)
{
    EnsureMethods();
    for (auto& method : m_methods)
        if (method->m_name == name) return method.get();
    return nullptr;
}

CJPDAMethod* CJPDAClass::FindMethodByLine(int line, std::int64_t* codeIndex)
{
    EnsureMethods();
    for (auto& method : m_methods) {
        // Line tables are fetched one method at a time, so a line found early spares the requests
        // for the methods after it.
        method->EnsureLineTable();
        if (method->HasLine(line, codeIndex)) return method.get();
    }
    return nullptr;
}

std::string SignatureToClassName(const std::string& signature)
{
    if (signature.size() < 2 || signature.front() != 'L' || signature.back() != ';') return signature;
    std::string name = signature.substr(1, signature.size() - 2);
    std::replace(name.begin(), name.end(), '/', '.');
    return name;
}

std::string ClassNameToSignature(const std::string& name)
{
    // A name with a semicolon is taken as a signature already; java.lang.String gives
    // Ljava/lang/String;.
    if (name.find(';') != std::string::npos) return name;
    std::string signature = "L" + name + ";";
    std::replace(signature.begin(), signature.end(), '.', '/');
    return signature;
}

bool CJPDAClass::EnsureFields()
{
    if (m_fieldsLoaded) return true;
    CJPDABytesCommandData packet(jdwp::SET_REFERENCE_TYPE, jdwp::CMD_FIELDS);
    packet.Add(m_classId);
    // The fields are gathered apart from m_fields, so a reply that breaks off leaves no half list
    // and the next call asks again.
    std::vector<CJPDAField> fields;
    const bool read = CJPDAQuery::Ask(packet, [&](JDWPPacketReader& reader) {
        const int count = reader.ReadI32();
        for (int i = 0; i < count && !reader.Failed(); ++i) {
            CJPDAField field;
            field.id.Read(reader);
            field.name = reader.ReadString();
            field.signature = reader.ReadString();
            field.modifiers = reader.ReadI32();
            fields.push_back(std::move(field));
        }
        return !reader.Failed();
    });
    if (!read) return false;
    m_fields = std::move(fields);
    m_fieldsLoaded = true;
    return true;
}

CJPDAClass* CJPDAClass::EnsureSuperclass()
{
    if (!m_superclassLoaded) {
        CJPDABytesCommandData packet(jdwp::SET_CLASS_TYPE, jdwp::CMD_SUPERCLASS);
        packet.Add(m_classId);
        CJPDAIdentifier superclass(JDWPIDKind::ReferenceType);
        // An interface or array type has no superclass to show.
        if (CJPDAQuery::Ask(packet, [&](JDWPPacketReader& reader) { return superclass.Read(reader); }))
            m_superclassId = superclass;
        // Set after a failed query too, so that an interface is not asked about again at each
        // call.
        m_superclassLoaded = true;
    }
    return m_superclassId.IsNull() ? nullptr : JDWPClassRegistry::EnsureClassByID(m_superclassId);
}

bool CJPDAClass::HasFields()
{
    // Goes up the superclasses and stops at the first one with a field, static ones included. A
    // class whose fields cannot be read counts as having none, and the walk goes on.
    for (CJPDAClass* c = this; c; c = c->EnsureSuperclass()) {
        c->EnsureFields();
        if (!c->m_fields.empty()) return true;
    }
    return false;
}
