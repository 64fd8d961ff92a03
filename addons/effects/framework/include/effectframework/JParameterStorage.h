#pragma once
// The parameter storage of a modelled effect: one definition per parameter and, per program, the current and
// the default value of every parameter, with the conversions between a value's three views.
//
// Views of a value: normalized (0.0 .. 1.0; what effect and controls exchange, and the only one stored), JLib
// (the parameter's own range; what the effect's core and its text procedures use) and display text. Kinds: -1
// not defined, 1 itemized (item k is stored as (k + 0.5) / N), 2 switch (0.0 or 1.0), anything else
// continuous through the parameter's conversion procedures (the effect tables use 0).
//
// Indexes out of range are ignored by setters and answered with fixed defaults by getters; null texts and out
// pointers are ignored. Texts leave through the text convention of JTypes.h; a display text always leaves a
// terminated text in a usable buffer (empty when there is nothing to show). Operations on the current program
// need at least one program: without one they act as for an index out of range. Every composite operation
// calls the others as virtual operations, so a subclass that replaces JLibToDisplay changes
// GetParameterDisplay and NormalizedToDisplay too. Owned and used by the effect and read by its controls, on
// the GUI thread; no lock.

#include <vector>

#include "effectframework/JTypes.h"

// Writes the display text of a JLib value into a 256-byte buffer.
typedef void (*KVP_TextConvProc)(float jlibValue, char* text);
// Converts a normalized value to a JLib value, given the JLib range.
typedef float (*KVP_NormalizedToJLibConvProc)(float normalized, float jlibMin, float jlibMax);
// Converts a JLib value to a normalized value, given the JLib range.
typedef float (*KVP_JLibToNormalizedConvProc)(float jlibValue, float jlibMin, float jlibMax);

// The conversion procedures of a parameter; any may be null.
struct KVP_ConvProcTable
{
    KVP_TextConvProc text = nullptr;
    KVP_NormalizedToJLibConvProc normalizedToJLib = nullptr;
    KVP_JLibToNormalizedConvProc jlibToNormalized = nullptr;
};

// One parameter of an effect's constant table.
struct KVP_ParameterDefine
{
    long kind;
    float jlibMin;
    float jlibMax;
    // Normalized size of one increment; 0.0 stands for 0.01.
    float resolution;
    const char* name;
    const char* label;
    // Never null in a row.
    const KVP_ConvProcTable* convProcTable;
    // Null-terminated item names of an itemized or switch parameter, or null.
    const char* const* itemTable;
    long flags;
};

// One program of an effect's constant table: its name and one JLib value per parameter.
struct KVP_BankDefine
{
    const char* programName;
    const float* values;
};

struct KVP_Storage_ItemBuffer
{
    char name[256] = {};
};

struct KVP_Storage_Parameter
{
    long kind = -1;
    float jlibMin = 0.0f;
    float jlibMax = 1.0f;
    float resolution = 0.0f;
    char name[256] = {};
    char label[256] = {};
    KVP_ConvProcTable convProcTable;
    std::vector<KVP_Storage_ItemBuffer> itemTable;
    long flags = 0;
};

struct KVP_Storage_Bank
{
    char programName[256] = {};
    std::vector<float> normalizedValues;
    std::vector<float> normalizedDefaultValues;
};

// Reset a record to its initial values, emptying its arrays.
void InitStorageParameter(KVP_Storage_Parameter& parameter);
void InitStorageBank(KVP_Storage_Bank& bank);

class JParameterStorageBase
{
public:
    JParameterStorageBase() = default;
    JParameterStorageBase(const JParameterStorageBase&) = delete;
    JParameterStorageBase& operator=(const JParameterStorageBase&) = delete;
    virtual ~JParameterStorageBase();

    // Builds the storage from the effect's tables: P programs, N parameters; ends on program 0.
    virtual void Create(const KVP_ParameterDefine* definitions, const KVP_BankDefine* banks, long P, long N);
    virtual void CreateBuffer(long P, long N);
    virtual void DisposeBuffer();
    // Fills the current program from a bank row: its name, and each value as value and default.
    virtual void SetBankDefine(const KVP_BankDefine& row);
    virtual void SetParameterDefine(long i, const KVP_ParameterDefine& row);
    virtual void GetParameterList(std::vector<KVP_Storage_Parameter>& out) const;
    virtual void GetBankList(std::vector<KVP_Storage_Bank>& out) const;
    virtual void GetNormalizedValueList(std::vector<float>& out) const;
    virtual void GetNormalizedDefaultValueList(std::vector<float>& out) const;
    // True when the lengths match and every value equals exactly (a NaN never matches).
    virtual bool CompareNormalizedValueList(const std::vector<float>& values) const;
    virtual bool CompareNormalizedDefaultValueList(const std::vector<float>& values) const;
    virtual const std::vector<KVP_Storage_Parameter>& ConstGetParameterList() const;
    virtual const std::vector<KVP_Storage_Bank>& ConstGetBankList() const;
    virtual const std::vector<float>& ConstGetNormalizedValueList() const;
    virtual const std::vector<float>& ConstGetNormalizedDefaultValueList() const;
    virtual long GetNumPrograms() const;
    virtual long GetNumParameters() const;
    // Ignored unless 0 <= n < GetNumPrograms.
    virtual void SetProgram(long n);
    virtual long GetProgram() const;

    virtual void SetKind(long i, long kind);
    virtual long GetKind(long i) const;
    virtual void SetNormalizedValue(long i, float v);
    virtual void SetNormalizedDefaultValue(long i, float v);
    virtual float GetNormalizedValue(long i) const;
    virtual float GetNormalizedDefaultValue(long i) const;
    virtual void SetJLibValue(long i, float v);
    virtual void SetJLibDefaultValue(long i, float v);
    virtual float GetJLibValue(long i) const;
    virtual float GetJLibDefaultValue(long i) const;
    virtual void SetBoolValue(long i, bool b);
    virtual void SetBoolDefaultValue(long i, bool b);
    virtual bool GetBoolValue(long i) const;
    virtual bool GetBoolDefaultValue(long i) const;
    virtual void SetItemizedValue(long i, long n);
    virtual void SetItemizedDefaultValue(long i, long n);
    virtual long GetItemizedValue(long i) const;
    virtual long GetItemizedDefaultValue(long i) const;
    virtual void SetJLibMinValue(long i, float v);
    virtual void SetJLibMaxValue(long i, float v);
    virtual float GetJLibMinValue(long i) const;
    virtual float GetJLibMaxValue(long i) const;
    virtual void SetResolution(long i, float v);
    // The resolution, 0.01 where it is 0.0; 0.0 out of range.
    virtual float GetResolution(long i) const;
    virtual void SetFlags(long i, long flags);
    virtual long GetFlags(long i) const;
    virtual void SetProgramName(const char* text);
    virtual void SetParameterName(long i, const char* text);
    virtual void SetParameterLabel(long i, const char* text);
    virtual void GetProgramName(char* text, long len) const;
    virtual void GetParameterName(long i, char* text, long len) const;
    virtual void GetParameterDisplay(long i, char* text, long len) const;
    virtual void GetParameterLabel(long i, char* text, long len) const;
    virtual void SetConvProcTable(long i, const KVP_ConvProcTable& table);
    virtual void SetTextConvProc(long i, KVP_TextConvProc proc);
    virtual void SetNormalizedToJLibConvProc(long i, KVP_NormalizedToJLibConvProc proc);
    virtual void SetJLibToNormalizedConvProc(long i, KVP_JLibToNormalizedConvProc proc);
    virtual void GetConvProcTable(long i, KVP_ConvProcTable& table) const;
    virtual void GetTextConvProc(long i, KVP_TextConvProc* proc) const;
    virtual void GetNormalizedToJLibConvProc(long i, KVP_NormalizedToJLibConvProc* proc) const;
    virtual void GetJLibToNormalizedConvProc(long i, KVP_JLibToNormalizedConvProc* proc) const;
    // Replaces the item names; sets the range to 0 .. N - 1 and the resolution to 1 / N.
    virtual void SetItemTable(long i, const char* const* list);
    virtual void GetItemName(long i, long n, char* text, long len) const;
    virtual long GetNumItems(long i) const;
    virtual void NormalizedToDisplay(long i, float v, char* text, long len) const;
    virtual void JLibToDisplay(long i, float v, char* text, long len) const;
    virtual float NormalizedToJLib(long i, float v) const;
    virtual float JLibToNormalized(long i, float v) const;
    // The normalized value n increments away from v, held to 0.0 .. 1.0; the storage is not changed.
    virtual float IncrementNormalizedValue(long i, float v, long n) const;

protected:
    // The parameter at i, or null out of range.
    const KVP_Storage_Parameter* Parameter(long i) const;
    KVP_Storage_Parameter* Parameter(long i);
    // The current program, or null when there is none.
    const KVP_Storage_Bank* CurrentBank() const;
    KVP_Storage_Bank* CurrentBank();

private:
    long currentProgram = 0;
    std::vector<KVP_Storage_Parameter> parameters;
    std::vector<KVP_Storage_Bank> banks;
};
