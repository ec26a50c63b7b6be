// Statements, expressions, procedures and classes of the VBScript interpreter.
#include "platform/script/vbscript/VbsInternal.h"

#include "platform/base/thread.h"
#include "platform/com/comutil.h"
#include "platform/com/vararith.h"
#include "platform/script/vbscript/VbsParser.h"
#include "platform/script/vbscript/VbsRuntimeObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include <pthread.h>

namespace vbs {

using vesk::com::FoldName;


// How deep script calls may go on this thread's stack: a third of it, at
// most 2 MB, leaving room for the host and for calls out of the script.
static std::ptrdiff_t StackAllowance()
{
    // Worked out once per thread. An 8 MB stack has a third of about 2.8 MB, so the 2 MB cap
    // applies; a 1 MB stack allows about 349,500 bytes. If the size cannot be read, 8 MB is
    // assumed.
    static thread_local std::ptrdiff_t allowance = [] {
        std::ptrdiff_t size = 8 * 1024 * 1024;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* addr = nullptr;
            std::size_t bytes = 0;
            if (pthread_attr_getstack(&attr, &addr, &bytes) == 0 && bytes) size = static_cast<std::ptrdiff_t>(bytes);
            pthread_attr_destroy(&attr);
        }
        return std::min<std::ptrdiff_t>(size / 3, 2 * 1024 * 1024);
    }();
    return allowance;
}

// Marks the outermost entry into script code: the stack depth of nested
// calls is measured from here.
struct StackScope {
    // Must be a local variable, since the address of its member here is what CallProc measures
    // from. A nested scope finds stackBase_ already set, changes nothing and undoes nothing, so
    // depth is counted from the first entry.
    explicit StackScope(Interpreter* self) : self(self), outermost(self->stackBase_ == nullptr)
    {
        if (!outermost) return;
        self->stackBase_ = &here;
        self->entryThread_ = GetCurrentThreadId();
        ++self->entries_;
    }
    ~StackScope()
    {
        if (!outermost) return;
        self->stackBase_ = nullptr;
        --self->entries_;
    }
    Interpreter* self;
    bool outermost;
    char here = 0;
};

// ---------------------------------------------------------------------------
Interpreter::Interpreter(HostHooks hooks) : hooks_(std::move(hooks))
{
    // Class instances and the global object share self_ and reach the interpreter only through it.
    // The destructor nulls the pointer inside, which tells them that the interpreter has gone.
    self_ = std::make_shared<Interpreter*>(this);
    instances_ = std::make_shared<InstanceList>();
    dictionaries_ = NewDictionaryList();
    globalFrame_ = std::make_unique<Frame>();
    globalFrame_->id = ++frameCounter_;
    // The global frame works on globals_ instead of its own map, so code that declares a name
    // through frame_->vars creates a global whenever this frame is current.
    globalFrame_->vars = &globals_;
    global_ = globalFrame_.get();
    frame_ = global_;
    err_ = new ErrObject;
}

Interpreter::~Interpreter()
{
    // Both flags are set before anything is released: with *self_ null, ClassInstance::Release
    // skips Class_Terminate, and TerminateInstance tests alive_ as well.
    alive_ = false;
    *self_ = nullptr;
    // Class_Terminate no longer runs: the interpreter is going.
    globals_.clear();
    globalFrame_.reset();
    // Instances still alive let go of what their fields hold, so that
    // instances that refer to each other do not keep each other for ever;
    // one the host still holds stays, empty.
    std::vector<ClassInstance*> left;
    {
        // Each instance gets an extra reference because emptying one instance's fields may drop
        // the last other reference to another in the list. The lock must be gone before the
        // releases below: ~ClassInstance takes the same mutex, which is not recursive.
        std::lock_guard guard(instances_->lock);
        left.assign(instances_->live.begin(), instances_->live.end());
        for (ClassInstance* instance : left) instance->AddRef();
    }
    for (ClassInstance* instance : left) {
        // The fields are destroyed through a local map, so a release that leads back to this
        // instance finds fields_ already empty.
        std::unordered_map<std::u16string, Variable> fields;
        fields.swap(instance->fields_);
    }
    // Done in a loop of its own, after all fields are emptied, so that the loop above cannot meet
    // a deleted instance.
    for (ClassInstance* instance : left) instance->Release();
    // So do dictionaries that hold themselves or each other and that
    // nothing else reaches any more.
    EmptyUnreachableDictionaries(*dictionaries_);
    if (err_) err_->Release();
}

// The dictionary is created with the shared list, through which the destructor finds dictionaries
// that only hold each other.
IDispatch* Interpreter::NewDictionary() { return CreateVbsDictionary(dictionaries_); }

// Throws and does not return; callers count on that and put no break or return after it. Without a
// description the text for the number is used, and failing that a general one.
void Interpreter::Raise(int number, std::u16string description)
{
    RunError e;
    e.number = number;
    e.description = description.empty() ? ErrorDescription(number) : std::move(description);
    if (e.description.empty()) e.description = u"Unknown runtime error";
    e.source = u"VBScript runtime error";
    throw e;
}

// Turns a failed HRESULT into a script error. An exception with details keeps its own number and
// texts, well-known codes map to script numbers, and whatever is left is thrown with the HRESULT
// itself as the number.
void Interpreter::RaiseHr(HRESULT hr, EXCEPINFO* info)
{
    if (hr == DISP_E_EXCEPTION && info) {
        ExcepInfoFill(info);
        RunError e;
        const SCODE sc = ExcepInfoResult(*info);
        e.number = VbsErrorNumber(sc);
        // The texts are copied out before info is cleared, and info is cleared before the throw
        // because nobody up the stack would do it.
        e.description = std::u16string(vesk::com::BstrView(info->bstrDescription));
        e.source = std::u16string(vesk::com::BstrView(info->bstrSource));
        ExcepInfoClear(info);
        if (e.description.empty()) e.description = ErrorDescription(e.number);
        throw e;
    }
    switch (hr) {
    case DISP_E_UNKNOWNNAME: case DISP_E_MEMBERNOTFOUND: Raise(438);
    case DISP_E_TYPEMISMATCH: case DISP_E_BADVARTYPE: Raise(13);
    case DISP_E_BADPARAMCOUNT: case DISP_E_NONAMEDARGS: Raise(450);
    case DISP_E_OVERFLOW: Raise(6);
    case DISP_E_DIVBYZERO: Raise(11);
    case DISP_E_BADINDEX: Raise(9);
    case DISP_E_PARAMNOTOPTIONAL: case DISP_E_PARAMNOTFOUND: Raise(449);
    case DISP_E_NOTACOLLECTION: Raise(451);
    case E_INVALIDARG: Raise(5);
    case E_OUTOFMEMORY: Raise(7);
    case E_NOTIMPL: Raise(445);
    default: break;
    }
    // These codes carry a script error number in their low 16 bits: 0x800A01B6 gives 0x01B6, which
    // is 438.
    if ((static_cast<ULONG>(hr) & 0xFFFF0000UL) == 0x800A0000UL) Raise(hr & 0xFFFF);
    RunError e;
    e.number = hr;
    e.description = u"Unknown runtime error";
    e.source = u"VBScript runtime error";
    throw e;
}

// Called when an object call fails, and decides what the failure really was. A stop request comes
// first, so that it cannot turn into an error that On Error Resume Next would swallow. Next comes
// an error parked by script code further in, rethrown with its original position; only then is the
// HRESULT itself translated.
void Interpreter::RaiseInvoke(HRESULT hr, EXCEPINFO& info)
{
    if (innerInterrupt_ || Interrupting()) {
        innerInterrupt_ = false;
        ExcepInfoClear(&info);
        throw Interrupted{};
    }
    if (innerError_) {
        RunError e = *innerError_;
        innerError_.reset();
        ExcepInfoClear(&info);
        throw e;
    }
    RaiseHr(hr, &info);
}

// ---------------------------------------------------------------------------
// Declarations

void Interpreter::Hoist(const Block& block, std::unordered_map<std::u16string, Variable>& into)
{
    // Nested blocks are walked too, so a Dim inside an If or a loop declares its name for the
    // whole procedure before the first statement runs. A name already present is left alone and
    // keeps its value.
    for (const auto& s : block) {
        switch (s->kind) {
        case StmtKind::Dim:
            for (const auto& item : s->items) {
                if (into.count(item.name)) continue;
                Variable& v = into[item.name];
                if (item.isArray) {
                    v.v.vt = VT_ARRAY | VT_VARIANT;
                    std::vector<SAFEARRAYBOUND> b;
                    for (auto it = item.bounds.begin(); it != item.bounds.end(); ++it) {
                        // The bounds must be numeric literals, as they are read from the tree
                        // without evaluation; what is neither Integer nor Long is read as Double.
                        // A bound is the highest index: Dim a(9) makes 10 elements, and -1 makes
                        // none.
                        const Value& n = (*it)->value;
                        const double d = n.vt == VT_I2 ? n.iVal : n.vt == VT_I4 ? n.lVal : n.dblVal;
                        if (d < -1 || d > 0x7FFFFFF) Raise(7);
                        b.push_back({static_cast<ULONG>(d + 1), 0});
                    }
                    // Dim a() gives an array without elements that is not marked fixed, so ReDim
                    // may size it later. ExecReDim refuses a fixed one with error 10.
                    if (b.empty()) {
                        v.v.parray = SafeArrayCreateVector(VT_VARIANT, 0, 0);
                    } else {
                        v.v.parray = CreateVariantArray(b.data(), b.size());
                        v.fixedArray = true;
                    }
                    if (!v.v.parray) Raise(7);
                }
                // Only globals are listed by GlobalNames, and the address of the map tells whether
                // this is the global scope.
                if (&into == &globals_) globalOrder_.push_back(item.name);
            }
            break;
        case StmtKind::If:
            for (const auto& b : s->blocks) Hoist(b, into);
            break;
        case StmtKind::Select:
            for (const auto& c : s->cases) Hoist(c.body, into);
            break;
        case StmtKind::For: case StmtKind::ForEach: case StmtKind::Do: case StmtKind::While: case StmtKind::With:
            Hoist(s->body, into);
            break;
        default:
            break;
        }
    }
}

// Registers procedures, classes and global names before any statement runs, so code may use a
// procedure written further down. programs_ keeps the tree alive for the raw pointers into it,
// such as each procedure's owner.
void Interpreter::Declare(const ProgramP& program)
{
    programs_.push_back(program);
    explicit_ = explicit_ || program->optionExplicit;
    for (auto& proc : program->procs) {
        proc->owner = program.get();
        // A redefined procedure replaces the earlier one but keeps its place in procOrder_, so
        // GlobalNames lists it once.
        if (!procs_.count(proc->name)) procOrder_.push_back(proc->name);
        procs_[proc->name] = proc;
    }
    for (auto& cls : program->classes) {
        auto info = std::make_shared<ClassInfo>();
        info->def = cls;
        // Finds or adds the member of a name, so Property Get, Let and Set of one name share a
        // single entry and DISPID. The reference points into a vector and is good only until the
        // next call that adds a member.
        auto idOf = [&](const std::u16string& name, const std::u16string& raw) -> ClassInfo::Member& {
            auto it = info->ids.find(name);
            if (it != info->ids.end()) return info->members[it->second - 1];
            info->members.emplace_back();
            info->members.back().raw = raw;
            info->ids[name] = static_cast<DISPID>(info->members.size());
            return info->members.back();
        };
        for (auto& f : cls->fields) {
            auto& m = idOf(f.item.name, f.item.rawName);
            m.field = &f;
            m.isPublic = f.isPublic;
        }
        for (auto& p : cls->procs) {
            p->owner = program.get();
            if (p->name == u"class_initialize") info->init = p.get();
            if (p->name == u"class_terminate") info->term = p.get();
            auto& m = idOf(p->name, p->rawName);
            // One public accessor makes the whole name visible to the host, even if another
            // accessor of that name is private.
            m.isPublic = m.isPublic || p->isPublic;
            switch (p->kind) {
            case ProcKind::Sub: case ProcKind::Function: m.method = p.get(); break;
            case ProcKind::PropertyGet: m.get = p.get(); break;
            case ProcKind::PropertyLet: m.let = p.get(); break;
            case ProcKind::PropertySet: m.set = p.get(); break;
            }
            if (p->isDefault) info->defaultId = info->ids[p->name];
        }
        // A class declared again replaces the entry, while living instances go on with the old
        // ClassInfo through their own shared_ptr.
        classes_[cls->name] = std::move(info);
    }
    Hoist(program->body, globals_);
}

// Runs a program's global code in the global frame, even when a procedure is active at the time.
// Both the frame and its program are put back on each way out, because runs can nest through
// ExecuteText.
void Interpreter::Run(const ProgramP& program)
{
    Declare(program);
    StackScope stack(this);
    Frame* saved = frame_;
    frame_ = global_;
    const Program* savedProgram = global_->program;
    // ExecBlock labels errors with the current frame's program, so this must name the text being
    // run.
    global_->program = program.get();
    try {
        ExecBlock(program->body);
    } catch (...) {
        frame_ = saved;
        global_->program = savedProgram;
        throw;
    }
    frame_ = saved;
    global_->program = savedProgram;
}

// The program must hold one statement whose value is the expression. It is evaluated without
// ExecBlock, so the position of an error is filled in here, unless code called from the expression
// has already set it.
Value Interpreter::Evaluate(const ProgramP& program)
{
    StackScope stack(this);
    programs_.push_back(program);
    const Stmt& s = *program->body.front();
    try {
        return Eval(*s.value);
    } catch (RunError& e) {
        if (!e.positioned) {
            e.positioned = true;
            e.pos = s.value->pos;
            e.program = program.get();
        }
        throw;
    }
}

void Interpreter::AddNamedItem(const std::u16string& name, bool visible, bool globalMembers)
{
    // Items are keyed by folded name, and raw keeps the spelling that is passed to the host hook.
    // Clearing fetched makes the next lookup that reaches the items ask for the object again, also
    // when an item is added a second time.
    Item& item = items_[FoldName(name)];
    item.raw = name;
    item.visible = visible;
    item.globalMembers = globalMembers;
    item.object.Release();
    item.fetched = false;
}

void Interpreter::ClearNamedItems() { items_.clear(); }

// The object is created on first use and then kept. The caller gets a reference of its own and
// must release it.
IDispatch* Interpreter::GlobalDispatch()
{
    if (!globalDispatch_) globalDispatch_.Attach(CreateGlobalObject(self_));
    globalDispatch_->AddRef();
    return globalDispatch_;
}

bool Interpreter::HasProc(const std::u16string& folded) const { return procs_.count(folded) != 0; }

// The pointer leads into globals_ and survives later insertions, since unordered_map does not move
// its elements. The variable caches depend on the same property.
Value* Interpreter::GlobalVariable(const std::u16string& folded)
{
    auto it = globals_.find(folded);
    return it == globals_.end() ? nullptr : &it->second.v;
}

std::vector<std::u16string> Interpreter::GlobalNames() const
{
    std::vector<std::u16string> names = globalOrder_;
    names.insert(names.end(), procOrder_.begin(), procOrder_.end());
    return names;
}

// Entry point for calls from the host. The arguments arrive as values without references, so even
// a ByRef parameter cannot change anything of the caller's here.
Value Interpreter::CallGlobal(const std::u16string& folded, std::vector<Value> values)
{
    auto it = procs_.find(folded);
    if (it == procs_.end()) Raise(35);
    // A copy of the pointer, since the procedure may run text that redefines its own name and so
    // replaces the map entry.
    ProcP proc = it->second;
    Args args;
    for (auto& v : values) {
        Arg a;
        a.value = std::move(v);
        args.push_back(std::move(a));
    }
    StackScope stack(this);
    return CallProc(*proc, args, nullptr);
}

// ---------------------------------------------------------------------------
// Statements

Interpreter::Flow Interpreter::ExecBlock(const Block& block)
{
    // Runs statements in order until one reports an Exit, which is handed to the caller to act on.
    // Memory failures are first turned into error 7 by the inner try, so that the outer one treats
    // them like any script error. Interrupted is not caught, so On Error Resume Next cannot hold
    // up a stop.
    for (const auto& s : block) {
        try {
            try {
                const Flow f = Exec(*s);
                if (f != Flow::Normal) return f;
            } catch (const std::bad_alloc&) {
                // A script that builds a string or array too big for memory.
                Raise(7);
            } catch (const std::length_error&) {
                Raise(7);
            }
        } catch (RunError& e) {
            // The innermost block sees the error first, while its own frame is still current, and
            // records the position; the blocks further out find it set and leave it.
            if (!e.positioned) {
                e.positioned = true;
                e.pos = s->pos;
                e.program = frame_->program;
            }
            // By now a called procedure's frame has been unwound, so this is the setting of the
            // frame that owns the block. If only the caller has Resume Next, an error in the
            // callee skips the rest of the callee and goes on after the call.
            if (!frame_->resumeNext) throw;
            err_->Set(e);
        }
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::Exec(const Stmt& s)
{
    switch (s.kind) {
    case StmtKind::Assign:
        // Both shortcuts return false without having changed anything when they do not apply, and
        // the general assignment then does the work. On the first run in a frame that is also what
        // fills the target's cache for AddInPlace.
        if (AddInPlace(s) || AppendInPlace(s)) return Flow::Normal;
        Assign(*s.target, Eval(*s.value), false);
        return Flow::Normal;
    case StmtKind::Set: {
        Value v = Eval(*s.value);
        // Nothing is accepted, since only the variant's type is tested and not its pointer.
        if (!IsObject(v)) Raise(424);
        Assign(*s.target, std::move(v), true);
        return Flow::Normal;
    }
    case StmtKind::Call: {
        const Expr& t = *s.target;
        // A statement with arguments arrives as a Call node around the callee. The true flag makes
        // an unknown name an error even without Option Explicit, where reading it would give
        // Empty.
        if (t.kind == ExprKind::Call) EvalRef(*t.a, &t.args, true);
        else EvalRef(t, nullptr, true);
        return Flow::Normal;
    }
    case StmtKind::Dim:
        ExecDim(s);
        return Flow::Normal;
    case StmtKind::ReDim:
        ExecReDim(s);
        return Flow::Normal;
    case StmtKind::Const:
        for (const auto& item : s.items) {
            // A Const item carries its value expression in bounds[0].
            Value v = Eval(*item.bounds[0]);
            Variable& var = (*frame_->vars)[item.name];
            var.v = std::move(v);
            var.isConst = true;
            // The name may already be listed, for instance when the same statement runs again, and
            // must not appear twice.
            if (frame_ == global_ && std::find(globalOrder_.begin(), globalOrder_.end(), item.name) == globalOrder_.end())
                globalOrder_.push_back(item.name);
        }
        return Flow::Normal;
    case StmtKind::Erase:
        for (const auto& item : s.items) {
            Variable* var = FindVariableRecord(item.name);
            if (!var || !IsArray(var->v)) Raise(13);
            SAFEARRAY* sa = ArrayOf(var->v);
            if (var->fixedArray) {
                // A fixed array keeps its shape; its elements are emptied.
                const UINT dims = SafeArrayGetDim(sa);
                std::vector<SAFEARRAYBOUND> b(dims);
                for (UINT d = 0; d < dims; ++d) {
                    LONG lo = 0, hi = 0;
                    SafeArrayGetLBound(sa, d + 1, &lo);
                    SafeArrayGetUBound(sa, d + 1, &hi);
                    b[d] = {static_cast<ULONG>(hi - lo + 1), lo};
                }
                SAFEARRAY* fresh = CreateVariantArray(b.data(), dims);
                VariantClear(&var->v);
                var->v.vt = VT_ARRAY | VT_VARIANT;
                var->v.parray = fresh;
            } else {
                // A dynamic array loses its storage and becomes an array without elements, which
                // ReDim can size again.
                VariantClear(&var->v);
                var->v.vt = VT_ARRAY | VT_VARIANT;
                var->v.parray = SafeArrayCreateVector(VT_VARIANT, 0, 0);
            }
        }
        return Flow::Normal;
    case StmtKind::If:
        for (std::size_t i = 0; i < s.conds.size(); ++i) {
            // conds[i] belongs to blocks[i]; the Else block, when there is one, is the extra last
            // entry. Conditions after the first true one are not evaluated.
            if (Truth(Eval(*s.conds[i]))) return ExecBlock(s.blocks[i]);
        }
        if (s.hasElse) return ExecBlock(s.blocks.back());
        return Flow::Normal;
    case StmtKind::Select:
        return ExecSelect(s);
    case StmtKind::For:
        return ExecFor(s);
    case StmtKind::ForEach:
        return ExecForEach(s);
    case StmtKind::Do:
        return ExecDo(s);
    case StmtKind::While:
        while (Truth(Eval(*s.value))) {
            CheckInterrupt();
            const Flow f = ExecBlock(s.body);
            // While has no Exit of its own, so each kind of Exit leaves the loop and travels on to
            // the enclosing statement that it names.
            if (f == Flow::ExitProc || f == Flow::ExitFor) return f;
            if (f == Flow::ExitDo) return f;
        }
        return Flow::Normal;
    case StmtKind::Exit:
        switch (s.exit) {
        case ExitKind::Do: return Flow::ExitDo;
        case ExitKind::For: return Flow::ExitFor;
        default: return Flow::ExitProc;
        }
    case StmtKind::OnErrorResumeNext:
        // The setting belongs to the frame, so a procedure starts without it and its own choice
        // ends with it.
        frame_->resumeNext = true;
        err_->Clear();
        return Flow::Normal;
    case StmtKind::OnErrorGoto0:
        frame_->resumeNext = false;
        err_->Clear();
        return Flow::Normal;
    case StmtKind::With: {
        Value obj = Eval(*s.value);
        if (!IsObject(obj) || !obj.pdispVal) Raise(424);
        frame_->with.push_back(std::move(obj));
        // A destructor does the pop so that the object leaves the stack on an Exit, an error and a
        // stop alike. A leftover entry would redirect later leading-dot names in this frame.
        struct Pop {
            Frame* f;
            ~Pop() { f->with.pop_back(); }
        } pop{frame_};
        return ExecBlock(s.body);
    }
    case StmtKind::Randomize: {
        Args args;
        if (s.value) {
            Arg a;
            a.value = Eval(*s.value);
            args.push_back(std::move(a));
        }
        Value ignored;
        CallBuiltin(u"randomize", args, ignored);
        return Flow::Normal;
    }
    }
    return Flow::Normal;
}

// "s = s & a & b" with plain operands appends to s where it lies instead of
// copying the whole text each time.
// The variable a plain name stands for in this frame, when a run of the
// statement found it before (a non-constant, non-array variable).
Value* Interpreter::CachedSlot(const Expr& target) const
{
    // Frame ids are not reused, so a slot remembered by an earlier call of the same procedure does
    // not match. Callers overwrite the slot without VariantClear, so IsPlain must let through only
    // types that own no memory.
    if (target.kind != ExprKind::Ident || target.cacheFrame != frame_->id || !target.cacheSlot) return nullptr;
    return IsPlain(target.cacheSlot->vt) ? target.cacheSlot : nullptr;
}

// An Integer, Long or Double that a literal or a variable holds, read where it is.
const VARIANT* Interpreter::PeekNumber(const Expr& e)
{
    // Returns null for anything else, so that the caller takes the general path; nothing is
    // converted and no default property is called.
    const VARIANT* v = nullptr;
    if (e.kind == ExprKind::Literal) v = &e.value;
    else if (e.kind == ExprKind::Ident) v = CachedVariable(e);
    return v && (v->vt == VT_I2 || v->vt == VT_I4 || v->vt == VT_R8) ? v : nullptr;
}

// n = a + b and n = a - b on Integer, Long and Double values of variables and
// literals, the arithmetic of counting loops: the operands are read and the
// result is written in place, with the types and overflow of the general
// path (Integer while both are Integer and it fits, else Long, else Double).
bool Interpreter::AddInPlace(const Stmt& s)
{
    const Expr& v = *s.value;
    if (v.kind != ExprKind::Binary || (v.op != Op::Add && v.op != Op::Sub)) return false;
    // The target needs a cached slot, so the first run of a statement in each frame goes through
    // Assign, and later runs, as in a loop, work in place.
    Value* slot = CachedSlot(*s.target);
    if (!slot) return false;
    const VARIANT* a = PeekNumber(*v.a);
    if (!a) return false;
    const VARIANT* b = PeekNumber(*v.b);
    if (!b) return false;
    if (a->vt == VT_R8 || b->vt == VT_R8) {
        // Both operands are read into locals before the slot is written, because in n = n + 1 the
        // slot is also an operand.
        const double x = a->vt == VT_R8 ? a->dblVal : a->vt == VT_I2 ? a->iVal : a->lVal;
        const double y = b->vt == VT_R8 ? b->dblVal : b->vt == VT_I2 ? b->iVal : b->lVal;
        const double r = v.op == Op::Add ? x + y : x - y;
        if (!std::isfinite(r)) return false;  // the general path reports the overflow
        slot->vt = VT_R8;
        slot->dblVal = r;
        return true;
    }
    const long long x = a->vt == VT_I2 ? a->iVal : a->lVal, y = b->vt == VT_I2 ? b->iVal : b->lVal;
    const long long r = v.op == Op::Add ? x + y : x - y;
    // Integer 32767 + 1 gives 32768, which no longer fits an Integer and is stored as Long; Long
    // 2147483647 + 1 is stored as Double.
    if (a->vt == VT_I2 && b->vt == VT_I2 && r >= -32768 && r <= 32767) {
        slot->vt = VT_I2;
        slot->iVal = static_cast<SHORT>(r);
    } else if (r >= INT32_MIN && r <= INT32_MAX) {
        slot->vt = VT_I4;
        slot->lVal = static_cast<LONG>(r);
    } else {
        slot->vt = VT_R8;
        slot->dblVal = static_cast<double>(r);
    }
    return true;
}

bool Interpreter::AppendInPlace(const Stmt& s)
{
    const Expr& t = *s.target;
    if (t.kind != ExprKind::Ident || s.value->kind != ExprKind::Binary || s.value->op != Op::Cat) return false;
    std::vector<const Expr*> parts;
    // The chain leans left, so s = s & a & b is ((s & a) & b): the walk collects b, then a, and
    // must end at s itself. A parenthesized step stops the walk, and the statement is then left to
    // the general path.
    const Expr* e = s.value.get();
    while (e->kind == ExprKind::Binary && e->op == Op::Cat && !e->parenthesized) {
        parts.push_back(e->b.get());
        e = e->a.get();
    }
    if (e->kind != ExprKind::Ident || e->name != t.name || e->parenthesized) return false;
    bool isConst = false;
    // The variable must already hold text, since the characters are added to its own string.
    Value* var = FindVariable(t.name, &isConst);
    if (!var || isConst || var->vt != VT_BSTR) return false;
    for (const Expr* p : parts) {
        // Only operands that cannot run code (and so cannot change s meanwhile).
        if (p->kind == ExprKind::Literal) continue;
        if (p->kind == ExprKind::Ident && p->name != t.name && FindVariable(p->name)) continue;
        return false;
    }
    // All operands become text before the first append, so a failed conversion leaves s unchanged.
    // parts was collected from the right, hence the reverse order here.
    std::vector<Value> texts;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        Value v = Eval(**it);
        if (v.vt != VT_BSTR) {
            Value empty = Value::Str(u""), joined;
            const HRESULT hr = VarCat(&empty, &v, &joined);
            if (FAILED(hr)) RaiseHr(hr);
            if (joined.vt == VT_NULL) continue;
            v = std::move(joined);
        }
        texts.push_back(std::move(v));
    }
    for (auto& v : texts) {
        const UINT add = SysStringLen(v.bstrVal);
        // Written as a subtraction so that the unsigned sum cannot wrap; std::min keeps the
        // difference from going below zero when the text is already at or over the limit.
        if (add > kMaxTextLength - std::min(kMaxTextLength, SysStringLen(var->bstrVal))) Raise(14);
        if (!BstrAppend(&var->bstrVal, v.bstrVal, add)) Raise(14);
    }
    return true;
}

void Interpreter::ExecDim(const Stmt& s)
{
    // Declarations were hoisted; a Dim reached in a procedure that is run
    // from Execute declares its names now.
    for (const auto& item : s.items) {
        // Names that Hoist declared, and parameters passed by reference, are skipped, so reaching
        // a Dim a second time does not reset the variable.
        if (frame_->vars->count(item.name) || frame_->refs.count(item.name)) continue;
        Variable& v = (*frame_->vars)[item.name];
        if (item.isArray) {
            v.v.vt = VT_ARRAY | VT_VARIANT;
            std::vector<SAFEARRAYBOUND> b;
            for (auto it = item.bounds.begin(); it != item.bounds.end(); ++it)
                b.push_back({static_cast<ULONG>(ToLong(Eval(**it)) + 1), 0});
            v.v.parray = b.empty() ? SafeArrayCreateVector(VT_VARIANT, 0, 0)
                                   : CreateVariantArray(b.data(), b.size());
            v.fixedArray = !b.empty();
            if (!v.v.parray) Raise(7);
        }
        if (frame_ == global_) globalOrder_.push_back(item.name);
    }
}

void Interpreter::ExecReDim(const Stmt& s)
{
    for (const auto& item : s.items) {
        std::vector<LONG> ubounds;
        for (const auto& b : item.bounds) {
            // Bounds are evaluated before the variable is looked up, since they may run script
            // code. The highest index may be -1, which makes an array without elements; below that
            // error 9 is raised, and above the limit error 7.
            const long n = ToLong(Eval(*b));
            if (n < -1 || n > 0x7FFFFFF) Raise(n < -1 ? 9 : 7);
            ubounds.push_back(static_cast<LONG>(n));
        }
        Value* target = nullptr;
        if (auto r = frame_->refs.find(item.name); r != frame_->refs.end()) {
            target = r->second;  // a parameter passed by reference
        } else {
            Variable* var = FindVariableRecord(item.name);
            // Without Option Explicit, ReDim of an unknown name declares it in the running scope.
            if (!var) {
                if (explicit_) Raise(500, u"Variable is undefined: '" + item.rawName + u"'");
                var = &(*frame_->vars)[item.name];
                if (frame_ == global_) globalOrder_.push_back(item.name);
            }
            if (var->isConst) Raise(501);
            if (var->fixedArray) Raise(10);
            target = &var->v;
        }
        std::vector<SAFEARRAYBOUND> b;
        unsigned long long count = 1;
        for (LONG u : ubounds) {
            b.push_back({static_cast<ULONG>(u + 1), 0});
            // Counts elements over all dimensions and tests after each one: a(2, 3) has 3 * 4 =
            // 12.
            count *= static_cast<unsigned long long>(u + 1);
            if (count > kMaxArrayElements) Raise(7);
        }
        if (s.preserve && IsArray(*target)) {
            SAFEARRAY* sa = ArrayOf(*target);
            const UINT dims = SafeArrayGetDim(sa);
            if (dims != b.size()) Raise(9);
            // Only the last dimension may change.
            for (UINT d = 1; d < dims; ++d) {
                LONG lo = 0, hi = 0;
                SafeArrayGetLBound(sa, d, &lo);
                SafeArrayGetUBound(sa, d, &hi);
                // With Preserve, a(2, 3) may become a(2, 9), but a(4, 3) raises error 9, as does a
                // different number of dimensions. A target that is not an array yet skips this
                // branch and gets a new one.
                if (static_cast<ULONG>(hi - lo + 1) != b[d - 1].cElements) Raise(9);
            }
            SAFEARRAYBOUND nb = b.back();
            const HRESULT hr = SafeArrayRedim(sa, &nb);
            if (FAILED(hr)) RaiseHr(hr);
            continue;
        }
        // The new array is made before the old one is cleared, so running out of memory leaves the
        // variable as it was.
        SAFEARRAY* sa = CreateVariantArray(b.data(), b.size());
        if (!sa) Raise(7);
        VariantClear(target);
        target->vt = VT_ARRAY | VT_VARIANT;
        target->parray = sa;
    }
}

Interpreter::Flow Interpreter::ExecSelect(const Stmt& s)
{
    // Evaluated once and reduced to a plain value, which each test then reuses.
    Value subject = Default(Eval(*s.value));
    for (const auto& c : s.cases) {
        bool hit = c.isElse;
        for (const auto& t : c.tests) {
            if (t.isIs) {
                hit = Truth(Compare(t.op, subject, Default(Eval(*t.a))));
            } else if (t.b) {
                // Case 1 To 5 means at least 1 and at most 5; the upper bound is not evaluated
                // when the lower test fails. A Null subject gives Null in each comparison, which
                // Truth takes as false, so it can only reach Case Else.
                hit = Truth(Compare(Op::Ge, subject, Default(Eval(*t.a)))) &&
                      Truth(Compare(Op::Le, subject, Default(Eval(*t.b))));
            } else {
                hit = Truth(Compare(Op::Eq, subject, Default(Eval(*t.a))));
            }
            if (hit) break;
        }
        if (hit) return ExecBlock(c.body);
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecFor(const Stmt& s)
{
    Value start = Default(Eval(*s.value));
    Value end = Default(Eval(*s.to));
    Value step = s.step ? Default(Eval(*s.step)) : Value::I2(1);
    // The limits are evaluated once before the loop and made countable here: Null raises 94, text
    // must convert to Double, and Empty counts as 0.
    for (Value* v : {&start, &end, &step}) {
        if (v->vt == VT_NULL) Raise(94);
        if (v->vt == VT_BSTR) {
            Value r;
            if (FAILED(VariantChangeType(&r, v, 0, VT_R8))) Raise(13);
            *v = std::move(r);
        }
        if (v->vt == VT_EMPTY) *v = Value::I2(0);
    }
    Value zero = Value::I2(0);
    // Only a negative step counts down. A step of zero takes the upward test, so such a loop ends
    // through its body or a changed variable.
    const bool down = VarCmp(&step, &zero, LOCALE_USER_DEFAULT, 0) == VARCMP_LT;
    // The counter takes the widest type of start, end and step.
    Value counter;
    {
        Value tmp;
        HRESULT hr = VarAdd(&start, &zero, &tmp);
        if (FAILED(hr)) RaiseHr(hr);
        counter = std::move(tmp);
        // The type of end + step shows how wide the counter must be. With start and step 1 as
        // Integer and end 40000 as Long the sum is Long, so the counter becomes Long before the
        // first pass.
        Value probe;
        if (SUCCEEDED(VarAdd(&end, &step, &probe)) && probe.vt != counter.vt) {
            const VARTYPE wide = static_cast<VARTYPE>(std::max<int>(probe.vt, counter.vt));
            VariantChangeType(&counter, &counter, 0, wide);
        }
    }
    // Integer counters, the usual case, step without the variant calls.
    auto small = [](const Value& v) { return v.vt == VT_I2 || v.vt == VT_I4; };
    auto num = [](const Value& v) -> long long { return v.vt == VT_I2 ? v.iVal : v.lVal; };
    for (;;) {
        // The variable takes each value before the test, so a loop that ends
        // leaves it one step past the end (or at the start when no pass ran).
        // A counter in a variable found before is stored and read in place.
        if (Value* slot = small(counter) ? CachedSlot(*s.target) : nullptr) {
            slot->vt = counter.vt;
            if (counter.vt == VT_I2) slot->iVal = counter.iVal;
            else slot->lVal = counter.lVal;
        } else {
            Assign(*s.target, counter, false);
        }
        if (small(counter) && small(end)) {
            // For i = 1 To 3 stores 1, 2, 3 and then 4, and stops there with i = 4; For i = 3 To 1
            // Step -1 stops with i = 0.
            if (down ? num(counter) < num(end) : num(counter) > num(end)) break;
        } else {
            const HRESULT cmp = VarCmp(&counter, &end, LOCALE_USER_DEFAULT, 0);
            if (down ? cmp == VARCMP_LT : cmp == VARCMP_GT) break;
        }
        const Flow f = ExecBlock(s.body);
        if (f == Flow::ExitFor) break;
        if (f == Flow::ExitProc || f == Flow::ExitDo) return f;
        CheckInterrupt();
        // The loop continues from the variable's current value.
        if (const Value* slot = CachedSlot(*s.target); slot && slot->vt == counter.vt && small(step)) {
            const long long n = num(*slot) + num(step);
            // An Integer counter at 32767 does not fit after another step, so it falls through to
            // VarAdd, which may give a wider type.
            if (counter.vt == VT_I2 && n >= -32768 && n <= 32767 && step.vt == VT_I2) {
                counter.iVal = static_cast<SHORT>(n);
                continue;
            }
            if (n >= INT32_MIN && n <= INT32_MAX && counter.vt == VT_I4) {
                counter.lVal = static_cast<LONG>(n);
                continue;
            }
        }
        Value current = Eval(*s.target);
        // The same arithmetic for a target without a cached slot, such as the function's own name;
        // reading it through Eval gives a copy.
        if (small(current) && small(step) && current.vt == counter.vt) {
            const long long n = num(current) + num(step);
            if (counter.vt == VT_I2 && n >= -32768 && n <= 32767 && step.vt == VT_I2) {
                counter = Value::I2(static_cast<SHORT>(n));
                continue;
            }
            if (n >= INT32_MIN && n <= INT32_MAX && counter.vt == VT_I4) {
                counter = Value::I4(static_cast<LONG>(n));
                continue;
            }
        }
        Value next;
        const HRESULT hr = VarAdd(&current, &step, &next);
        if (FAILED(hr)) RaiseHr(hr);
        counter = std::move(next);
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecForEach(const Stmt& s)
{
    Value coll = Eval(*s.value);
    if (IsArray(coll)) {
        SAFEARRAY* sa = ArrayOf(coll);
        SAFEARRAY* copy = nullptr;
        // The loop walks a copy, so a body that changes, resizes or erases the array does not
        // disturb it. hold owns the copy and frees it on each way out, errors included.
        if (!sa || FAILED(SafeArrayCopy(sa, &copy))) Raise(13);
        Value hold;
        hold.vt = VT_ARRAY | VT_VARIANT;
        hold.parray = copy;
        ULONG count = 1;
        const UINT dims = SafeArrayGetDim(copy);
        // The elements are visited as one run in storage order, in which the first index moves
        // fastest: for a(1, 1) that is (0,0), (1,0), (0,1), (1,1).
        for (UINT d = 0; d < dims; ++d) count *= copy->rgsabound[d].cElements;
        if (dims == 0) count = 0;
        VARTYPE vt = VT_VARIANT;
        SafeArrayGetVartype(copy, &vt);
        for (ULONG i = 0; i < count; ++i) {
            Value item;
            if (vt == VT_VARIANT) {
                VariantCopy(&item, &static_cast<VARIANT*>(copy->pvData)[i]);
            } else {
                // Arrays from elsewhere may hold one plain type.
                VARIANT ref;
                // Points a borrowed by-reference variant at the raw element, so VariantCopyInd
                // makes a proper value of whatever type the array holds. ref owns nothing and is
                // not cleared.
                ref.vt = static_cast<VARTYPE>(VT_BYREF | vt);
                ref.byref = static_cast<char*>(copy->pvData) + static_cast<std::size_t>(i) * copy->cbElements;
                VariantCopyInd(&item, &ref);
            }
            Assign(*s.target, std::move(item), false);
            const Flow f = ExecBlock(s.body);
            if (f == Flow::ExitFor) break;
            if (f == Flow::ExitProc || f == Flow::ExitDo) return f;
            CheckInterrupt();
        }
        return Flow::Normal;
    }
    if (!IsObject(coll) || !coll.punkVal) Raise(451);
    IDispatch* disp = nullptr;
    if (FAILED(coll.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)))) Raise(451);
    CComPtr<IDispatch> owner;
    owner.Attach(disp);
    // Both the method and the property-get flag are offered, so the object may provide its
    // enumerator either way. An exception it raises keeps its own error; other failures become
    // 451, not a collection.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    Value e;
    EXCEPINFO info{};
    HRESULT hr = disp->Invoke(DISPID_NEWENUM, IID_NULL, hooks_.lcid, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none,
                              &e, &info, nullptr);
    if (FAILED(hr)) {
        if (hr == DISP_E_EXCEPTION) RaiseInvoke(hr, info);
        Raise(451);
    }
    CComPtr<IEnumVARIANT> en;
    if (!IsObject(e) || !e.punkVal ||
        FAILED(e.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&en))))
        Raise(451);
    for (;;) {
        VARIANT item;
        VariantInit(&item);
        ULONG fetched = 0;
        // The end of the collection and a failing Next are treated alike: the loop just finishes.
        if (en->Next(1, &item, &fetched) != S_OK || fetched != 1) {
            VariantClear(&item);
            break;
        }
        Assign(*s.target, Value::Adopt(item), false);
        const Flow f = ExecBlock(s.body);
        if (f == Flow::ExitFor) break;
        if (f == Flow::ExitProc || f == Flow::ExitDo) return f;
        CheckInterrupt();
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecDo(const Stmt& s)
{
    for (;;) {
        if (s.value && s.condAtTop) {
            const bool t = Truth(Eval(*s.value));
            // until is true for Do Until and false for Do While, so one comparison serves both:
            // Until stops on true, While on false. Without a condition, only an Exit, an error or
            // a stop ends the loop.
            if (t == s.until) break;
        }
        const Flow f = ExecBlock(s.body);
        if (f == Flow::ExitDo) break;
        if (f == Flow::ExitProc || f == Flow::ExitFor) return f;
        CheckInterrupt();
        if (s.value && !s.condAtTop) {
            const bool t = Truth(Eval(*s.value));
            if (t == s.until) break;
        }
    }
    return Flow::Normal;
}

// ---------------------------------------------------------------------------
// Values

Value Interpreter::Default(Value v)
{
    if (v.vt & VT_BYREF) {
        Value d;
        VariantCopyInd(&d, &v);
        v = std::move(d);
    }
    if (!IsObject(v)) return v;
    // Nothing has no default value, hence error 91.
    if (!v.punkVal) Raise(91);
    CComPtr<IDispatch> disp;
    if (v.vt == VT_DISPATCH) disp = v.pdispVal;
    else if (FAILED(v.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)))) Raise(438);
    Args none;
    Value r = InvokeDispId(disp, DISPID_VALUE, none, DISPATCH_PROPERTYGET | DISPATCH_METHOD);
    // Only one step is taken: a default member that gives another object is refused, so callers
    // can count on a value that is not an object.
    if (IsObject(r)) Raise(438);
    return r;
}

Value Interpreter::Deref(Value v) { return Default(std::move(v)); }

std::u16string Interpreter::ToText(const Value& in)
{
    Value v = Default(in);
    if (v.vt == VT_BSTR) return std::u16string(v.Text());
    if (v.vt == VT_NULL) Raise(94);
    if (IsArray(v)) Raise(13);
    Value r;
    // VARIANT_ALPHABOOL makes a Boolean come out as a word instead of a number.
    const HRESULT hr = VariantChangeTypeEx(&r, &v, hooks_.lcid, VARIANT_ALPHABOOL, VT_BSTR);
    if (FAILED(hr)) RaiseHr(hr);
    return std::u16string(r.Text());
}

double Interpreter::ToReal(const Value& in)
{
    Value v = Default(in);
    if (v.vt == VT_NULL) Raise(94);
    if (IsArray(v)) Raise(13);
    Value r;
    const HRESULT hr = VariantChangeTypeEx(&r, &v, hooks_.lcid, 0, VT_R8);
    if (FAILED(hr)) RaiseHr(hr);
    return r.dblVal;
}

long Interpreter::ToLong(const Value& in)
{
    Value v = Default(in);
    if (v.vt == VT_NULL) Raise(94);
    if (IsArray(v)) Raise(13);
    Value r;
    const HRESULT hr = VariantChangeTypeEx(&r, &v, hooks_.lcid, 0, VT_I4);
    if (FAILED(hr)) RaiseHr(hr);
    return r.lVal;
}

bool Interpreter::ToBool(const Value& in)
{
    Value v = Default(in);
    if (v.vt == VT_NULL) Raise(94);
    if (IsArray(v)) Raise(13);
    Value r;
    const HRESULT hr = VariantChangeTypeEx(&r, &v, hooks_.lcid, VARIANT_ALPHABOOL, VT_BOOL);
    if (FAILED(hr)) RaiseHr(hr);
    return r.boolVal != 0;
}

bool Interpreter::Truth(const Value& v)
{
    if (v.vt == VT_BOOL) return v.boolVal != 0;
    // Null counts as false in conditions, where ToBool would raise 94. It is tested again after
    // Default, because an object's default value may be Null too.
    if (v.vt == VT_NULL) return false;
    Value d = Default(v);
    if (d.vt == VT_NULL) return false;
    return ToBool(d);
}

Value Interpreter::Compare(Op op, Value a, Value b)
{
    a = Default(std::move(a));
    b = Default(std::move(b));
    // A comparison with Null gives Null, neither true nor false; even Null = Null does.
    if (a.vt == VT_NULL || b.vt == VT_NULL) return Value::Null();
    if (IsArray(a) || IsArray(b)) Raise(13);
    int c;
    if (a.vt == VT_BSTR && b.vt == VT_BSTR) {
        // Binary comparison of the text, as Option Compare Binary.
        const auto x = a.Text(), y = b.Text();
        // Compares code units, so case matters and "B" (0x42) sorts before "a" (0x61). When only
        // one side is text, VarCmp decides with the host's locale.
        const int r = x.compare(y);
        c = r < 0 ? -1 : r > 0 ? 1 : 0;
    } else {
        const HRESULT hr = VarCmp(&a, &b, hooks_.lcid, 0);
        if (FAILED(hr)) RaiseHr(hr);
        c = hr == VARCMP_LT ? -1 : hr == VARCMP_GT ? 1 : 0;
    }
    bool r = false;
    switch (op) {
    case Op::Eq: r = c == 0; break;
    case Op::Ne: r = c != 0; break;
    case Op::Lt: r = c < 0; break;
    case Op::Gt: r = c > 0; break;
    case Op::Le: r = c <= 0; break;
    case Op::Ge: r = c >= 0; break;
    default: break;
    }
    return Value::Bool(r);
}

Value Interpreter::EvalBinary(const Expr& e)
{
    // Both sides are evaluated for each operator, so And and Or do not stop early and a call on
    // the right always runs if the left raised nothing.
    Value a = Eval(*e.a);
    Value b = Eval(*e.b);
    if (e.op == Op::Is) {
        auto identity = [&](const Value& v) -> IUnknown* {
            if (!IsObject(v)) Raise(424);
            if (!v.punkVal) return nullptr;
            IUnknown* unk = nullptr;
            v.punkVal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk));
            // The pointer only serves for comparison, and a and b keep the objects alive, so it
            // can be released at once. IUnknown is asked for because COM promises one identity per
            // object only for that interface.
            if (unk) unk->Release();
            return unk;
        };
        return Value::Bool(identity(a) == identity(b));
    }
    // Relies on the comparison operators lying together in the enumeration, from Eq to Ge.
    if (e.op >= Op::Eq && e.op <= Op::Ge) return Compare(e.op, std::move(a), std::move(b));
    if (e.op == Op::Cat && a.vt == VT_BSTR && b.vt == VT_BSTR) {
        // Joining two texts, the common case, in one allocation.
        if (static_cast<unsigned long long>(SysStringLen(a.bstrVal)) + SysStringLen(b.bstrVal) > kMaxTextLength)
            Raise(14);
        if (!BstrAppend(&a.bstrVal, b.bstrVal, SysStringLen(b.bstrVal))) Raise(14);
        return a;
    }
    // Fast path for the common Integer/Long arithmetic.
    if ((a.vt == VT_I2 || a.vt == VT_I4) && (b.vt == VT_I2 || b.vt == VT_I4) &&
        (e.op == Op::Add || e.op == Op::Sub)) {
        const long long x = a.vt == VT_I2 ? a.iVal : a.lVal, y = b.vt == VT_I2 ? b.iVal : b.lVal;
        const long long r = e.op == Op::Add ? x + y : x - y;
        // Integer 30000 + 10000 = 40000 becomes Long, and only a result beyond the Long range
        // becomes Double. AddInPlace must keep the same rules, or a statement's result type would
        // change between its first and later runs.
        if (a.vt == VT_I2 && b.vt == VT_I2 && r >= -32768 && r <= 32767) return Value::I2(static_cast<SHORT>(r));
        if (r >= INT32_MIN && r <= INT32_MAX) return Value::I4(static_cast<LONG>(r));
        return Value::R8(static_cast<double>(r));
    }
    if ((a.vt == VT_R8 || a.vt == VT_I2 || a.vt == VT_I4) && (b.vt == VT_R8 || b.vt == VT_I2 || b.vt == VT_I4) &&
        (a.vt == VT_R8 || b.vt == VT_R8) && (e.op == Op::Add || e.op == Op::Sub || e.op == Op::Mul)) {
        const double x = a.vt == VT_R8 ? a.dblVal : a.vt == VT_I2 ? a.iVal : a.lVal;
        const double y = b.vt == VT_R8 ? b.dblVal : b.vt == VT_I2 ? b.iVal : b.lVal;
        const double r = e.op == Op::Add ? x + y : e.op == Op::Sub ? x - y : x * y;
        // An infinite or undefined result is dropped here, and the general path computes it again
        // to report the error.
        if (std::isfinite(r)) return Value::R8(r);
    }
    if (IsArray(a) || IsArray(b)) Raise(13);
    // Arrays are refused before the operator is looked at, and Nothing raises 91 before either
    // object's default member is called.
    if ((IsObject(a) && !a.punkVal) || (IsObject(b) && !b.punkVal)) Raise(91);
    if (IsObject(a)) a = Default(std::move(a));
    if (IsObject(b)) b = Default(std::move(b));
    Value r;
    HRESULT hr = S_OK;
    switch (e.op) {
    case Op::Add: hr = VarAdd(&a, &b, &r); break;
    case Op::Sub: hr = VarSub(&a, &b, &r); break;
    case Op::Mul: hr = VarMul(&a, &b, &r); break;
    case Op::Div: hr = VarDiv(&a, &b, &r); break;
    case Op::IntDiv: hr = VarIdiv(&a, &b, &r); break;
    case Op::Mod: hr = VarMod(&a, &b, &r); break;
    case Op::Pow: hr = VarPow(&a, &b, &r); break;
    case Op::Cat: hr = VarCat(&a, &b, &r); break;
    case Op::And: hr = VarAnd(&a, &b, &r); break;
    case Op::Or: hr = VarOr(&a, &b, &r); break;
    case Op::Xor: hr = VarXor(&a, &b, &r); break;
    case Op::Eqv: hr = VarEqv(&a, &b, &r); break;
    case Op::Imp: hr = VarImp(&a, &b, &r); break;
    default: Raise(51);
    }
    if (FAILED(hr)) RaiseHr(hr);
    if (r.vt == VT_BSTR && SysStringLen(r.bstrVal) > kMaxTextLength) Raise(14);
    return r;
}

Value Interpreter::Eval(const Expr& e)
{
    switch (e.kind) {
    case ExprKind::Literal: return e.value;
    case ExprKind::Ident: {
        // Fast path: a plain variable.
        if (Value* v = CachedVariable(e)) return *v;
        return EvalRef(e, nullptr, false);
    }
    case ExprKind::Member: return EvalRef(e, nullptr, false);
    case ExprKind::Call: return EvalRef(*e.a, &e.args, false);
    case ExprKind::Unary: {
        Value a = Eval(*e.a);
        if (IsArray(a)) Raise(13);
        if (IsObject(a)) a = Default(std::move(a));
        Value r;
        HRESULT hr = S_OK;
        if (e.op == Op::Not) hr = VarNot(&a, &r);
        else if (e.op == Op::Neg) hr = VarNeg(&a, &r);
        else {
            // Unary plus turns text into a Double and leaves other values as they are.
            if (a.vt == VT_BSTR) {
                hr = VariantChangeType(&r, &a, 0, VT_R8);
            } else {
                r = std::move(a);
            }
        }
        if (FAILED(hr)) RaiseHr(hr);
        return r;
    }
    case ExprKind::Binary: return EvalBinary(e);
    case ExprKind::Me: {
        if (!frame_->me) Raise(424);
        // Value::Object takes over a reference, so one is added for it first; without it the
        // instance would be released once too often.
        frame_->me->AddRef();
        return Value::Object(frame_->me);
    }
    case ExprKind::New: return NewInstance(e.name);
    case ExprKind::Missing: {
        Value v;
        v.vt = VT_ERROR;
        v.scode = DISP_E_PARAMNOTFOUND;
        return v;
    }
    }
    return Value();
}

Value* Interpreter::CachedVariable(const Expr& e)
{
    // The syntax tree remembers where the name was found, together with the frame's id; each new
    // frame therefore looks the name up once for each place it is used.
    if (e.cacheFrame == frame_->id && e.cacheSlot) return e.cacheSlot;
    bool isConst = false;
    Value* v = FindVariable(e.name, &isConst);
    // Constants are not cached, because Assign writes through a cached slot without testing for
    // them, and a loop target is both read and assigned through the same node.
    if (v && !isConst) {
        e.cacheFrame = frame_->id;
        e.cacheSlot = v;
    }
    return v;
}

Variable* Interpreter::FindVariableRecord(const std::u16string& name)
{
    // The running scope hides fields of the current instance, which hide globals. Parameters
    // passed by reference are not records and are found by FindVariable only.
    if (auto it = frame_->vars->find(name); it != frame_->vars->end()) return &it->second;
    if (frame_->me) {
        if (auto it = frame_->me->fields_.find(name); it != frame_->me->fields_.end()) return &it->second;
    }
    if (frame_ != global_) {
        if (auto it = globals_.find(name); it != globals_.end()) return &it->second;
    }
    return nullptr;
}

Value* Interpreter::FindVariable(const std::u16string& name, bool* isConst, bool* fixedArray)
{
    // By-reference parameters come first, so one stays in force even if a Dim in the body hoisted
    // a local of the same name.
    if (auto r = frame_->refs.find(name); r != frame_->refs.end()) {
        if (isConst) *isConst = false;
        if (fixedArray) *fixedArray = false;
        return r->second;
    }
    Variable* v = FindVariableRecord(name);
    if (!v) return nullptr;
    if (isConst) *isConst = v->isConst;
    if (fixedArray) *fixedArray = v->fixedArray;
    return &v->v;
}

IDispatch* Interpreter::WithObject()
{
    // Only the current frame is looked at, so a procedure called inside a With block does not see
    // its caller's object and raises 505. The pointer is borrowed; callers add a reference before
    // they run other code.
    for (Frame* f = frame_; f;) {
        if (!f->with.empty()) {
            Value& v = f->with.back();
            if (!v.punkVal) Raise(91);
            return v.pdispVal;
        }
        break;
    }
    Raise(505);
}

Interpreter::Args Interpreter::EvalArgs(const std::vector<ExprP>& exprs)
{
    Args args;
    args.reserve(exprs.size());
    for (const auto& x : exprs) {
        Arg a;
        if (x->kind == ExprKind::Missing) {
            a.missing = true;
            a.value.vt = VT_ERROR;
            a.value.scode = DISP_E_PARAMNOTFOUND;
        } else if (x->kind == ExprKind::Ident && !x->parenthesized) {
            // A bare variable name is passed as a pointer to the variable, so ByRef parameters can
            // change it. f((x)) is parenthesized and passes a copy, and so does an expression.
            if (Value* v = FindVariable(x->name)) {
                a.ref = v;
            } else {
                a.value = Eval(*x);
            }
        } else {
            a.value = Eval(*x);
        }
        args.push_back(std::move(a));
    }
    return args;
}


Value* Interpreter::ArrayElement(Value& arr, Args& args)
{
    SAFEARRAY* sa = ArrayOf(arr);
    if (!sa) Raise(9);
    const UINT dims = SafeArrayGetDim(sa);
    if (args.size() != dims) Raise(9);
    VARTYPE vt = VT_EMPTY;
    SafeArrayGetVartype(sa, &vt);
    // The result is handed out as a Value, which is only right for arrays of variants; other
    // element types raise 13.
    if (vt != VT_VARIANT) Raise(13);
    std::vector<LONG> idx;
    for (auto& a : args) {
        const Value& v = a.ref ? *a.ref : a.value;
        idx.push_back(static_cast<LONG>(ToLong(v)));
    }
    void* p = nullptr;
    // The pointer leads into the array's storage and holds only until the array is resized or
    // freed. An index out of range raises 9.
    if (FAILED(SafeArrayPtrOfIndex(sa, idx.data(), &p))) Raise(9);
    return static_cast<Value*>(p);
}

Value Interpreter::ApplyArgs(Value target, Args& args, const Expr&)
{
    if (target.vt & VT_BYREF) {
        Value d;
        VariantCopyInd(&d, &target);
        target = std::move(d);
    }
    if (args.empty()) return target;
    // Arguments after a value mean an element of an array or a call of an object's default member;
    // with anything else they raise 13.
    if (IsArray(target)) return *ArrayElement(target, args);
    if (IsObject(target)) {
        if (!target.punkVal) Raise(91);
        CComPtr<IDispatch> disp;
        if (FAILED(target.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)))) Raise(438);
        return InvokeDispId(disp, DISPID_VALUE, args, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    }
    Raise(13);
}

Value Interpreter::InvokeDispId(IDispatch* obj, DISPID id, Args& args, WORD flags, const VARIANT* putValue)
{
    // For obj.m(1, 2) the array is {2, 1}; for a put of 9 with the same arguments it is {9, 2, 1}.
    // The entries are plain VARIANT copies that own nothing, so args and putValue must outlive the
    // call.
    std::vector<VARIANT> argv(args.size() + (putValue ? 1 : 0));
    // Right to left; the value of a put comes first.
    std::size_t k = 0;
    if (putValue) argv[k++] = *putValue;
    for (std::size_t i = args.size(); i-- > 0;) {
        const Value& v = args[i].ref ? *args[i].ref : args[i].value;
        VARIANT& slot = argv[k++];
        if (args[i].ref && !IsArray(*args[i].ref)) {
            // Variables go by reference so that out parameters reach them.
            slot.vt = VT_BYREF | VT_VARIANT;
            slot.pvarVal = args[i].ref;
        } else {
            slot = v;  // borrowed: not cleared here
        }
    }
    // COM requires the value of a put to be the one named argument, DISPID_PROPERTYPUT; no result
    // is asked for in that case.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS dp{argv.empty() ? nullptr : argv.data(), putValue ? &named : nullptr, static_cast<UINT>(argv.size()),
                  putValue ? 1u : 0u};
    Value result;
    EXCEPINFO info{};
    // Cleared before each call, so an error or stop left by an earlier call is not taken for the
    // outcome of this one.
    innerError_.reset();
    innerInterrupt_ = false;
    const HRESULT hr = obj->Invoke(id, IID_NULL, hooks_.lcid, flags, &dp, putValue ? nullptr : &result, &info, nullptr);
    if (FAILED(hr)) RaiseInvoke(hr, info);
    // The host may have stopped the script (or closed the engine) meanwhile.
    CheckInterrupt();
    if (result.vt & VT_BYREF) {
        Value d;
        VariantCopyInd(&d, &result);
        return d;
    }
    return result;
}

Value Interpreter::InvokeMember(IDispatch* obj, const std::u16string& rawName, Args& args, WORD flags)
{
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(rawName.c_str())};
    if (FAILED(obj->GetIDsOfNames(IID_NULL, names, 1, hooks_.lcid, &id))) Raise(438, u"Object doesn't support this property or method: '" + rawName + u"'");
    return InvokeDispId(obj, id, args, flags);
}

Value Interpreter::ObjectValue(const Value& v, const Expr&)
{
    Value d = v;
    if (d.vt & VT_BYREF) {
        Value x;
        VariantCopyInd(&x, &d);
        d = std::move(x);
    }
    if (!IsObject(d)) Raise(424);
    if (!d.punkVal) Raise(91);
    // Callers go on to use pdispVal, so an object known only as IUnknown is exchanged for its
    // IDispatch; the result is never Nothing.
    if (d.vt == VT_UNKNOWN) {
        IDispatch* disp = nullptr;
        if (FAILED(d.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)))) Raise(438);
        return Value::Object(disp);
    }
    return d;
}

// Resolves a name in a fixed order, and the first match wins: variables, the running function's
// result, members of the current class, script procedures, visible named items, global members of
// items, then built-ins. A script can thus hide a built-in by declaring its name. With arguments,
// a function's own name skips the result and becomes a recursive call.
Value Interpreter::EvalRef(const Expr& e, const std::vector<ExprP>* argExprs, bool call)
{
    const WORD getFlags = call ? (DISPATCH_METHOD | DISPATCH_PROPERTYGET) : (DISPATCH_PROPERTYGET | DISPATCH_METHOD);
    if (e.kind == ExprKind::Member) {
        Value obj;
        if (e.a) {
            obj = ObjectValue(Eval(*e.a), e);
        } else {
            IDispatch* w = WithObject();
            // obj holds its own reference while the arguments are evaluated and the member runs.
            w->AddRef();
            obj = Value::Object(w);
        }
        Args args = argExprs ? EvalArgs(*argExprs) : Args();
        return InvokeMember(obj.pdispVal, e.rawName, args, getFlags);
    }
    if (e.kind != ExprKind::Ident) {
        Value target = Eval(e);
        Args args = argExprs ? EvalArgs(*argExprs) : Args();
        return ApplyArgs(std::move(target), args, e);
    }
    const std::u16string& name = e.name;
    // Variables
    if (Value* v = FindVariable(name)) {
        if (!argExprs) return *v;
        Args args = EvalArgs(*argExprs);
        if (IsArray(*v)) {
            Value* el = ArrayElement(*v, args);
            return *el;
        }
        return ApplyArgs(*v, args, e);
    }
    // The function's own name is its result.
    if (frame_->proc && !argExprs && frame_->proc->name == name &&
        (frame_->proc->kind == ProcKind::Function || frame_->proc->kind == ProcKind::PropertyGet))
        return frame_->ret;
    // Members of the class whose code runs.
    if (frame_->me) {
        auto& info = *frame_->me->info_;
        if (auto it = info.ids.find(name); it != info.ids.end()) {
            const auto& m = info.members[it->second - 1];
            const Proc* p = m.method ? m.method : m.get;
            if (p) {
                Args args = argExprs ? EvalArgs(*argExprs) : Args();
                return CallProc(*p, args, frame_->me);
            }
        }
    }
    // Script procedures
    if (auto it = procs_.find(name); it != procs_.end()) {
        ProcP proc = it->second;
        Args args = argExprs ? EvalArgs(*argExprs) : Args();
        return CallProc(*proc, args, nullptr);
    }
    // Named items and their global members
    if (!items_.empty()) {
        for (auto& [key, item] : items_) {
            if (!item.fetched) {
                // Set before the hook is called, so the host is asked once for each item even if
                // it returns no object or the hook leads back here.
                item.fetched = true;
                if (hooks_.namedItem) item.object.Attach(hooks_.namedItem(item.raw));
            }
        }
        if (auto it = items_.find(name); it != items_.end() && it->second.visible && it->second.object) {
            Value obj = Value::Object(it->second.object.Get());
            it->second.object->AddRef();
            if (!argExprs) return obj;
            Args args = EvalArgs(*argExprs);
            return ApplyArgs(std::move(obj), args, e);
        }
        for (auto& [key, item] : items_) {
            if (!item.globalMembers || !item.object) continue;
            DISPID id;
            LPOLESTR names[1] = {const_cast<LPOLESTR>(e.rawName.c_str())};
            if (SUCCEEDED(item.object->GetIDsOfNames(IID_NULL, names, 1, hooks_.lcid, &id))) {
                Args args = argExprs ? EvalArgs(*argExprs) : Args();
                // Keeps the object alive should the call make the host clear the named items.
                CComPtr<IDispatch> hold = item.object;
                return InvokeDispId(hold, id, args, getFlags);
            }
        }
    }
    // Built-in functions
    {
        // The arguments are evaluated before it is known whether such a built-in exists, so their
        // side effects happen even if the name then proves unknown.
        Args args = argExprs ? EvalArgs(*argExprs) : Args();
        Value result;
        if (CallBuiltin(name, args, result)) return result;
    }
    if (argExprs || call) {
        if (explicit_ && !argExprs) Raise(500, u"Variable is undefined: '" + e.rawName + u"'");
        Raise(13, u"Type mismatch: '" + e.rawName + u"'");
    }
    if (explicit_) Raise(500, u"Variable is undefined: '" + e.rawName + u"'");
    // Without Option Explicit, reading an undeclared name gives Empty and does not create the
    // variable.
    return Value();
}

// ---------------------------------------------------------------------------
// Assignment

void Interpreter::Assign(const Expr& target, Value value, bool isSet)
{
    if (value.vt & VT_BYREF) {
        Value d;
        VariantCopyInd(&d, &value);
        value = std::move(d);
    }
    // A plain assignment stores an object's default value; only Set stores the object itself.
    if (!isSet && IsObject(value)) {
        if (!value.punkVal) Raise(91);
        value = Default(std::move(value));
    }
    const Expr* t = &target;
    const std::vector<ExprP>* argExprs = nullptr;
    // In a(i) = v the target is a Call node around the name, so the arguments are split off and
    // the name handled alone.
    if (t->kind == ExprKind::Call) {
        argExprs = &t->args;
        t = t->a.get();
    }
    if (t->kind == ExprKind::Member) {
        Value obj;
        if (t->a) {
            obj = ObjectValue(Eval(*t->a), *t);
        } else {
            IDispatch* w = WithObject();
            w->AddRef();
            obj = Value::Object(w);
        }
        Args args = argExprs ? EvalArgs(*argExprs) : Args();
        DISPID id = DISPID_UNKNOWN;
        LPOLESTR names[1] = {const_cast<LPOLESTR>(t->rawName.c_str())};
        if (FAILED(obj.pdispVal->GetIDsOfNames(IID_NULL, names, 1, hooks_.lcid, &id)))
            Raise(438, u"Object doesn't support this property or method: '" + t->rawName + u"'");
        InvokeDispId(obj.pdispVal, id, args, isSet ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, &value);
        return;
    }
    if (t->kind != ExprKind::Ident) Raise(501);
    const std::u16string& name = t->name;
    // The cache is filled only for variables that are not constants, so no test is made here.
    if (!argExprs && t->cacheFrame == frame_->id && t->cacheSlot) {
        *t->cacheSlot = std::move(value);
        return;
    }
    bool isConst = false;
    Value* var = argExprs ? FindVariable(name, &isConst) : nullptr;
    if (!argExprs) {
        var = FindVariable(name, &isConst);
        if (var && !isConst) {
            t->cacheFrame = frame_->id;
            t->cacheSlot = var;
        }
    }
    if (var && argExprs) {
        Args args = EvalArgs(*argExprs);
        if (IsArray(*var)) {
            Value* el = ArrayElement(*var, args);
            *el = std::move(value);
            return;
        }
        // With arguments after an object variable, the put goes to the object's default member.
        if (IsObject(*var)) {
            if (!var->punkVal) Raise(91);
            Value obj = ObjectValue(*var, *t);
            InvokeDispId(obj.pdispVal, DISPID_VALUE, args, isSet ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT,
                         &value);
            return;
        }
        Raise(13);
    }
    if (var) {
        if (isConst) Raise(501);
        *var = std::move(value);
        return;
    }
    if (frame_->proc && frame_->proc->name == name &&
        (frame_->proc->kind == ProcKind::Function || frame_->proc->kind == ProcKind::PropertyGet)) {
        // Assigning to the running function's name sets its return value, which CallProc hands
        // back.
        frame_->ret = std::move(value);
        return;
    }
    if (frame_->me) {
        auto& info = *frame_->me->info_;
        if (auto it = info.ids.find(name); it != info.ids.end()) {
            const auto& m = info.members[it->second - 1];
            // Inside a class a bare property name calls its accessor: Set for an object
            // assignment, Let otherwise. Without a matching one the search goes on.
            const Proc* p = isSet ? m.set : m.let;
            if (p) {
                Args args = argExprs ? EvalArgs(*argExprs) : Args();
                CallProc(*p, args, frame_->me, &value);
                return;
            }
        }
    }
    // Names of procedures, classes and visible named items cannot be assigned; falling through
    // would create a variable that hides them.
    if (procs_.count(name) || classes_.count(name)) Raise(501);
    for (auto& [key, item] : items_) {
        if (key == name && item.visible) Raise(501);
        if (!item.fetched) {
            item.fetched = true;
            if (hooks_.namedItem) item.object.Attach(hooks_.namedItem(item.raw));
        }
        if (!item.globalMembers || !item.object) continue;
        DISPID id;
        LPOLESTR names[1] = {const_cast<LPOLESTR>(t->rawName.c_str())};
        if (SUCCEEDED(item.object->GetIDsOfNames(IID_NULL, names, 1, hooks_.lcid, &id))) {
            Args args = argExprs ? EvalArgs(*argExprs) : Args();
            CComPtr<IDispatch> hold = item.object;
            InvokeDispId(hold, id, args, isSet ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, &value);
            return;
        }
    }
    if (argExprs) Raise(13, u"Type mismatch: '" + t->rawName + u"'");
    if (explicit_) Raise(500, u"Variable is undefined: '" + t->rawName + u"'");
    // An undeclared name becomes a variable of the running scope.
    (*frame_->vars)[name].v = std::move(value);
    // Recorded so that GlobalNames also lists globals that were never declared.
    if (frame_ == global_) globalOrder_.push_back(name);
}

// ---------------------------------------------------------------------------
// Procedures and classes

Value Interpreter::CallProc(const Proc& proc, Args& args, ClassInstance* me, const Value* putValue)
{
    CheckInterrupt();
    char here;
    // The distance is taken without sign, so the direction in which the stack grows does not
    // matter. Together with the count of active calls this turns endless recursion into error 28
    // instead of a crash.
    if (stackBase_ && std::abs(stackBase_ - &here) > StackAllowance()) Raise(28);
    if (depth_ > 2000) Raise(28);
    // A put value fills the last parameter: Property Let Item(key, v) has two parameters and
    // expects one entry in args.
    const std::size_t expected = proc.params.size() - (putValue ? 1 : 0);
    if (args.size() != expected) Raise(450, u"Wrong number of arguments or invalid property assignment: '" + proc.rawName + u"'");
    Frame f;
    f.id = ++frameCounter_;
    f.proc = &proc;
    f.me = me;
    f.program = proc.owner;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const Param& p = proc.params[i];
        if (!p.byVal && args[i].ref) {
            // The name is bound to the caller's own variable, so assignments in the body change it
            // directly. A ByVal parameter or an expression gets a private copy in f.own instead.
            f.refs[p.name] = args[i].ref;
        } else {
            Value v = args[i].ref ? *args[i].ref : std::move(args[i].value);
            if (v.vt & VT_BYREF) {
                Value d;
                VariantCopyInd(&d, &v);
                v = std::move(d);
            }
            f.own[p.name].v = std::move(v);
        }
    }
    if (putValue) f.own[proc.params.back().name].v = *putValue;
    // Parameters are stored first because Hoist skips names it finds, so a Dim that repeats a
    // ByVal parameter does not wipe the value passed.
    Hoist(proc.body, f.own);
    Frame* saved = frame_;
    // Switched only once the frame is complete, so an error in the steps above leaves the caller's
    // frame current. f is declared before restore and thus destroyed after it: objects held by
    // locals are released with the caller's frame back in place.
    frame_ = &f;
    ++depth_;
    struct Restore {
        Interpreter* self;
        Frame* saved;
        ~Restore()
        {
            self->frame_ = saved;
            --self->depth_;
        }
    } restore{this, saved};
    // Holds the instance through its own method, which may drop the last outside reference to it,
    // for example by setting the variable that held it to Nothing.
    if (me) me->AddRef();
    struct ReleaseMe {
        ClassInstance* me;
        ~ReleaseMe()
        {
            if (me) me->Release();
        }
    } releaseMe{me};
    // The flow is dropped on purpose of Exit Sub and Exit Function: they end here and go no
    // further.
    ExecBlock(proc.body);
    return std::move(f.ret);
}

// ---------------------------------------------------------------------------
// Execute / Eval

void Interpreter::ExecuteText(const std::u16string& text, bool global)
{
    ProgramP prog;
    try {
        prog = Parse(text, false);
    } catch (const CompileError& ce) {
        // A syntax error in the text becomes a run-time error of the calling statement, so On
        // Error Resume Next can handle it.
        Raise(ce.number);
    }
    if (global || frame_ == global_) {
        Frame* saved = frame_;
        frame_ = global_;
        try {
            Run(prog);
        } catch (...) {
            frame_ = saved;
            throw;
        }
        frame_ = saved;
        return;
    }
    // Execute runs in the scope of its caller.
    Declare(prog);
    // The caller's frame stays current, so the text sees the procedure's variables, and a Dim in
    // it declares names there through ExecDim.
    ExecBlock(prog->body);
}

Value Interpreter::EvalText(const std::u16string& text)
{
    ProgramP prog;
    try {
        prog = Parse(text, true);
    } catch (const CompileError& ce) {
        Raise(ce.number);
    }
    // Keeps the parsed tree for as long as the interpreter holds its programs. The expression is
    // evaluated in the current frame and sees the caller's variables.
    programs_.push_back(prog);
    return Eval(*prog->body.front()->value);
}

}  // namespace vbs
