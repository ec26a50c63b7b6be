// One method of a debugged class as the VM describes it, with its line
// table once that has been read (the lookups below load it first).
#pragma once

#include "java/jdwp/CJPDAIdentifier.h"
#include "java/jdwp/CJPDAVariableSlot.h"

#include <cstdint>
#include <string>
#include <vector>

class CJPDAClass;
class CXTreeNode;

struct CJPDALineEntry {
    std::int64_t codeIndex;
    int line;
};

class CJPDAMethod {
public:
    CJPDAMethod(CJPDAClass* owner, const CJPDAIdentifier& methodId) : m_class(owner), m_methodId(methodId) {}
    ~CJPDAMethod();
    CJPDAMethod(const CJPDAMethod&) = delete;
    CJPDAMethod& operator=(const CJPDAMethod&) = delete;

    // Native, abstract and interface methods have no code and so no lines.
    bool HasCode() const { return (m_modifiers & 0x700) == 0; }

    // Reads the line table from the VM when it is not there yet (socket
    // thread: waits for the reply while serving the connection).
    void EnsureLineTable();
    // The code index of the first entry for the line; 0 when none has it.
    std::int64_t CodeIndexForLine(int line);
    // The line a code index lies on: the entry with the greatest index at
    // or before it (a caller stopped mid-line, at its call, reports that
    // line, not the next); -1 past the method's end or without lines.
    int LineForCodeIndex(std::int64_t codeIndex);
    // The same on the table as it is, without loading it.
    int LineInTable(std::int64_t codeIndex) const;
    bool HasLine(int line, std::int64_t* codeIndex) const;

    bool IsStatic() const { return (m_modifiers & 0x0008) != 0; }
    // Reads the variable table from the VM when it is not there yet (socket
    // thread: waits while serving the connection); a class compiled without
    // local-variable information gets the one made from the signature.
    void EnsureVariableTable();
    // The table of a method without local-variable information: "this" for
    // an instance method, then "param N" per parameter in its frame slot
    // (long and double take two), each in scope over the whole method.
    void MakeDefaultVariableSlots();

    CJPDAClass* m_class;
    CJPDAIdentifier m_methodId;
    std::string m_name;
    std::string m_signature;
    int m_modifiers = 0;

    std::int64_t m_start = 0;
    std::int64_t m_end = 0;
    std::vector<CJPDALineEntry> m_lines;
    bool m_lineTableLoaded = false;

    std::vector<CJPDAVariableSlot> m_variables;
    int m_argumentCount = 0;
    bool m_variableTableLoaded = false;
    // The method's one locals tree, reused for every frame of it (rows out
    // of scope hidden); it holds the root's first reference.
    CXTreeNode* m_localsRoot = nullptr;
};
