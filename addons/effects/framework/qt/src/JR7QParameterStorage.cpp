/*
 * Links an effect's parameters to the sixteen device slots and shows their values in the
 * instrument's own wording. Two tables, copied in from the caller, map slots to effect indices and
 * resource ids to pixmap names; a proxy per slot says which device parameter to ask the memory API
 * about. Ranges and display texts come from the instrument once the memory API and the slot's
 * proxy are set; until then ranges stay as they are and texts come from the base class.
 */
#include "effectframeworkqt/JR7QParameterStorage.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "memapi/MemProxy.h"
#include "r7q/R7QIMemAPI.h"

int KVP_R7QDeviceValue(float jlibValue)
{
    // Every float strictly between these two truncates to an int.
    if (!(jlibValue > -2147483648.0f && jlibValue < 2147483648.0f))
        return 0;
    return static_cast<int>(jlibValue);
}

JR7QParameterStorage::JR7QParameterStorage() = default;

JR7QParameterStorage::~JR7QParameterStorage() = default;

void JR7QParameterStorage::SetMemAPI(R7QIMemAPI* api)
{
    memAPI = api;
}

void JR7QParameterStorage::SetIndexInfoList(const KVP_R7QIndexInfo* rows)
{
    // The rows are copied up to the end marker, and a null list just empties the table.
    indexList.clear();
    for (const KVP_R7QIndexInfo* row = rows; row != nullptr && row->effectIndex != kKVP_R7QIndexEnd; ++row)
        indexList.push_back(*row);
}

void JR7QParameterStorage::SetBitmapInfoList(const KVP_R7QBitmapInfo* rows)
{
    bitmapList.clear();
    for (const KVP_R7QBitmapInfo* row = rows;
         row != nullptr && row->resourceId != 0 && row->pixmapName != nullptr; ++row)
        bitmapList.push_back(*row);
}

// The storage does not own the proxy. Passing null clears the slot, which must happen before the
// proxy is destroyed; a slot out of range is ignored.
void JR7QParameterStorage::SetMemProxy(int slot, TMemProxy* proxy)
{
    if (slot >= 0 && slot < kKVP_R7QSlots)
        memProxies[slot] = proxy;
}

bool JR7QParameterStorage::UpdateR7QParameterInfo(int slot)
{
    TMemProxy* proxy = GetMemProxyByR7QIndex(slot);
    if (memAPI == nullptr || proxy == nullptr)
        return false;
    const long index = R7QIndexToKVPIndex(slot);
    if (index < 0 || index >= GetNumParameters())
        return false;
    const auto min = static_cast<float>(
        memAPI->MAPI_getIndParamMin(proxy->element, proxy->param, proxy->channel, nullptr));
    const auto max = static_cast<float>(
        memAPI->MAPI_getIndParamMax(proxy->element, proxy->param, proxy->channel, nullptr));
    // A range without width is not taken over, so the parameter keeps its earlier limits.
    if (min == max)
        return false;
    // One step as a share of the number of values: 0 to 127 has 128 values and gives 1 / 128 =
    // 0.0078125.
    const float resolution = 1.0f / (max - min + 1.0f);
    bool changed = false;
    if (GetJLibMinValue(index) != min)
    {
        SetJLibMinValue(index, min);
        changed = true;
    }
    if (GetJLibMaxValue(index) != max)
    {
        SetJLibMaxValue(index, max);
        changed = true;
    }
    if (GetResolution(index) != resolution)
    {
        SetResolution(index, resolution);
        changed = true;
    }
    return changed;
}

// The first matching row wins; a slot without a row gives the end marker.
long JR7QParameterStorage::R7QIndexToKVPIndex(int slot) const
{
    for (const KVP_R7QIndexInfo& row : indexList)
        if (row.deviceSlot == slot)
            return row.effectIndex;
    return kKVP_R7QIndexEnd;
}

int JR7QParameterStorage::KVPIndexToR7QIndex(long index) const
{
    for (const KVP_R7QIndexInfo& row : indexList)
        if (row.effectIndex == index)
            return row.deviceSlot;
    return kKVP_R7QNoSlot;
}

const char* JR7QParameterStorage::KVPResourceIDToR7QPixmapName(long id) const
{
    for (const KVP_R7QBitmapInfo& row : bitmapList)
        if (row.resourceId == id)
            return row.pixmapName;
    return nullptr;
}

TMemProxy* JR7QParameterStorage::GetMemProxyByKVPIndex(long index) const
{
    return GetMemProxyByR7QIndex(KVPIndexToR7QIndex(index));
}

TMemProxy* JR7QParameterStorage::GetMemProxyByR7QIndex(int slot) const
{
    // The range check lets callers pass the result of a failed lookup without testing it first.
    return slot >= 0 && slot < kKVP_R7QSlots ? memProxies[slot] : nullptr;
}

void JR7QParameterStorage::JLibToDisplay(long i, float v, char* text, long len) const
{
    TMemProxy* proxy = GetMemProxyByKVPIndex(i);
    if (memAPI == nullptr || proxy == nullptr)
    {
        JParameterStorageBase::JLibToDisplay(i, v, text, len);
        return;
    }
    if (text == nullptr || len < 0)
        return;
    const int value = KVP_R7QDeviceValue(v);
    std::string shown;
    // A status other than 0 means there is no text for this value, so the plain number is shown.
    if (memAPI->MAPI_getRawStringForValue(proxy->element, proxy->param, proxy->channel, value, &shown) != 0)
        shown = std::to_string(value);
    // Longer text is cut: "1000" with len 3 becomes "100". The buffer must hold len + 1
    // characters, because the terminator may land at text[len].
    const std::size_t count = std::min(shown.size(), static_cast<std::size_t>(len));
    std::memcpy(text, shown.data(), count);
    text[count] = '\0';
    text[len] = '\0';
}
