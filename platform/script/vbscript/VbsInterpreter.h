// The VBScript interpreter: runs parsed programs over VARIANTs, with
// procedures, classes, the Err object and the built-in functions. One
// interpreter is the state of one engine; it runs on one thread at a time
// and may be interrupted from any thread.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/script/vbscript/VbsAst.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <unordered_map>
#include <vector>

class ErrObject;
struct DictionaryList;

namespace vbs {

// A run-time error as the script sees it in Err and the site sees it.
struct RunError {
    int number = 0;           // Err.Number: 13, or a full HRESULT from a foreign object
    std::u16string description;
    std::u16string source;
    bool positioned = false;  // pos/program set at the innermost statement
    Pos pos;
    const Program* program = nullptr;
};

// Thrown when the script is interrupted; On Error does not catch it.
struct Interrupted {};

// The longest text a script may build (characters): past it the script
// gets "Out of string space" instead of exhausting the process's memory.
constexpr UINT kMaxTextLength = 64u * 1024 * 1024;

struct Variable {
    Value v;
    bool isConst = false;
    bool fixedArray = false;  // Dim a(n): ReDim fails
};

class ClassInstance;
struct ClassInfo;
struct Frame;

// The host's side as the interpreter needs it.
struct HostHooks {
    // The object of a named item (AddRef'd), or null.
    std::function<IDispatch*(const std::u16string& name)> namedItem;
    // MsgBox / InputBox; empty hooks make them fail with error 5... or return defaults.
    std::function<int(const std::u16string& prompt, int buttons, const std::u16string& title)> msgBox;
    std::function<bool(const std::u16string& prompt, const std::u16string& title, const std::u16string& def,
                       std::u16string& answer)>
        inputBox;
    // An error in a procedure the host called through the global dispatch.
    std::function<void(const struct RunError&)> reportError;
    LCID lcid = LOCALE_USER_DEFAULT;
};

class Interpreter {
public:
    explicit Interpreter(HostHooks hooks);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Declares the procedures and classes of a parsed program and runs its
    // immediate code; throws RunError or Interrupted.
    void Run(const ProgramP& program);
    // Declares procedures and classes only (delayed execution).
    void Declare(const ProgramP& program);
    // True while script code runs on the interpreter's thread.
    bool Running() const { return stackBase_ != nullptr; }
    // Outermost entries into script code now running, on whatever thread,
    // and the thread of the latest.
    int ActiveEntries() const { return entries_.load(); }
    DWORD EntryThread() const { return entryThread_.load(); }
    // Evaluates an expression program (Parse(..., true)).
    Value Evaluate(const ProgramP& program);

    // Named items: visible ones are globals, global-member ones lend their
    // members to the global name space.
    void AddNamedItem(const std::u16string& name, bool visible, bool globalMembers);
    void ClearNamedItems();

    // Global procedures and variables for the host (GetScriptDispatch).
    IDispatch* GlobalDispatch();

    // Interruption from any thread; cleared when a new run starts from the host.
    void Interrupt() { interrupt_.store(true, std::memory_order_relaxed); }
    void ClearInterrupt() { interrupt_.store(false, std::memory_order_relaxed); }
    bool Interrupting() const { return interrupt_.load(std::memory_order_relaxed); }

    // Calls a global Sub/Function by name; throws like Run.
    bool HasProc(const std::u16string& folded) const;
    Value CallGlobal(const std::u16string& folded, std::vector<Value> args);

    // The global variables and procedures in declaration order (for the global dispatch).
    std::vector<std::u16string> GlobalNames() const;
    Value* GlobalVariable(const std::u16string& folded);

    // --- used by the runtime objects and built-ins
    HostHooks& Hooks() { return hooks_; }
    ErrObject* Err() { return err_; }
    [[noreturn]] void Raise(int number, std::u16string description = {});
    // An HRESULT from a call as the script's error.
    [[noreturn]] void RaiseHr(HRESULT hr, EXCEPINFO* info = nullptr);
    // A failed IDispatch::Invoke made by the interpreter.
    [[noreturn]] void RaiseInvoke(HRESULT hr, EXCEPINFO& info);
    void CheckInterrupt()
    {
        if (interrupt_.load(std::memory_order_relaxed)) throw Interrupted{};
        if (stepLimited_) {
            if (stepsLeft_ == 0) throw Interrupted{};
            --stepsLeft_;
        }
    }
    // A budget of loop turns and procedure calls, after which the script
    // stops as if interrupted (until a new budget is set); 0 lifts it. For
    // a host that runs text nobody wrote and must get control back.
    void SetStepLimit(unsigned long long steps)
    {
        stepLimited_ = steps != 0;
        stepsLeft_ = steps;
    }
    // Default value of objects (for text, numbers...).
    Value Deref(Value v);
    std::u16string ToText(const Value& v);
    double ToReal(const Value& v);
    long ToLong(const Value& v);
    bool ToBool(const Value& v);
    void ExecuteText(const std::u16string& text, bool global);
    Value EvalText(const std::u16string& text);
    Frame* CurrentFrame() { return frame_; }

    // Invoking class instances (from ClassInstance::Invoke).
    HRESULT InvokeInstance(ClassInstance* self, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excep);
    void TerminateInstance(ClassInstance* self);
    bool Alive() const { return alive_; }
    // A new Scripting.Dictionary of this script (one reference for the caller).
    IDispatch* NewDictionary();

private:
    friend class GlobalObject;
    struct Arg {
        Value value;
        Value* ref = nullptr;  // a variable passed by reference
        bool missing = false;
    };
    using Args = std::vector<Arg>;

    void Hoist(const Block& block, std::unordered_map<std::u16string, Variable>& into);
    enum class Flow { Normal, ExitDo, ExitFor, ExitProc };
    Flow ExecBlock(const Block& block);
    Flow Exec(const Stmt& s);
    bool AppendInPlace(const Stmt& s);
    bool AddInPlace(const Stmt& s);
    const VARIANT* PeekNumber(const Expr& e);
    Value* CachedSlot(const Expr& target) const;
    Flow ExecFor(const Stmt& s);
    Flow ExecForEach(const Stmt& s);
    Flow ExecDo(const Stmt& s);
    Flow ExecSelect(const Stmt& s);
    void ExecReDim(const Stmt& s);
    void ExecDim(const Stmt& s);

    Value Eval(const Expr& e);
    Value EvalBinary(const Expr& e);
    bool Truth(const Value& v);
    Value Compare(Op op, Value a, Value b);
    // The value of a name or member, applying arguments; call = a statement.
    Value EvalRef(const Expr& e, const std::vector<ExprP>* args, bool call);
    Args EvalArgs(const std::vector<ExprP>& args);
    Value ApplyArgs(Value target, Args& args, const Expr& where);
    Value InvokeMember(IDispatch* obj, const std::u16string& rawName, Args& args, WORD flags);
    Value InvokeDispId(IDispatch* obj, DISPID id, Args& args, WORD flags, const VARIANT* putValue = nullptr);
    void Assign(const Expr& target, Value value, bool isSet);
    Value* FindVariable(const std::u16string& name, bool* isConst = nullptr, bool* fixedArray = nullptr);
    Variable* FindVariableRecord(const std::u16string& name);
    Value* CachedVariable(const Expr& e);
    Value* ArrayElement(Value& arr, Args& args);
    IDispatch* WithObject();
    Value CallProc(const Proc& proc, Args& args, ClassInstance* me, const Value* putValue = nullptr);
    Value NewInstance(const std::u16string& name);
    Value ObjectValue(const Value& v, const Expr& where);  // object required
    Value Default(Value v);  // default value of an object for a non-Set use

    // Built-ins
    bool CallBuiltin(const std::u16string& name, Args& args, Value& result);

    HostHooks hooks_;
    std::atomic<bool> interrupt_{false};
    bool stepLimited_ = false;
    unsigned long long stepsLeft_ = 0;
    bool explicit_ = false;
    bool alive_ = true;
    std::unordered_map<std::u16string, Variable> globals_;
    std::vector<std::u16string> globalOrder_;
    std::unordered_map<std::u16string, ProcP> procs_;
    std::vector<std::u16string> procOrder_;
    std::unordered_map<std::u16string, std::shared_ptr<ClassInfo>> classes_;
    struct Item {
        std::u16string raw;
        bool visible = false;
        bool globalMembers = false;
        CComPtr<IDispatch> object;
        bool fetched = false;
    };
    std::map<std::u16string, Item> items_;
    std::vector<ProgramP> programs_;  // kept alive: procedures point into them
    Frame* frame_ = nullptr;
    Frame* global_ = nullptr;
    std::unique_ptr<Frame> globalFrame_;
    ErrObject* err_ = nullptr;
    CComPtr<IDispatch> globalDispatch_;
    ProgramP currentProgram_;
    const Stmt* currentStmt_ = nullptr;
    char* stackBase_ = nullptr;
    int depth_ = 0;
    unsigned long long frameCounter_ = 0;
    std::atomic<int> entries_{0};
    std::atomic<DWORD> entryThread_{0};
    // An error raised inside a class member called through IDispatch,
    // rethrown with its own position by the calling code.
    std::unique_ptr<RunError> innerError_;
    bool innerInterrupt_ = false;
    std::shared_ptr<Interpreter*> self_;
    std::shared_ptr<struct InstanceList> instances_;
    std::shared_ptr<::DictionaryList> dictionaries_;
    friend struct Frame;
    friend struct StackScope;
    friend class ClassInstance;
};

}  // namespace vbs
