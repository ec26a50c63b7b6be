// Automation interfaces: IDispatch and IDispatchEx, IEnumVARIANT, the type
// information a script host asks for, connection points for event sinks.
#pragma once

#include "platform/com/oleauto.h"

// ---------------------------------------------------------------------------
// Dispatch ids and invoke kinds
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_NEWENUM = -4;
constexpr DISPID DISPID_EVALUATE = -5;
constexpr DISPID DISPID_CONSTRUCTOR = -6;
constexpr DISPID DISPID_DESTRUCTOR = -7;
constexpr DISPID DISPID_COLLECT = -8;
constexpr DISPID DISPID_THIS = -613;
constexpr DISPID DISPID_STARTENUM = DISPID_UNKNOWN;

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;
constexpr WORD DISPATCH_CONSTRUCT = 0x4000;

// Arguments run right to left: rgvarg[cArgs - 1] is the first positional
// argument. The cNamedArgs named ones come first, their ids in
// rgdispidNamedArgs (a property put passes its value as DISPID_PROPERTYPUT).
struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

// An exception raised by a member. wCode (a program code such as 1000) and
// scode are exclusive. When pfnDeferredFillIn is set the other fields are
// filled only by calling it (ExcepInfoFill does).
struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    PVOID pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};
using LPEXCEPINFO = EXCEPINFO*;

// Runs a pending deferred fill.
void ExcepInfoFill(EXCEPINFO* info);
// Frees the strings and zeroes the record.
void ExcepInfoClear(EXCEPINFO* info);
// The error the exception stands for: scode, or a wCode as the
// FACILITY_CONTROL error script engines report (1000 -> 0x800A03E8).
HRESULT ExcepInfoResult(const EXCEPINFO& info);

// ---------------------------------------------------------------------------
struct ITypeInfo;
struct ITypeLib;
struct ITypeComp;
struct IServiceProvider;

constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_ITypeInfo = {0x00020401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_ITypeLib = {0x00020402, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IEnumVARIANT = {0x00020404, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IDispatchEx = {0xA6EF9860, 0xC720, 0x11D0, {0x93, 0x37, 0x00, 0xA0, 0xC9, 0x0D, 0xCA, 0xA9}};
constexpr IID IID_IProvideClassInfo = {0xB196B283, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
constexpr IID IID_IConnectionPointContainer = {0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
constexpr IID IID_IEnumConnectionPoints = {0xB196B285, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
constexpr IID IID_IConnectionPoint = {0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
constexpr IID IID_IEnumConnections = {0xB196B287, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
constexpr IID IID_IServiceProvider = {0x6D5140C1, 0x7436, 0x11CE, {0x80, 0x34, 0x00, 0xAA, 0x00, 0x60, 0x09, 0xFA}};

struct IDispatch : IUnknown {
    static constexpr const IID& kIID = IID_IDispatch;
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
    // names[0] is the member, further names its parameters (ids = positions).
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excep, UINT* argErr) = 0;
};
using LPDISPATCH = IDispatch*;

// IDispatchEx::GetDispID flags
constexpr DWORD fdexNameCaseSensitive = 0x00000001;
constexpr DWORD fdexNameEnsure = 0x00000002;
constexpr DWORD fdexNameImplicit = 0x00000004;
constexpr DWORD fdexNameCaseInsensitive = 0x00000008;
constexpr DWORD fdexNameInternal = 0x00000010;
constexpr DWORD fdexNameNoDynamicProperties = 0x00000020;
// GetMemberProperties results
constexpr DWORD fdexPropCanGet = 0x00000001;
constexpr DWORD fdexPropCannotGet = 0x00000002;
constexpr DWORD fdexPropCanPut = 0x00000004;
constexpr DWORD fdexPropCannotPut = 0x00000008;
constexpr DWORD fdexPropCanPutRef = 0x00000010;
constexpr DWORD fdexPropCannotPutRef = 0x00000020;
constexpr DWORD fdexPropNoSideEffects = 0x00000040;
constexpr DWORD fdexPropDynamicType = 0x00000080;
constexpr DWORD fdexPropCanCall = 0x00000100;
constexpr DWORD fdexPropCannotCall = 0x00000200;
constexpr DWORD fdexPropCanConstruct = 0x00000400;
constexpr DWORD fdexPropCannotConstruct = 0x00000800;
constexpr DWORD fdexPropCanSourceEvents = 0x00001000;
constexpr DWORD fdexPropCannotSourceEvents = 0x00002000;
constexpr DWORD grfdexPropCanAll = 0x00001555;
constexpr DWORD grfdexPropCannotAll = 0x00002AAA;
constexpr DWORD grfdexPropExtraAll = 0x000000C0;
constexpr DWORD grfdexPropAll = 0x00003FFF;
// GetNextDispID flags
constexpr DWORD fdexEnumDefault = 0x00000001;
constexpr DWORD fdexEnumAll = 0x00000002;

struct IDispatchEx : IDispatch {
    static constexpr const IID& kIID = IID_IDispatchEx;
    virtual HRESULT GetDispID(BSTR name, DWORD grfdex, DISPID* id) = 0;
    virtual HRESULT InvokeEx(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                             IServiceProvider* caller) = 0;
    virtual HRESULT DeleteMemberByName(BSTR name, DWORD grfdex) = 0;
    virtual HRESULT DeleteMemberByDispID(DISPID id) = 0;
    virtual HRESULT GetMemberProperties(DISPID id, DWORD grfdexFetch, DWORD* grfdex) = 0;
    virtual HRESULT GetMemberName(DISPID id, BSTR* name) = 0;
    // S_FALSE and DISPID_STARTENUM after the last member.
    virtual HRESULT GetNextDispID(DWORD grfdex, DISPID id, DISPID* next) = 0;
    virtual HRESULT GetNameSpaceParent(IUnknown** parent) = 0;
};

struct IServiceProvider : IUnknown {
    static constexpr const IID& kIID = IID_IServiceProvider;
    virtual HRESULT QueryService(REFGUID service, REFIID riid, void** ppv) = 0;
};

// Next fills up to celt items; S_FALSE when fewer remained.
struct IEnumVARIANT : IUnknown {
    static constexpr const IID& kIID = IID_IEnumVARIANT;
    virtual HRESULT Next(ULONG celt, VARIANT* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumVARIANT** copy) = 0;
};

// ---------------------------------------------------------------------------
// Type information, as far as script hosts use it: the kind and id of a type,
// its members (ids, names, invoke kinds, parameter counts and types) and, for
// a class, its default and source interfaces.
using HREFTYPE = DWORD;

enum TYPEKIND {
    TKIND_ENUM,
    TKIND_RECORD,
    TKIND_MODULE,
    TKIND_INTERFACE,
    TKIND_DISPATCH,
    TKIND_COCLASS,
    TKIND_ALIAS,
    TKIND_UNION,
    TKIND_MAX
};

enum FUNCKIND { FUNC_VIRTUAL, FUNC_PUREVIRTUAL, FUNC_NONVIRTUAL, FUNC_STATIC, FUNC_DISPATCH };
enum INVOKEKIND { INVOKE_FUNC = 1, INVOKE_PROPERTYGET = 2, INVOKE_PROPERTYPUT = 4, INVOKE_PROPERTYPUTREF = 8 };
enum CALLCONV { CC_FASTCALL = 0, CC_CDECL = 1, CC_STDCALL = 4 };

constexpr USHORT PARAMFLAG_NONE = 0x00;
constexpr USHORT PARAMFLAG_FIN = 0x01;
constexpr USHORT PARAMFLAG_FOUT = 0x02;
constexpr USHORT PARAMFLAG_FRETVAL = 0x08;
constexpr USHORT PARAMFLAG_FOPT = 0x10;

constexpr INT IMPLTYPEFLAG_FDEFAULT = 0x1;
constexpr INT IMPLTYPEFLAG_FSOURCE = 0x2;
constexpr INT IMPLTYPEFLAG_FRESTRICTED = 0x4;

constexpr WORD TYPEFLAG_FCANCREATE = 0x0002;
constexpr WORD TYPEFLAG_FDISPATCHABLE = 0x1000;

struct TYPEDESC {
    HREFTYPE hreftype;  // for VT_USERDEFINED, unused here
    VARTYPE vt;
};
struct PARAMDESC {
    void* pparamdescex;
    USHORT wParamFlags;
};
struct IDLDESC {
    ULONG_PTR dwReserved;
    USHORT wIDLFlags;
};
struct ELEMDESC {
    TYPEDESC tdesc;
    union {
        IDLDESC idldesc;
        PARAMDESC paramdesc;
    };
};

struct TYPEATTR {
    GUID guid;
    LCID lcid;
    DWORD dwReserved;
    MEMBERID memidConstructor;
    MEMBERID memidDestructor;
    LPOLESTR lpstrSchema;
    ULONG cbSizeInstance;
    TYPEKIND typekind;
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    WORD cbSizeVft;
    WORD cbAlignment;
    WORD wTypeFlags;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    TYPEDESC tdescAlias;
    IDLDESC idldescType;
};

struct FUNCDESC {
    MEMBERID memid;
    SCODE* lprgscode;
    ELEMDESC* lprgelemdescParam;
    FUNCKIND funckind;
    INVOKEKIND invkind;
    CALLCONV callconv;
    SHORT cParams;
    SHORT cParamsOpt;
    SHORT oVft;
    SHORT cScodes;
    ELEMDESC elemdescFunc;
    WORD wFuncFlags;
};

struct ITypeInfo : IUnknown {
    static constexpr const IID& kIID = IID_ITypeInfo;
    virtual HRESULT GetTypeAttr(TYPEATTR** attr) = 0;
    virtual HRESULT GetTypeComp(ITypeComp** comp) = 0;
    // Members by position, 0 .. cFuncs - 1.
    virtual HRESULT GetFuncDesc(UINT index, FUNCDESC** desc) = 0;
    // The member's name, then its parameter names.
    virtual HRESULT GetNames(MEMBERID id, BSTR* names, UINT maxNames, UINT* count) = 0;
    virtual HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* ref) = 0;
    virtual HRESULT GetImplTypeFlags(UINT index, INT* flags) = 0;
    virtual HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) = 0;
    virtual HRESULT Invoke(PVOID instance, MEMBERID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excep, UINT* argErr) = 0;
    // MEMBERID_NIL (-1) asks about the type itself.
    virtual HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) = 0;
    virtual HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) = 0;
    virtual HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) = 0;
    virtual void ReleaseTypeAttr(TYPEATTR* attr) = 0;
    virtual void ReleaseFuncDesc(FUNCDESC* desc) = 0;
};
constexpr MEMBERID MEMBERID_NIL = DISPID_UNKNOWN;

struct IProvideClassInfo : IUnknown {
    static constexpr const IID& kIID = IID_IProvideClassInfo;
    virtual HRESULT GetClassInfo(ITypeInfo** info) = 0;
};

// ---------------------------------------------------------------------------
// Connection points
struct IConnectionPoint;
struct IConnectionPointContainer;

struct CONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
};
using LPCONNECTDATA = CONNECTDATA*;

struct IEnumConnections : IUnknown {
    static constexpr const IID& kIID = IID_IEnumConnections;
    // Each pUnk returned is AddRef'd for the caller.
    virtual HRESULT Next(ULONG celt, CONNECTDATA* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections** copy) = 0;
};

struct IConnectionPoint : IUnknown {
    static constexpr const IID& kIID = IID_IConnectionPoint;
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
    // The sink must answer QueryInterface for the connection's interface;
    // cookies are never 0 and never reused while the point lives.
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** connections) = 0;
};

struct IEnumConnectionPoints : IUnknown {
    static constexpr const IID& kIID = IID_IEnumConnectionPoints;
    virtual HRESULT Next(ULONG celt, IConnectionPoint** items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** copy) = 0;
};

struct IConnectionPointContainer : IUnknown {
    static constexpr const IID& kIID = IID_IConnectionPointContainer;
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
    // CONNECT_E_NOCONNECTION for an interface the object does not source.
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) = 0;
};
