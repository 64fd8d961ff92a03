/*
 * Keeps a table of parameter definitions and, for each program, a bank of normalized values and
 * defaults. Create builds both tables, loads the definitions and then the bank rows, whose values
 * are converted with the definitions already in place. Values are stored normalized only; the
 * JLib, bool and itemized accessors convert on the way in and out, guided by the parameter's kind,
 * resolution or conversion procedures. Value access works on the bank picked by SetProgram, while
 * the definitions are shared by all banks. Setters ignore an index that lies outside the tables.
 */
#include "effectframework/JParameterStorage.h"

#include <cstring>

#include "KvpMath.h"

namespace jparameterstorage_detail
{

// Size of a name buffer, terminator included. StoreName takes an array of exactly this size, so
// passing a field of another size does not compile.
constexpr long kNameSize = 256;

// Copies at most 255 characters and terminates; a null text is ignored.
void StoreName(char (&name)[kNameSize], const char* text)
{
    if (text != nullptr)
        KVP_CopyText(name, kNameSize, text);
}

// The sign is tested before the cast, because a negative index would turn into a huge unsigned
// number. An empty table has no valid index, not even 0.
bool InRange(long i, std::size_t size)
{
    return i >= 0 && static_cast<unsigned long>(i) < size;
}

// Exact comparison with no tolerance. NaN equals nothing, so a list that holds one differs even
// from itself.
bool SameList(const std::vector<float>& mine, const std::vector<float>& other)
{
    if (mine.size() != other.size())
        return false;
    for (std::size_t i = 0; i < mine.size(); ++i)
        if (!(mine[i] == other[i]))
            return false;
    return true;
}

// Serves as the value list when there is no current bank. It is static so that the reference
// handed out stays valid after the call.
const std::vector<float>& EmptyList()
{
    static const std::vector<float> empty;
    return empty;
}

// A usable buffer of the text convention: not null, len at least 1.
bool Usable(const char* text, long len)
{
    return text != nullptr && len > 0;
}

} // namespace jparameterstorage_detail

// Assigns a freshly initialized object, so nothing of a reused parameter's earlier state survives.
void InitStorageParameter(KVP_Storage_Parameter& parameter)
{
    parameter = KVP_Storage_Parameter{};
}

void InitStorageBank(KVP_Storage_Bank& bank)
{
    bank = KVP_Storage_Bank{};
}

JParameterStorageBase::~JParameterStorageBase() = default;

// Null for an index outside the table. The pointer goes stale once the table is resized or
// cleared, so the methods here fetch it again on each call instead of keeping it.
const KVP_Storage_Parameter* JParameterStorageBase::Parameter(long i) const
{
    return jparameterstorage_detail::InRange(i, parameters.size()) ? &parameters[static_cast<std::size_t>(i)]
                                                                   : nullptr;
}

KVP_Storage_Parameter* JParameterStorageBase::Parameter(long i)
{
    return jparameterstorage_detail::InRange(i, parameters.size()) ? &parameters[static_cast<std::size_t>(i)]
                                                                   : nullptr;
}

// Null when there are no banks, since 0 is no valid index into an empty list. Also null when
// CreateBuffer has shrunk the banks below currentProgram: program 5 with 3 banks left has no
// current bank.
const KVP_Storage_Bank* JParameterStorageBase::CurrentBank() const
{
    return jparameterstorage_detail::InRange(currentProgram, banks.size())
               ? &banks[static_cast<std::size_t>(currentProgram)]
               : nullptr;
}

KVP_Storage_Bank* JParameterStorageBase::CurrentBank()
{
    return jparameterstorage_detail::InRange(currentProgram, banks.size())
               ? &banks[static_cast<std::size_t>(currentProgram)]
               : nullptr;
}

// When given, definitions must hold N rows and bankRows P rows. Either may be null, which leaves
// those entries as CreateBuffer made them.
void JParameterStorageBase::Create(const KVP_ParameterDefine* definitions, const KVP_BankDefine* bankRows,
                                   long P, long N)
{
    // CreateBuffer keeps entries that already exist, so the old tables are emptied first.
    DisposeBuffer();
    CreateBuffer(P, N);
    // The definitions must go in before the bank rows, because SetBankDefine converts its values
    // with the kind, resolution, range and procedures stored here.
    if (definitions != nullptr)
        for (long i = 0; i < N; ++i)
            SetParameterDefine(i, definitions[i]);
    if (bankRows != nullptr)
        for (long p = 0; p < P; ++p)
        {
            // SetBankDefine writes to the current bank only, so the row's program has to be
            // selected first.
            SetProgram(p);
            SetBankDefine(bankRows[p]);
        }
    // The loop ends on the last program, so the first one is selected again. With no banks this
    // does nothing, and currentProgram is already 0 from DisposeBuffer.
    SetProgram(0);
}

// Counts of zero or less give empty tables. Existing entries are kept and only new values are
// zeroed: growing from 2 to 4 parameters keeps the first two values and appends two zeros.
// currentProgram is not adjusted.
void JParameterStorageBase::CreateBuffer(long P, long N)
{
    const std::size_t programs = P > 0 ? static_cast<std::size_t>(P) : 0;
    const std::size_t count = N > 0 ? static_cast<std::size_t>(N) : 0;
    banks.resize(programs);
    for (KVP_Storage_Bank& bank : banks)
    {
        bank.normalizedValues.resize(count, 0.0f);
        bank.normalizedDefaultValues.resize(count, 0.0f);
    }
    parameters.resize(count);
}

void JParameterStorageBase::DisposeBuffer()
{
    parameters.clear();
    banks.clear();
    // Reset together with the banks, so that an index into the old list does not outlive it.
    currentProgram = 0;
}

// Fills the current bank. When not null, row.values must hold one JLib value for each parameter;
// each becomes both the value and its default. Null values change the name alone.
void JParameterStorageBase::SetBankDefine(const KVP_BankDefine& row)
{
    SetProgramName(row.programName);
    if (row.values == nullptr)
        return;
    const long count = GetNumParameters();
    for (long i = 0; i < count; ++i)
    {
        SetJLibValue(i, row.values[i]);
        SetJLibDefaultValue(i, row.values[i]);
    }
}

void JParameterStorageBase::SetParameterDefine(long i, const KVP_ParameterDefine& row)
{
    SetKind(i, row.kind);
    SetJLibMinValue(i, row.jlibMin);
    SetJLibMaxValue(i, row.jlibMax);
    SetResolution(i, row.resolution);
    SetParameterName(i, row.name);
    SetParameterLabel(i, row.label);
    // A missing table is replaced by a default one, so procedures of an earlier definition do not
    // linger.
    SetConvProcTable(i, row.convProcTable != nullptr ? *row.convProcTable : KVP_ConvProcTable{});
    // Has to follow the range and resolution above: a non-null item list overwrites all three with
    // figures taken from its length, while a null list leaves the row's own numbers standing.
    SetItemTable(i, row.itemTable);
    SetFlags(i, row.flags);
}

// Hands out a copy, which later changes to the storage do not reach; ConstGetParameterList gives a
// reference instead.
void JParameterStorageBase::GetParameterList(std::vector<KVP_Storage_Parameter>& out) const
{
    out = parameters;
}

void JParameterStorageBase::GetBankList(std::vector<KVP_Storage_Bank>& out) const
{
    out = banks;
}

void JParameterStorageBase::GetNormalizedValueList(std::vector<float>& out) const
{
    out = ConstGetNormalizedValueList();
}

void JParameterStorageBase::GetNormalizedDefaultValueList(std::vector<float>& out) const
{
    out = ConstGetNormalizedDefaultValueList();
}

bool JParameterStorageBase::CompareNormalizedValueList(const std::vector<float>& values) const
{
    return jparameterstorage_detail::SameList(ConstGetNormalizedValueList(), values);
}

bool JParameterStorageBase::CompareNormalizedDefaultValueList(const std::vector<float>& values) const
{
    return jparameterstorage_detail::SameList(ConstGetNormalizedDefaultValueList(), values);
}

const std::vector<KVP_Storage_Parameter>& JParameterStorageBase::ConstGetParameterList() const
{
    return parameters;
}

const std::vector<KVP_Storage_Bank>& JParameterStorageBase::ConstGetBankList() const
{
    return banks;
}

// The reference belongs to the bank that is current now. A later SetProgram does not redirect it,
// and disposing or resizing the buffers can leave it dangling.
const std::vector<float>& JParameterStorageBase::ConstGetNormalizedValueList() const
{
    const KVP_Storage_Bank* bank = CurrentBank();
    // Both branches are const lvalues of the same type, so the result refers to the list itself
    // and not to a temporary copy.
    return bank != nullptr ? bank->normalizedValues : jparameterstorage_detail::EmptyList();
}

const std::vector<float>& JParameterStorageBase::ConstGetNormalizedDefaultValueList() const
{
    const KVP_Storage_Bank* bank = CurrentBank();
    return bank != nullptr ? bank->normalizedDefaultValues : jparameterstorage_detail::EmptyList();
}

long JParameterStorageBase::GetNumPrograms() const
{
    return static_cast<long>(banks.size());
}

long JParameterStorageBase::GetNumParameters() const
{
    return static_cast<long>(parameters.size());
}

// An invalid number is ignored and the earlier selection stays, so callers who need to know must
// compare with GetProgram.
void JParameterStorageBase::SetProgram(long n)
{
    if (jparameterstorage_detail::InRange(n, banks.size()))
        currentProgram = n;
}

long JParameterStorageBase::GetProgram() const
{
    return currentProgram;
}

void JParameterStorageBase::SetKind(long i, long kind)
{
    if (KVP_Storage_Parameter* p = Parameter(i))
        p->kind = kind;
}

// The fallback -1 differs from the kinds 1 and 2 that the conversions treat specially.
long JParameterStorageBase::GetKind(long i) const
{
    const KVP_Storage_Parameter* p = Parameter(i);
    return p != nullptr ? p->kind : -1;
}

// Stores v as it comes, without clamping; keeping it within 0 to 1 is up to the caller.
void JParameterStorageBase::SetNormalizedValue(long i, float v)
{
    KVP_Storage_Bank* bank = CurrentBank();
    if (bank != nullptr && jparameterstorage_detail::InRange(i, bank->normalizedValues.size()))
        bank->normalizedValues[static_cast<std::size_t>(i)] = v;
}

void JParameterStorageBase::SetNormalizedDefaultValue(long i, float v)
{
    KVP_Storage_Bank* bank = CurrentBank();
    if (bank != nullptr && jparameterstorage_detail::InRange(i, bank->normalizedDefaultValues.size()))
        bank->normalizedDefaultValues[static_cast<std::size_t>(i)] = v;
}

// A missing bank or index also reads as 0, which cannot be told apart from a stored zero.
float JParameterStorageBase::GetNormalizedValue(long i) const
{
    const KVP_Storage_Bank* bank = CurrentBank();
    if (bank == nullptr || !jparameterstorage_detail::InRange(i, bank->normalizedValues.size()))
        return 0.0f;
    return bank->normalizedValues[static_cast<std::size_t>(i)];
}

float JParameterStorageBase::GetNormalizedDefaultValue(long i) const
{
    const KVP_Storage_Bank* bank = CurrentBank();
    if (bank == nullptr || !jparameterstorage_detail::InRange(i, bank->normalizedDefaultValues.size()))
        return 0.0f;
    return bank->normalizedDefaultValues[static_cast<std::size_t>(i)];
}

// The stored number reflects the definition at this moment. Changing the kind, resolution or
// procedures later does not convert it again, so define a parameter before setting its values.
void JParameterStorageBase::SetJLibValue(long i, float v)
{
    SetNormalizedValue(i, JLibToNormalized(i, v));
}

void JParameterStorageBase::SetJLibDefaultValue(long i, float v)
{
    SetNormalizedDefaultValue(i, JLibToNormalized(i, v));
}

float JParameterStorageBase::GetJLibValue(long i) const
{
    return NormalizedToJLib(i, GetNormalizedValue(i));
}

float JParameterStorageBase::GetJLibDefaultValue(long i) const
{
    return NormalizedToJLib(i, GetNormalizedDefaultValue(i));
}

void JParameterStorageBase::SetBoolValue(long i, bool b)
{
    SetNormalizedValue(i, b ? 1.0f : 0.0f);
}

void JParameterStorageBase::SetBoolDefaultValue(long i, bool b)
{
    SetNormalizedDefaultValue(i, b ? 1.0f : 0.0f);
}

// The negated comparison makes 0.5 count as true, the same split that NormalizedToJLib uses for
// kind 2. NaN reads as true as well.
bool JParameterStorageBase::GetBoolValue(long i) const
{
    return !(GetNormalizedValue(i) < 0.5f);
}

bool JParameterStorageBase::GetBoolDefaultValue(long i) const
{
    return !(GetNormalizedDefaultValue(i) < 0.5f);
}

// The item number becomes a normalized position through the parameter's resolution, so the
// resolution must be set first. GetItemizedValue needs that same resolution to find the item
// again.
void JParameterStorageBase::SetItemizedValue(long i, long n)
{
    SetNormalizedValue(i, kvp_math::ItemCentre(static_cast<double>(n), GetResolution(i)));
}

void JParameterStorageBase::SetItemizedDefaultValue(long i, long n)
{
    SetNormalizedDefaultValue(i, kvp_math::ItemCentre(static_cast<double>(n), GetResolution(i)));
}

long JParameterStorageBase::GetItemizedValue(long i) const
{
    return kvp_math::ItemIndex(GetNormalizedValue(i), GetResolution(i));
}

long JParameterStorageBase::GetItemizedDefaultValue(long i) const
{
    return kvp_math::ItemIndex(GetNormalizedDefaultValue(i), GetResolution(i));
}

void JParameterStorageBase::SetJLibMinValue(long i, float v)
{
    if (KVP_Storage_Parameter* p = Parameter(i))
        p->jlibMin = v;
}

void JParameterStorageBase::SetJLibMaxValue(long i, float v)
{
    if (KVP_Storage_Parameter* p = Parameter(i))
        p->jlibMax = v;
}

float JParameterStorageBase::GetJLibMinValue(long i) const
{
    const KVP_Storage_Parameter* p = Parameter(i);
    return p != nullptr ? p->jlibMin : 0.0f;
}

// Together with the minimum, an unknown index reports the range 0 to 1, in line with
// NormalizedToJLib, which passes its value through unchanged.
float JParameterStorageBase::GetJLibMaxValue(long i) const
{
    const KVP_Storage_Parameter* p = Parameter(i);
    return p != nullptr ? p->jlibMax : 1.0f;
}

void JParameterStorageBase::SetResolution(long i, float v)
{
    if (KVP_Storage_Parameter* p = Parameter(i))
        p->resolution = v;
}

// A stored 0 means no step was given and reads as 0.01, one hundredth of the normalized range. A
// plain 0 comes back only for an unknown index.
float JParameterStorageBase::GetResolution(long i) const
{
    const KVP_Storage_Parameter* p = Parameter(i);
    if (p == nullptr)
        return 0.0f;
    return p->resolution == 0.0f ? 0.01f : p->resolution;
}

void JParameterStorageBase::SetFlags(long i, long flags)
{
    if (KVP_Storage_Parameter* p = Parameter(i))
        p->flags = flags;
}

long JParameterStorageBase::GetFlags(long i) const
{
    const KVP_Storage_Parameter* p = Parameter(i);
    return p != nullptr ? p->flags : 0;
}

// A null text keeps the name already stored; the parameter name and label setters behave alike.
void JParameterStorageBase::SetProgramName(const char* text)
{
    if (KVP_Storage_Bank* bank = CurrentBank())
        jparameterstorage_detail::StoreName(bank->programName, text);
}

void JParameterStorageBase::SetParameterName(long i, const char* text)
{
    if (KVP_Storage_Parameter* p = Parameter(i))
        jparameterstorage_detail::StoreName(p->name, text);
}

void JParameterStorageBase::SetParameterLabel(long i, const char* text)
{
    if (KVP_Storage_Parameter* p = Parameter(i))
        jparameterstorage_detail::StoreName(p->label, text);
}

// Without a current bank the buffer is not written at all, unlike JLibToDisplay, which terminates
// a usable buffer in each case.
void JParameterStorageBase::GetProgramName(char* text, long len) const
{
    if (const KVP_Storage_Bank* bank = CurrentBank())
        KVP_CopyText(text, KVP_TextSize(len), bank->programName);
}

void JParameterStorageBase::GetParameterName(long i, char* text, long len) const
{
    if (const KVP_Storage_Parameter* p = Parameter(i))
        KVP_CopyText(text, KVP_TextSize(len), p->name);
}

void JParameterStorageBase::GetParameterDisplay(long i, char* text, long len) const
{
    JLibToDisplay(i, GetJLibValue(i), text, len);
}

void JParameterStorageBase::GetParameterLabel(long i, char* text, long len) const
{
    if (const KVP_Storage_Parameter* p = Parameter(i))
        KVP_CopyText(text, KVP_TextSize(len), p->label);
}

void JParameterStorageBase::SetConvProcTable(long i, const KVP_ConvProcTable& table)
{
    SetTextConvProc(i, table.text);
    SetNormalizedToJLibConvProc(i, table.normalizedToJLib);
    SetJLibToNormalizedConvProc(i, table.jlibToNormalized);
}

void JParameterStorageBase::SetTextConvProc(long i, KVP_TextConvProc proc)
{
    if (KVP_Storage_Parameter* p = Parameter(i))
        p->convProcTable.text = proc;
}

void JParameterStorageBase::SetNormalizedToJLibConvProc(long i, KVP_NormalizedToJLibConvProc proc)
{
    if (KVP_Storage_Parameter* p = Parameter(i))
        p->convProcTable.normalizedToJLib = proc;
}

void JParameterStorageBase::SetJLibToNormalizedConvProc(long i, KVP_JLibToNormalizedConvProc proc)
{
    if (KVP_Storage_Parameter* p = Parameter(i))
        p->convProcTable.jlibToNormalized = proc;
}

// For an unknown index the caller's table keeps what it held before the call.
void JParameterStorageBase::GetConvProcTable(long i, KVP_ConvProcTable& table) const
{
    GetTextConvProc(i, &table.text);
    GetNormalizedToJLibConvProc(i, &table.normalizedToJLib);
    GetJLibToNormalizedConvProc(i, &table.jlibToNormalized);
}

void JParameterStorageBase::GetTextConvProc(long i, KVP_TextConvProc* proc) const
{
    const KVP_Storage_Parameter* p = Parameter(i);
    if (p != nullptr && proc != nullptr)
        *proc = p->convProcTable.text;
}

void JParameterStorageBase::GetNormalizedToJLibConvProc(long i, KVP_NormalizedToJLibConvProc* proc) const
{
    const KVP_Storage_Parameter* p = Parameter(i);
    if (p != nullptr && proc != nullptr)
        *proc = p->convProcTable.normalizedToJLib;
}

void JParameterStorageBase::GetJLibToNormalizedConvProc(long i, KVP_JLibToNormalizedConvProc* proc) const
{
    const KVP_Storage_Parameter* p = Parameter(i);
    if (p != nullptr && proc != nullptr)
        *proc = p->convProcTable.jlibToNormalized;
}

// The list carries no count and must end with a null pointer. A null list keeps the present items,
// range and resolution.
void JParameterStorageBase::SetItemTable(long i, const char* const* list)
{
    KVP_Storage_Parameter* p = Parameter(i);
    if (p == nullptr || list == nullptr)
        return;
    p->itemTable.clear();
    long count = 0;
    while (list[count] != nullptr)
        ++count;
    p->itemTable.resize(static_cast<std::size_t>(count));
    for (long n = 0; n < count; ++n)
        jparameterstorage_detail::StoreName(p->itemTable[static_cast<std::size_t>(n)].name, list[n]);
    SetJLibMinValue(i, 0.0f);
    // Items are numbered from 0 and share the normalized range equally: 4 names give a maximum of
    // 3 and a resolution of 0.25.
    SetJLibMaxValue(i, static_cast<float>(count - 1));
    SetResolution(i, 1.0f / static_cast<float>(count));
}

void JParameterStorageBase::GetItemName(long i, long n, char* text, long len) const
{
    const KVP_Storage_Parameter* p = Parameter(i);
    if (p != nullptr && jparameterstorage_detail::InRange(n, p->itemTable.size()))
        KVP_CopyText(text, KVP_TextSize(len), p->itemTable[static_cast<std::size_t>(n)].name);
}

long JParameterStorageBase::GetNumItems(long i) const
{
    const KVP_Storage_Parameter* p = Parameter(i);
    return p != nullptr ? static_cast<long>(p->itemTable.size()) : 0;
}

void JParameterStorageBase::NormalizedToDisplay(long i, float v, char* text, long len) const
{
    JLibToDisplay(i, NormalizedToJLib(i, v), text, len);
}

// Callers read the buffer whatever happens, so a usable buffer always leaves with a terminated text: the
// empty text where the parameter, its item or its text procedure is missing.
void JParameterStorageBase::JLibToDisplay(long i, float v, char* text, long len) const
{
    if (!jparameterstorage_detail::Usable(text, len))
        return;
    const long size = KVP_TextSize(len);
    const KVP_Storage_Parameter* p = Parameter(i);
    const char* shown = "";
    // Zeroed so that a text procedure that writes nothing shows as empty text.
    char scratch[jparameterstorage_detail::kNameSize] = {};
    if (p == nullptr)
    {
    }
    else if (p->kind == 2 || p->kind == 1)
    {
        // For kind 2 any nonzero value picks item 1, so 0.7 shows the second name. Kind 1 drops
        // the fraction and uses the item number itself.
        const long item = p->kind == 2 ? (v != 0.0f ? 1 : 0) : kvp_math::Trunc(v);
        if (jparameterstorage_detail::InRange(item, p->itemTable.size()))
            shown = p->itemTable[static_cast<std::size_t>(item)].name;
    }
    else if (p->convProcTable.text != nullptr)
    {
        // The procedure is told no size, so it must stay within the 256 characters of scratch.
        // Writing there first also lets the final copy cut the text to the caller's shorter
        // buffer.
        p->convProcTable.text(v, scratch);
        scratch[jparameterstorage_detail::kNameSize - 1] = '\0';
        shown = scratch;
    }
    KVP_CopyText(text, size, shown);
}

// Kinds 1 and 2 are settled before the procedures, so a procedure set on such a parameter is not
// called here. Kind 1 yields the item number and does not consult the stored range.
float JParameterStorageBase::NormalizedToJLib(long i, float v) const
{
    const KVP_Storage_Parameter* p = Parameter(i);
    if (p == nullptr)
        return v;
    if (p->kind == 2)
        return v < 0.5f ? 0.0f : 1.0f;
    if (p->kind == 1)
        return static_cast<float>(kvp_math::ItemIndex(v, GetResolution(i)));
    if (p->convProcTable.normalizedToJLib != nullptr)
        return p->convProcTable.normalizedToJLib(v, p->jlibMin, p->jlibMax);
    // Without a procedure the range is not applied: with limits 0 and 10, an input of 0.5 stays
    // 0.5.
    return v;
}

float JParameterStorageBase::JLibToNormalized(long i, float v) const
{
    const KVP_Storage_Parameter* p = Parameter(i);
    if (p == nullptr)
        return v;
    // Any nonzero JLib value means on, so 0.3 gives 1 here, whereas a normalized 0.3 reads as off
    // in NormalizedToJLib.
    if (p->kind == 2)
        return v != 0.0f ? 1.0f : 0.0f;
    // The fraction is dropped first, so values within one item all store the same centre.
    if (p->kind == 1)
        return kvp_math::ItemCentre(static_cast<double>(kvp_math::Trunc(v)), GetResolution(i));
    if (p->convProcTable.jlibToNormalized != nullptr)
        return p->convProcTable.jlibToNormalized(v, p->jlibMin, p->jlibMax);
    return v;
}

// Works out the value n steps away from v and returns it; nothing is stored, so the caller has to
// set it.
float JParameterStorageBase::IncrementNormalizedValue(long i, float v, long n) const
{
    const float r = GetResolution(i);
    const KVP_Storage_Parameter* p = Parameter(i);
    if (p == nullptr)
        return kvp_math::Clamp01(v);
    // Only the direction counts: a positive n switches on, zero or a negative n switches off,
    // whatever v was.
    if (p->kind == 2)
        return n > 0 ? 1.0f : 0.0f;
    if (p->kind == 1)
    {
        // Steps by whole items from the one v lies in. The sum is taken in double, so a large n
        // cannot overflow a long.
        const double k = static_cast<double>(kvp_math::ItemIndex(v, r)) + static_cast<double>(n);
        return kvp_math::ItemCentre(k, r);
    }
    // With v 0.98, n 5 and a resolution of 0.01 the sum is 1.03, which the clamp brings back to 1.
    return kvp_math::Clamp01(static_cast<float>(v + static_cast<double>(n) * r));
}
