/*
 * Looks up a frame's class and method on demand, turns them into display text or a locals tree,
 * and makes JNI signatures readable. The class must come first, since the method is searched in it
 * by id. Both signature functions rest on TypeAt, which reads one type and moves the position past
 * it, so a list is read by calling it repeatedly.
 */
#include "java/jdwp/CJPDAFrame.h"
#include "java/jdwp/JDWPValueRows.h"

#include "java/jdwp/CJPDAClass.h"
#include "java/jdwp/CJPDALoadClassViaIDFor.h"
#include "java/jdwp/CJPDAMethod.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/JDWPClassRegistry.h"
#include "java/jdwp/JDWPNestedWait.h"

#include "platform/base/utf.h"

CJPDAClass* CJPDAFrame::EnsureFrameClass()
{
    // A cached record that has lost its valid marker is looked up again. A null result is stored
    // too, but the next call tries again.
    if (m_class && m_class->IsValid()) return m_class;
    m_class = JDWPClassRegistry::EnsureClassByID(m_location.m_classId);
    return m_class;
}

CString CJPDAFrame::FormatFrameText()
{
    if (!EnsureFrameClass()) return {};
    if (!m_method) m_method = m_class->FindMethodByID(m_location.m_methodId);
    if (!m_method) return {};
    const int line = m_method->LineForCodeIndex(m_location.CodeIndex());
    const std::string method = m_method->m_name + FormatMethodSignature(m_method->m_signature);
    CString text;
    text.Format(u"%s.%s line %i", static_cast<LPCTSTR>(m_class->WideName()), vesk::Utf8ToUtf16(method).c_str(), line);
    return text;
}

CXTreeNode* CJPDAFrame::BuildFrameLocals()
{
    if (!EnsureFrameClass()) return nullptr;
    if (!m_method) m_method = m_class->FindMethodByID(m_location.m_methodId);
    if (!m_method) return nullptr;
    m_method->EnsureVariableTable();
    return JDWPValueRows::BuildLocalsTree(*m_method, m_location.CodeIndex());
}

namespace {

// The readable type at `at`, which is moved past it.
std::string TypeAt(const std::string& signature, std::size_t& at)
{
    // Brackets stand before the element type in a signature but after it in the text, so they are
    // counted first: "[[J" counts 2, reads "long" and ends as "long[][]".
    int dimensions = 0;
    while (at < signature.size() && signature[at] == '[') {
        ++dimensions;
        ++at;
    }
    std::string type;
    if (at < signature.size()) {
        // At least one character is consumed whenever any is left, which is what lets the loops in
        // FormatMethodSignature end.
        const char c = signature[at++];
        switch (c) {
        case 'B': type = "byte"; break;
        case 'C': type = "char"; break;
        case 'D': type = "double"; break;
        case 'F': type = "float"; break;
        case 'I': type = "int"; break;
        case 'J': type = "long"; break;
        case 'S': type = "short"; break;
        case 'Z': type = "boolean"; break;
        // Left empty so that a V result adds nothing to a method's text; FormatTypeSignature
        // handles a lone V itself.
        case 'V': type = ""; break;
        // The lowercase letters here are JDWP value tags, not JNI types, and no name or ';'
        // follows them.
        case 'c': type = "java.lang.Class"; break;
        case 'g': type = "java.lang.ThreadGroup"; break;
        case 'l': type = "java.lang.ClassLoader"; break;
        case 's': type = "java.lang.String"; break;
        case 't': type = "java.lang.Thread"; break;
        case 'L': {
            // For "Ljava/util/Date;" the position is 1 and the end 15, so 14 characters are taken
            // and the position becomes 16. Without a ';' the rest of the text is the name.
            const std::size_t end = signature.find(';', at);
            type = signature.substr(at, end == std::string::npos ? std::string::npos : end - at);
            for (char& ch : type)
                if (ch == '/') ch = '.';
            at = end == std::string::npos ? signature.size() : end + 1;
            break;
        }
        default: type = std::string(1, c); break;
        }
    }
    for (int i = 0; i < dimensions; ++i) type += "[]";
    return type;
}

} // namespace

std::string FormatMethodSignature(const std::string& signature)
{
    std::string text;
    std::size_t at = 0;
    // The result type follows the closing parenthesis directly: "(JZ)I" gives "(long,
    // boolean)int".
    if (at < signature.size() && signature[at] == '(') {
        text += '(';
        ++at;
        bool first = true;
        while (at < signature.size() && signature[at] != ')') {
            const std::string type = TypeAt(signature, at);
            // An empty type gets no comma, and first stays as it was.
            if (type.empty()) continue;
            if (!first) text += ", ";
            text += type;
            first = false;
        }
        if (at < signature.size()) {
            text += ')';
            ++at;
        }
    }
    while (at < signature.size()) text += TypeAt(signature, at);
    return text;
}

std::string FormatTypeSignature(const std::string& signature)
{
    if (signature == "V") return "void";
    std::size_t at = 0;
    return TypeAt(signature, at);
}
