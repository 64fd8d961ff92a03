/*
 * Keeps the editor's preferences as id and value pairs in two sets, of which setClient() picks the
 * one in use, with one table of defaults shared by both. Reads go through getProperty(), which
 * tries the memory API for the four mirrored ids, then the stored value, then the default; writes
 * go through setProperty(). Values leave and return by two routes: a stream block that omits
 * certain ids, and QSettings, which holds those too. A mutex guards the sets, the defaults and the
 * choice of set, and calls into the memory API are made outside it.
 */
#include "genericeditor/EditorPrefs.h"

#include <QDataStream>
#include <QMutexLocker>
#include <QSettings>
#include <QUuid>

#include <algorithm>
#include <iterator>

#include "genericeditor/CompIMPInitialise.h"
#include "jstd/JDebug.h"
#include "memapi/IMemAPI.h"
#include "memapi/PreferencesBlock.h"
#include "platform/com/HostProtocol.h"
#include "platform/com/InterfaceIds.h"
#include "r7q/R7QIMemAPI.h"

namespace EditorPrefs
{

// One row of the integer table: an id and its default (kNoDefault: none recorded).
struct DefaultValue
{
    // The id doubles as the end mark: the loops over the table stop at -1 and have no other bound,
    // so the last row has to stay.
    int id;
    int value;
};

// The rows that carry it are ids 5, 6, 7 and 13, the same ones mirroredParam() maps, whose value
// lives in the memory API. setDefaults() skips them.
constexpr int kNoDefault = EditorIPrefsQuery::kNoDefault;

// The integer preferences in table order, ended by the id -1.
constexpr DefaultValue s_defaultValues[] = {
    {0, 0},          {1, 1},          {2, 1},           {3, 1},     {4, 1},   {10, 1},  {5, kNoDefault},
    {6, kNoDefault}, {7, kNoDefault}, {13, kNoDefault}, {14, 0},    {15, 1},  {16, 1},  {17, 0},
    {18, 0},         {19, 0},         {20, 0},          {21, 0},    {560, 1}, {561, 0}, {562, 1},
    {563, 0},        {564, 0},        {565, 1},         {566, 1},   {538, 0}, {539, 0}, {512, 0},
    {513, 0},        {514, 0},        {515, 0},         {516, 0},   {517, 0}, {518, 0}, {519, 1},
    {520, 1},        {521, 0},        {530, 0},         {531, 100}, {540, 1}, {541, 0}, {567, 5},
    {568, 0},        {-1, 0}};

// The text preferences, default the empty text, ended by -1.
constexpr int s_defaultStrings[] = {537, 542, 543, 544, 545, 546, 547, 548, 549,
                                    550, 551, 552, 553, 554, 555, 556, 557, -1};

// The port information sets persisted with the settings, per host kind; ended by -1.
constexpr int s_standalone_port_information[] = {569, 570, 571, 572, 573, 574, 575, 576, 577, 578,
                                                 579, 580, 581, 582, 583, 584, 585, 586, -1};
constexpr int s_port_information[] = {11,  8,   12,  9,   522, 523, 524, 525, 526, 527,
                                      528, 529, 532, 533, 534, 535, 536, 558, 559, -1};

// Preferences left out of the saved state; in the standalone host also MIDI thru.
constexpr int s_fileUnRecordPrefs[] = {517, 518, 519, 520, 530, 531, 537, 540, 541, 567, -1};
constexpr int s_standalone_fileUnRecordPrefs[] = {587, -1};

// The mirrored ids and the parameters they mirror: element 140, channel 0, param 11, 9, 10, 12.
constexpr short kMirrorElement = 140;
constexpr short kMirrorChannel = 0;

// The mirrored parameter of an id, or -1 when the id is stored.
short mirroredParam(int id)
{
    switch (id)
    {
    case 5:
        return 11;
    case 6:
        return 9;
    case 7:
        return 10;
    case 13:
        return 12;
    default:
        return -1;
    }
}

// A list ended by -1 as a range.
template <std::size_t N> std::pair<const int*, const int*> ids(const int (&list)[N])
{
    // The end mark itself is outside the range, so the list {587, -1} yields just 587. Without a
    // -1 the range would stop at the end of the array.
    return {list, std::find(list, list + N, -1)};
}

// Whether the saved state carries the id.
bool recorded(int id, bool standalone)
{
    const auto [begin, end] = ids(s_fileUnRecordPrefs);
    if (std::find(begin, end, id) != end)
        return false;
    const auto [standaloneBegin, standaloneEnd] = ids(s_standalone_fileUnRecordPrefs);
    return !standalone || std::find(standaloneBegin, standaloneEnd, id) == standaloneEnd;
}

QString nullIdText()
{
    // QUuid text form of the null id; getGUID() turns it back into a null QUuid, which is how an
    // unset port reads.
    return QUuid().toString();
}

} // namespace EditorPrefs

EditorIPrefsQuery::EditorIPrefsQuery(CompIMPInitialise* owner) : m_owner(owner)
{
    setDefaults();
}

EditorIPrefsQuery::~EditorIPrefsQuery() = default;

QString EditorIPrefsQuery::settingsKey(int id)
{
    // Loading and storing both build their keys here, so they match: id 565 becomes
    // "/preferences/enum565".
    return QStringLiteral("/preferences/enum%1").arg(id);
}

IMemAPI* EditorIPrefsQuery::memApi() const
{
    return m_owner ? m_owner->memApi() : nullptr;
}

bool EditorIPrefsQuery::productMemApi(IMemAPI* api)
{
    // The cast of a null pointer gives null, so a missing API counts as not the product's.
    return dynamic_cast<R7QIMemAPI*>(api) != nullptr;
}

bool EditorIPrefsQuery::standaloneHost(IMemAPI* api) const
{
    auto* product = dynamic_cast<R7QIMemAPI*>(api);
    // A missing or different API answers false, which sends callers down the path for a plug-in
    // host.
    return product && product->MAPI_getVSTHostType() == VSTHostType::kStandaloneHost;
}

// --- defaults --------------------------------------------------------------------------------------------

void EditorIPrefsQuery::setDefaults()
{
    IMemAPI* api = memApi();
    if (!productMemApi(api))
        return;
    const bool standalone = standaloneHost(api);
    QMutexLocker lock(&m_mutex);
    const QMap<int, QVariant>& current = m_values[m_current];
    auto record = [&](int id, const QVariant& value)
    {
        if (!current.contains(id))
            m_defaults.insert(id, value);
    };
    for (const EditorPrefs::DefaultValue* row = EditorPrefs::s_defaultValues; row->id != -1; ++row)
        if (row->value != kNoDefault)
            record(row->id, row->value);
    if (standalone)
        record(kMidiThru, 0);
    for (auto [id, end] = EditorPrefs::ids(EditorPrefs::s_defaultStrings); id != end; ++id)
        record(*id, QStringLiteral(""));
    // The two kinds of host keep their ports under separate ids, so a null id is recorded only for
    // the pair in use.
    record(standalone ? kStandaloneMidiPortIn : kMidiPortIn, EditorPrefs::nullIdText());
    record(standalone ? kStandaloneMidiPortOut : kMidiPortOut, EditorPrefs::nullIdText());
}

QVariant EditorIPrefsQuery::getDefault(int id) const
{
    QMutexLocker lock(&m_mutex);
    // An id without a default gives an invalid QVariant.
    return m_defaults.value(id);
}

void EditorIPrefsQuery::setDefault(int id, const QVariant& value)
{
    QMutexLocker lock(&m_mutex);
    m_defaults.insert(id, value);
}

// Looks only at the stored values of the current set; unlike getProperty() it consults neither the
// defaults nor a mirrored parameter. The value pointer may be null when just the presence matters.
bool EditorIPrefsQuery::propertyValueAvailable(int id, QVariant* value) const
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_values[m_current].constFind(id);
    if (found == m_values[m_current].constEnd())
        return false;
    if (value)
        *value = *found;
    return true;
}

// --- values ----------------------------------------------------------------------------------------------

QVariant EditorIPrefsQuery::getProperty(int id) const
{
    const short param = EditorPrefs::mirroredParam(id);
    // Without a memory API a mirrored id is treated like the others and read from the map.
    if (param >= 0)
        if (IMemAPI* api = memApi())
            return api->MAPI_getIndParam(EditorPrefs::kMirrorElement, param, EditorPrefs::kMirrorChannel,
                                         false, nullptr);
    QMutexLocker lock(&m_mutex);
    const auto found = m_values[m_current].constFind(id);
    if (found != m_values[m_current].constEnd())
        return *found;
    return m_defaults.value(id);
}

// A mirrored id is written to the memory API, whose result is returned, and nothing is stored
// here. Other ids are stored in the current set and return 0.
int EditorIPrefsQuery::setProperty(int id, const QVariant& value)
{
    const short param = EditorPrefs::mirroredParam(id);
    if (param >= 0)
        if (IMemAPI* api = memApi())
            return api->MAPI_setIndParam(EditorPrefs::kMirrorElement, param, EditorPrefs::kMirrorChannel,
                                         value.toInt(), api->MAPI_dirtyAllFlags(nullptr),
                                         IMemAPI::ePostUpdate);
    IMemAPI* api = memApi();
    const bool saved = EditorPrefs::recorded(id, standaloneHost(api));
    bool changed = false;
    {
        QMutexLocker lock(&m_mutex);
        QMap<int, QVariant>& values = m_values[m_current];
        const auto found = values.constFind(id);
        // Compares with the value in effect, not just a stored one. With id 565 at its default of
        // 1, a first write of 1 is stored but counts as no change; a following 0 does.
        changed = (found != values.constEnd() ? *found : m_defaults.value(id)) != value;
        values.insert(id, value);
    }
    // The plug-in's host saves the recorded preferences with its project: a new value is news to it.
    if (changed && saved)
        if (auto* product = dynamic_cast<R7QIMemAPI*>(api))
            product->notePreferenceChange();
    return 0;
}

// The port type decides which id holds the port: 2 selects the Type2 pair, any other value the
// plain pair. The direction then picks one of the two, and the stored text is parsed into an id.
QUuid EditorIPrefsQuery::getGUID(bool output) const
{
    int id = 0;
    if (standaloneHost(memApi()))
    {
        const bool type2 = getProperty(kStandaloneMidiPortType).toInt() == 2;
        id = type2 ? (output ? kStandaloneMidiPortOutType2 : kStandaloneMidiPortInType2)
                   : (output ? kStandaloneMidiPortOut : kStandaloneMidiPortIn);
    }
    else
    {
        const bool type2 = getProperty(kMidiPortType).toInt() == 2;
        id = type2 ? (output ? kMidiPortOutType2 : kMidiPortInType2) : (output ? kMidiPortOut : kMidiPortIn);
    }
    return QUuid(getProperty(id).toString());
}

int EditorIPrefsQuery::getClientInfo(IMPClientInfo** info)
{
    IUnknown* host = m_owner ? m_owner->hostClient() : nullptr;
    if (!info || !host)
        return kFailure;
    // By the COM rule a successful query hands over a reference, which the caller has to release.
    return host->QueryInterface(IID_IMPClientInfo, reinterpret_cast<void**>(info));
}

int EditorIPrefsQuery::setClient(bool second)
{
    QMutexLocker lock(&m_mutex);
    // Later reads, writes, loads and saves use the chosen set; the defaults are not switched with
    // it.
    m_current = second ? 1 : 0;
    return 0;
}

// --- the saved state -------------------------------------------------------------------------------------

int EditorIPrefsQuery::writeToStream(QDataStream& stream)
{
    const bool standalone = standaloneHost(memApi());
    QMap<int, QVariant> copy;
    {
        QMutexLocker lock(&m_mutex);
        // Works on a copy so that the filtering leaves the live values alone and the stream is
        // written without holding the lock.
        copy = m_values[m_current];
    }
    for (auto [id, end] = EditorPrefs::ids(EditorPrefs::s_fileUnRecordPrefs); id != end; ++id)
        copy.remove(*id);
    if (standalone)
        for (auto [id, end] = EditorPrefs::ids(EditorPrefs::s_standalone_fileUnRecordPrefs); id != end; ++id)
            copy.remove(*id);
    // The block writer returns the ids it did not write. Each is logged, and the save still
    // succeeds with the rest.
    const QList<int> left = MemAPI::writePreferencesBlock(stream, copy);
    for (int id : left)
        JSTD::JDebug::dumpError("!!! preference %d left out of the saved state: a value of type %s\n", id,
                                copy.value(id).typeName());
    return 0;
}

// Parses into a separate map first and replaces the whole current set only on success. Values do
// not pass through setProperty(), so a load does not report preference changes to the host.
int EditorIPrefsQuery::readFromStream(QDataStream& stream)
{
    const bool standalone = standaloneHost(memApi());
    QMap<int, QVariant> loaded;
    // A block refused whole leaves the preferences as they are: nothing recorded is lost.
    QString why;
    if (!MemAPI::readPreferencesBlock(stream, loaded, &why))
    {
        JSTD::JDebug::dumpError("!!! saved preferences refused: %s\n", why.toUtf8().constData());
        return kFailure;
    }
    {
        QMutexLocker lock(&m_mutex);
        const QMap<int, QVariant>& current = m_values[m_current];
        // The unrecorded ids keep what this editor has; an id without value keeps falling back to its
        // default.
        auto keep = [&](int id)
        {
            const auto found = current.constFind(id);
            if (found != current.constEnd())
                loaded.insert(id, *found);
            else
                loaded.remove(id);
        };
        for (auto [id, end] = EditorPrefs::ids(EditorPrefs::s_fileUnRecordPrefs); id != end; ++id)
            keep(*id);
        if (standalone)
            for (auto [id, end] = EditorPrefs::ids(EditorPrefs::s_standalone_fileUnRecordPrefs); id != end;
                 ++id)
                keep(*id);
        // Ids that the block lacks and that keep() did not restore lose their former value here.
        m_values[m_current] = loaded;
    }
    // Called after the lock above has ended, because it takes the same mutex itself.
    setDefaults();
    return 0;
}

// --- the settings ----------------------------------------------------------------------------------------

int EditorIPrefsQuery::getDefaultPreferences(QSettings& settings)
{
    const bool standalone = standaloneHost(memApi());
    // With nothing in the settings, the value in effect is written back as an explicit integer, so
    // a default becomes a stored value.
    auto loadInteger = [&](int id)
    {
        const QVariant stored = settings.value(settingsKey(id));
        if (!stored.isValid())
        {
            (void)setProperty(id, getProperty(id).toInt());
            return;
        }
        bool number = false;
        const int value = stored.toInt(&number);
        // A value that is no number keeps the present one.
        if (number)
            (void)setProperty(id, value);
    };
    // Text needs no conversion check: any valid entry is taken as it is, and a missing one fixes
    // the present value as text.
    auto loadText = [&](int id)
    {
        const QVariant stored = settings.value(settingsKey(id));
        (void)setProperty(id, stored.isValid() ? stored.toString() : getProperty(id).toString());
    };
    for (const EditorPrefs::DefaultValue* row = EditorPrefs::s_defaultValues; row->id != -1; ++row)
        loadInteger(row->id);
    if (standalone)
        loadInteger(kMidiThru);
    for (auto [id, end] = EditorPrefs::ids(EditorPrefs::s_defaultStrings); id != end; ++id)
        loadText(*id);
    // Has to choose the same list as setDefaultPreferences(), or port entries would be saved under
    // ids that are not read back.
    if (standalone)
        for (auto [id, end] = EditorPrefs::ids(EditorPrefs::s_standalone_port_information); id != end; ++id)
            loadText(*id);
    else
        for (auto [id, end] = EditorPrefs::ids(EditorPrefs::s_port_information); id != end; ++id)
            loadText(*id);
    return 0;
}

// Writes the values in effect, so defaults land in the settings as well. Ids the saved state
// leaves out, such as 531, are included, which lets them persist between sessions by this route
// alone.
int EditorIPrefsQuery::setDefaultPreferences(QSettings& settings)
{
    const bool standalone = standaloneHost(memApi());
    for (const EditorPrefs::DefaultValue* row = EditorPrefs::s_defaultValues; row->id != -1; ++row)
        settings.setValue(settingsKey(row->id), getProperty(row->id).toInt());
    if (standalone)
        settings.setValue(settingsKey(kMidiThru), getProperty(kMidiThru).toInt());
    for (auto [id, end] = EditorPrefs::ids(EditorPrefs::s_defaultStrings); id != end; ++id)
        settings.setValue(settingsKey(*id), getProperty(*id).toString());
    if (standalone)
        for (auto [id, end] = EditorPrefs::ids(EditorPrefs::s_standalone_port_information); id != end; ++id)
            settings.setValue(settingsKey(*id), getProperty(*id).toString());
    else
        for (auto [id, end] = EditorPrefs::ids(EditorPrefs::s_port_information); id != end; ++id)
            settings.setValue(settingsKey(*id), getProperty(*id).toString());
    return 0;
}
