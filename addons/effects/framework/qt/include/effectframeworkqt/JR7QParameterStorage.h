#pragma once
// The parameter storage of a modelled-effect editor that is bound to an effect block of the instrument.
//
// Each effect editor lists which of its effect parameters stand for one of the sixteen parameters of the
// bound block (an index table of KVP_R7QIndexInfo rows: effect index and device slot 0 .. 15, or -1 for a
// parameter that only the editor has) and which image each resource id of its panel names (a bitmap table of
// KVP_R7QBitmapInfo rows). The storage keeps copies of both tables, the memory API and the memory proxy of
// each device slot (the host widget's notifiers); it takes a device parameter's integer range from the memory
// API as its JLib range, so that a device parameter's JLib value is its device value, and shows the
// instrument's own display text for device parameters. Editor-only parameters keep the effect's own ranges
// and texts.
//
// Neither the memory API nor the proxies are owned. Lookups search the copied rows from the first; the first
// row that matches wins; a slot or index that no row lists answers -2 (effect index), -1 (slot) or null. GUI
// thread only; no lock.

#include "effectframework/JParameterStorage.h"

class R7QIMemAPI;
class TMemProxy;

// A row of an effect's index table; the end row is (-2, -1).
struct KVP_R7QIndexInfo
{
    long effectIndex;
    int deviceSlot;
};
static_assert(sizeof(KVP_R7QIndexInfo) == 16, "an index row is 16 bytes");

// A row of an effect's bitmap table: a resource id and its Qt resource path (":/img/....png"); the end row is
// (0, null).
struct KVP_R7QBitmapInfo
{
    long resourceId;
    const char* pixmapName;
};
static_assert(sizeof(KVP_R7QBitmapInfo) == 16, "a bitmap row is 16 bytes");

// A JLib value truncated toward zero to a device value; 0 for a value no int holds (NaN included).
int KVP_R7QDeviceValue(float jlibValue);

inline constexpr long kKVP_R7QIndexEnd = -2;
inline constexpr int kKVP_R7QNoSlot = -1;
inline constexpr int kKVP_R7QSlots = 16;

class JR7QParameterStorage : public JParameterStorageBase
{
public:
    JR7QParameterStorage();
    ~JR7QParameterStorage() override;

    // The instrument's display text of the value truncated toward zero for a device parameter (its decimal
    // number when the memory API has none); the effect's own text for an editor-only parameter or while
    // unbound. At most len characters and a NUL at position len.
    void JLibToDisplay(long i, float v, char* text, long len) const override;

    virtual void SetMemAPI(R7QIMemAPI* api);
    // Copy the rows up to, not including, the end row; null gives an empty list.
    virtual void SetIndexInfoList(const KVP_R7QIndexInfo* rows);
    virtual void SetBitmapInfoList(const KVP_R7QBitmapInfo* rows);
    // Slots outside 0 .. 15 are ignored.
    virtual void SetMemProxy(int slot, TMemProxy* proxy);
    // Takes the device parameter's range into its effect parameter: JLib minimum and maximum the device's,
    // resolution 1 / (maximum - minimum + 1). True when anything changed; false without memory API, proxy or
    // effect parameter, or for a range of one value.
    virtual bool UpdateR7QParameterInfo(int slot);
    virtual long R7QIndexToKVPIndex(int slot) const;
    virtual int KVPIndexToR7QIndex(long index) const;
    virtual const char* KVPResourceIDToR7QPixmapName(long id) const;
    virtual TMemProxy* GetMemProxyByKVPIndex(long index) const;
    virtual TMemProxy* GetMemProxyByR7QIndex(int slot) const;

    R7QIMemAPI* GetMemAPI() const { return memAPI; }
    const std::vector<KVP_R7QIndexInfo>& IndexList() const { return indexList; }
    const std::vector<KVP_R7QBitmapInfo>& BitmapList() const { return bitmapList; }

private:
    R7QIMemAPI* memAPI = nullptr;
    std::vector<KVP_R7QIndexInfo> indexList;
    std::vector<KVP_R7QBitmapInfo> bitmapList;
    TMemProxy* memProxies[kKVP_R7QSlots] = {};
};
