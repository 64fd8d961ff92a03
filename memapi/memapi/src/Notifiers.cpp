/*
 * Turns memory API parameters into Qt signals and writes values set on the Qt side back to them.
 * In CSimpleNotifier notices, paste and reset pass through process and meet direct calls in
 * setValue, which compares with the cached value, writes and emits. A silence counter, raised
 * during registration and change notices, keeps a value just read from being written back.
 * Subclasses change the path through small overrides that clip, switch off or widen the observed
 * channels. TNameObserver handles text packed four characters to a parameter, and its atomic
 * m_pending folds a burst of notices into one posted emission.
 */
#include "memapi/Notifiers.h"

#include <QDataStream>
#include <QLineEdit>
#include <QMetaObject>

#include <cstring>

#include "GuiPost.h"
#include "memapi/MemAPITask.h"
#include "memapi/ParamInfo.h"
#include "utilities/Helpers.h"

namespace memapi_notifiers
{

// Connects a signal of the sender when it has one; a sender without it (a plain line edit has no acceptEdit)
// is left alone rather than warned about.
void connectIfPresent(QObject* sender, const char* signal, QObject* receiver, const char* slot)
{
    // SIGNAL() puts a code digit before the signature, and signal + 1 skips it: "2returnPressed()"
    // becomes "returnPressed()". The lookup needs the normalized form to match.
    const QByteArray normalized = QMetaObject::normalizedSignature(signal + 1);
    if (sender->metaObject()->indexOfSignal(normalized.constData()) >= 0)
        QObject::connect(sender, signal, receiver, slot);
}

} // namespace memapi_notifiers
using memapi_notifiers::connectIfPresent;

// CSimpleNotifier ------------------------------------------------------------------------------------------

CSimpleNotifier::CSimpleNotifier(QObject* parent, const char* name) : QObject(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
}

CSimpleNotifier::~CSimpleNotifier() = default;

// Sets up a new notifier, owned by the receiver as its QObject parent, or the one passed in reuse.
// A reused notifier without a receiver is wired to its own parent. With neither, it comes back
// untouched: no user data, signal, address or server, and a new one then belongs to the caller.
CSimpleNotifier* CSimpleNotifier::Create(IMemAPI& api, QObject* receiver, const QString& namedAddress,
                                         int channel, const char* slot, CSimpleNotifier* reuse,
                                         void* userData)
{
    CSimpleNotifier* notifier = reuse ? reuse : new CSimpleNotifier(receiver);
    QObject* owner = receiver ? receiver : notifier->parent();
    if (!owner)
        return notifier;
    notifier->m_userData = userData;
    if (slot)
    {
        // The text of the slot's signature picks the signal: changed(int,CSimpleNotifier*)
        // contains the class name and gets valueChangedObj, changed(int) gets valueChanged.
        if (std::strstr(slot, "CSimpleNotifier"))
            QObject::connect(notifier, SIGNAL(valueChangedObj(int, CSimpleNotifier*)), owner, slot);
        else
            QObject::connect(notifier, SIGNAL(valueChanged(int)), owner, slot);
    }
    notifier->setNamedAddress(namedAddress);
    // A negative channel skips the assignment, which is then left to the caller.
    if (channel >= 0)
        api.MAPI_assignServer(notifier, channel);
    return notifier;
}

// Unlike the form with a named address, this one still sets address and server when there is no
// owner; just the user data and the signal are left out. A null address keeps the binding a reused
// notifier already has.
CSimpleNotifier* CSimpleNotifier::Create(IMemAPI& api, QObject* receiver,
                                         const IMemAPI::TSingleAddress* address, int channel,
                                         const char* slot, CSimpleNotifier* reuse, void* userData)
{
    CSimpleNotifier* notifier = reuse ? reuse : new CSimpleNotifier(receiver);
    QObject* owner = receiver ? receiver : notifier->parent();
    if (owner)
    {
        notifier->m_userData = userData;
        if (slot)
        {
            if (std::strstr(slot, "CSimpleNotifier"))
                QObject::connect(notifier, SIGNAL(valueChangedObj(int, CSimpleNotifier*)), owner, slot);
            else
                QObject::connect(notifier, SIGNAL(valueChanged(int)), owner, slot);
        }
    }
    if (address)
        notifier->setMemAPIaddress(address->element, address->param, address->channel);
    if (channel >= 0)
        api.MAPI_assignServer(notifier, channel);
    return notifier;
}

int CSimpleNotifier::connectMemAPI()
{
    if (memAPIReady() && m_memAPI)
    {
        // While the count is raised, a setValue on this notifier updates the cache and emits but
        // writes nothing to the memory API.
        ++silenceCounter();
        m_memAPI->MAPI_registerObserver(this, observerId(), nullptr);
        --silenceCounter();
    }
    return IMemAPI::kSuccess;
}

QString CSimpleNotifier::namedAddress() const
{
    return TMemProxy::namedAddress();
}

bool CSimpleNotifier::isUndoEnable() const
{
    return TMemProxy::isUndoEnable();
}

int CSimpleNotifier::numDefaultKind() const
{
    return TMemProxy::numDefaultKind();
}

void CSimpleNotifier::setNamedAddress(const QString& address)
{
    TMemProxy::setNamedAddress(address);
}

void CSimpleNotifier::setUndoEnable(bool enable)
{
    TMemProxy::setUndoEnable(enable);
}

void CSimpleNotifier::setNumDefaultKind(int kind)
{
    TMemProxy::setNumDefaultKind(kind);
}

void CSimpleNotifier::setAlwaysUpdate(bool always)
{
    m_alwaysUpdate = always;
}

// Refreshes the cache although it is const, and emits no signal for a value that turns out to have
// changed. Inactive or unbound, it returns the last cached value.
int CSimpleNotifier::getValue() const
{
    if (inActiveMode() && m_memAPI && memAPIReady())
        m_value = m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr);
    return m_value;
}

void CSimpleNotifier::triggerValueChanged()
{
    emit valueChanged(m_value);
    emit valueChangedObj(m_value, this);
}

// A hook with no limits here; CValueRangeProxy overrides it. process clips before it calls
// setValue, while a direct call to setValue is not clipped.
int CSimpleNotifier::clipWithinRange(int value) const
{
    return value;
}

bool CSimpleNotifier::inActiveMode() const
{
    return true;
}

// The single place where the cached value is compared, written and announced. A new value is
// written unless the notifier is inactive, unbound or silent, and is announced in each of these
// cases. An unchanged value is announced only when the edit state has changed or m_alwaysUpdate is
// set.
void CSimpleNotifier::setValue(int value)
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    if (value != m_value)
    {
        // Cached before the write, so a notice that comes back for this same write finds the value
        // equal and does not write again.
        m_value = value;
        if (inActiveMode() && m_memAPI && memAPIReady() && silence() == 0)
            m_memAPI->MAPI_setIndParam(element, param, channel, value, m_memAPI->MAPI_dirtyAllFlags(nullptr),
                                       IMemAPI::ePostUpdate);
    }
    else if (!visibilityChanged() && !m_alwaysUpdate)
    {
        return;
    }
    triggerValueChanged();
}

// Stores the state it finds, so a change is reported once: a second call with nothing new returns
// false. While the notifier is silent it returns false without asking.
bool CSimpleNotifier::visibilityChanged()
{
    if (!inActiveMode() || !m_memAPI || !memAPIReady() || silence() > 0)
        return false;
    bool visible = true;
    bool enabled = true;
    if (m_memAPI->MAPI_getIndParamEditState(element, param, channel, visible, enabled) != IMemAPI::kSuccess)
        return false;
    if (quint8(enabled) == m_lastEnabled && quint8(visible) == m_lastVisible)
        return false;
    m_lastEnabled = enabled;
    m_lastVisible = visible;
    return true;
}

int CSimpleNotifier::process(const Q_UINT8* rawData, int operation, Q_UINT32)
{
    if (!memAPIReady() || !m_memAPI)
        return IMemAPI::kSuccess;
    // Only a plain change notice is passed on: the operation and the data are dropped, and the
    // later delivery arrives as kProxyChanged with null data. Copy, paste and reset therefore have
    // to be called where mainThreadRunning answers true.
    if (!NS_Utilities::mainThreadRunning())
        return MAPI_postObserverEvent(m_memAPI, this);
    if (!inActiveMode())
        return IMemAPI::kSuccess;
    int value = m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr);
    // Undoes the cast made by copyParameters and pasteParameters; for notices and resets the
    // pointer is null.
    auto* stream = reinterpret_cast<QDataStream*>(const_cast<Q_UINT8*>(rawData));
    if (operation == kProxyCopy && stream)
    {
        TParamInfoWriter(*this, value, stream, -1);
    }
    else if (operation == kProxyPaste && stream)
    {
        // The record is read before it is judged, so a stream with several records moves on even
        // when this one does not fit. In that case value stays what the parameter holds now.
        const TParamInfoReader record(stream);
        if (m_memAPI->MAPI_identicalElements(element, param, record.param, nullptr))
            value = record.value;
    }
    else if (operation == kProxyReset)
    {
        value = m_memAPI->MAPI_getIndParamDefault(element, param, channel, false, nullptr);
    }
    // Lasts until the return, so it covers setValue: a change notice updates the cache and signals
    // without a write, while paste and reset do write.
    const TMemSilentHelper silent(silenceCounter(), operation);
    setValue(clipWithinRange(value));
    return IMemAPI::kSuccess;
}

// CValueRangeProxy -----------------------------------------------------------------------------------------

CValueRangeProxy::CValueRangeProxy(QObject* parent, const char* name) : CSimpleNotifier(parent, name) {}

CValueRangeProxy::~CValueRangeProxy() = default;

int CValueRangeProxy::connectMemAPI()
{
    const int result = CSimpleNotifier::connectMemAPI();
    // Limits given through setRange win over those of the memory API. The latter are read from
    // channel 0, whatever channel the notifier is bound to.
    if (memAPIReady() && m_memAPI && !m_rangeSet)
    {
        m_minimum = m_memAPI->MAPI_getIndParamMin(element, param, 0, nullptr);
        m_maximum = m_memAPI->MAPI_getIndParamMax(element, param, 0, nullptr);
    }
    return result;
}

int CValueRangeProxy::clipWithinRange(int value) const
{
    if (value < m_minimum)
        value = m_minimum;
    if (value > m_maximum)
        value = m_maximum;
    return value;
}

// When inactive, getValue returns the cache, process ignores operations once on the main thread,
// and setValue still emits but does not write.
bool CValueRangeProxy::inActiveMode() const
{
    return m_active;
}

// Does not read the parameter: the cache catches up with the next notice or getValue.
void CValueRangeProxy::enableActiveMode()
{
    m_active = true;
}

void CValueRangeProxy::disableActiveMode()
{
    m_active = false;
}

// Steps from cachedValue and not from getValue. At or above the maximum nothing happens, so no
// signal is emitted there.
void CValueRangeProxy::incValue()
{
    const int value = cachedValue();
    if (value < m_maximum)
        setValue(value + 1);
}

void CValueRangeProxy::decValue()
{
    const int value = cachedValue();
    if (value > m_minimum)
        setValue(value - 1);
}

// The upper bound is exclusive: setRange(0, 10) allows 0 to 9, so process turns 12 into 9 and -3
// into 0. The value held now is not clipped by this call.
void CValueRangeProxy::setRange(int low, int high)
{
    m_minimum = low;
    m_maximum = high - 1;
    m_rangeSet = true;
}

// CSimpleNotifierRange -------------------------------------------------------------------------------------

CSimpleNotifierRange::CSimpleNotifierRange(QObject* parent, const char* name, int channelCount)
    : CSimpleNotifier(parent, name), m_channelCount(channelCount)
{
}

CSimpleNotifierRange::~CSimpleNotifierRange() = default;

// Registers this one notifier for a run of channels, last one first: channel 2 with a count of 3
// registers 4, 3 and 2. A notice from one of them still makes process read the parameter at the
// base channel alone.
int CSimpleNotifierRange::connectMemAPI()
{
    if (memAPIReady() && m_memAPI)
    {
        ++silenceCounter();
        for (int k = m_channelCount - 1; k >= 0; --k)
            m_memAPI->MAPI_registerObserver(this, MAPI_observerId(element, param, channel + k), nullptr);
        --silenceCounter();
    }
    return IMemAPI::kSuccess;
}

// Walks the same run as connectMemAPI, so element, param, channel and count must still be those
// used for connecting.
int CSimpleNotifierRange::disconnectMemAPI()
{
    if (memAPIReady() && m_memAPI && isConnected())
    {
        ++silenceCounter();
        for (int k = m_channelCount - 1; k >= 0; --k)
            m_memAPI->MAPI_unregisterObserver(this, MAPI_observerId(element, param, channel + k));
        --silenceCounter();
    }
    setConnected(false);
    return IMemAPI::kSuccess;
}

// To be changed while disconnected: going from 4 to 2 on a connected notifier would leave two
// channels registered after disconnectMemAPI.
void CSimpleNotifierRange::setChannelCount(int count)
{
    m_channelCount = count;
}

CProxyNotifier::CProxyNotifier(QObject* parent, const char* name, int channelCount)
    : CSimpleNotifierRange(parent, name, channelCount)
{
}

CProxyNotifier::~CProxyNotifier() = default;

// TNameObserver --------------------------------------------------------------------------------------------

TNameObserver::TNameObserver(QObject* parent, const QString& namedAddress, int firstChar, int charCount)
    : QObject(parent), m_first(static_cast<quint8>(firstChar / 4)),
      m_count(static_cast<quint8>(charCount / 4))
{
    // Position and length are kept in parameters of four characters: a charCount of 16 gives an
    // m_count of 4, and 4 gives 1.
    setNamedAddress(namedAddress);
}

TNameObserver::~TNameObserver() = default;

// Ties an edit field to a name of 16 characters in four parameters, or of 4 in one. The observer
// is a child of the edit and is deleted with it. The edit needs a setText(const QString&) slot,
// and names are taken from it only when it is a QLineEdit.
TNameObserver* TNameObserver::CreateAndConnect(QObject* edit, const QString& namedAddress, bool longName)
{
    if (!edit)
        return nullptr;
    auto* observer = new TNameObserver(edit, namedAddress, 0, longName ? 16 : 4);
    const char* take = longName ? SLOT(setLongNameFromParent()) : SLOT(setShortNameFromParent());
    connectIfPresent(edit, SIGNAL(returnPressed()), observer, take);
    connectIfPresent(edit, SIGNAL(acceptEdit()), observer, take);
    connectIfPresent(edit, SIGNAL(abortEdit()), observer, SLOT(reloadValues()));
    QObject::connect(observer, SIGNAL(nameChange(const QString&)), edit, SLOT(setText(const QString&)));
    return observer;
}

bool TNameObserver::addressComplete() const
{
    return memAPIReady();
}

// The connected flag has to be set before this call; without it nothing is registered.
int TNameObserver::connectMemAPI()
{
    if (!NS_Utilities::mainThreadRunning() || !addressComplete() || !m_memAPI || !isConnected())
        return IMemAPI::kSuccess;
    // The parameters the name is read from and written to.
    for (int p = param; p < param + m_count; ++p)
        m_memAPI->MAPI_registerObserver(this, MAPI_observerId(element, p, channel), nullptr);
    doReloadValues();
    // doReloadValues posts only when the name differs from the cached one. This makes sure that a
    // newly connected edit receives the name in either case, without a second post if one is
    // already under way.
    if (m_pending.fetch_add(1) == 0)
        postEmission();
    return IMemAPI::kSuccess;
}

int TNameObserver::disconnectMemAPI()
{
    if (addressComplete() && isConnected() && m_memAPI)
        for (int p = param; p < param + m_count; ++p)
            m_memAPI->MAPI_unregisterObserver(this, MAPI_observerId(element, p, channel));
    setConnected(false);
    return IMemAPI::kSuccess;
}

// Does not read the name, it just asks for an emission. fetch_add returns the earlier count, so of
// three notices in a row the first sees 0 and posts, and the other two merely raise m_pending to
// 3. Operations other than kProxyChanged are ignored.
int TNameObserver::process(const Q_UINT8*, int operation, Q_UINT32)
{
    if (operation == kProxyChanged && addressComplete() && m_memAPI && m_pending.fetch_add(1) == 0)
        postEmission();
    return IMemAPI::kSuccess;
}

void TNameObserver::postEmission() const
{
    // No emission will come to clear the count, and left above zero it would keep later notices
    // from posting.
    if (!MemAPI::postToGuiThread(const_cast<TNameObserver*>(this), emitChanges_bridge))
        m_pending = 0;
}

void TNameObserver::emitChanges() const
{
    if (m_pending.load() < 1)
        return;
    // Cleared before reading, so a change that comes in meanwhile posts an emission of its own; the name read
    // here is emitted at once and needs no further emission.
    m_pending = 0;
    // The result is not used: the signals go out for an unchanged name too, which reloadValues
    // relies on to restore an edit's text.
    readName();
    auto* self = const_cast<TNameObserver*>(this);
    // The flag is true for a short name, one that fits into a single parameter.
    emit self->nameChange(m_count < 2, m_name);
    emit self->nameChange(m_name);
}

void TNameObserver::emitChanges_bridge(QObject* observer)
{
    if (auto* self = qobject_cast<TNameObserver*>(observer))
        self->emitChanges();
}

// Rebuilds the name from the parameters and returns true only when it differs from the cached one,
// which it then replaces.
bool TNameObserver::readName() const
{
    if (!NS_Utilities::mainThreadRunning() || !m_memAPI || !addressComplete())
        return false;
    QString text;
    for (int i = 0; i < m_count; ++i)
    {
        const auto value =
            static_cast<quint32>(m_memAPI->MAPI_getIndParam(element, param + i, channel, false, nullptr));
        // The first character sits in the highest byte: 0x4B69636B reads as "Kick".
        for (int shift = 24; shift >= 0; shift -= 8)
        {
            const auto character = static_cast<quint8>(value >> shift);
            // A zero byte ends this parameter's four characters, not the whole name: 0x41420000
            // followed by 0x43440000 reads as "ABCD".
            if (character == 0)
                break;
            text += QChar(character);
        }
    }
    if (text == m_name)
        return false;
    m_name = text;
    return true;
}

void TNameObserver::doReloadValues(bool) const
{
    if (readName() && m_pending.fetch_add(1) == 0)
        postEmission();
}

// Packs the name into one parameter or four, writes them as a unit and announces the result. A
// short name is refused unless the observer covers exactly one parameter, and a name equal to the
// cached one does nothing.
void TNameObserver::setName(bool shortName, const QString& name)
{
    if (shortName && m_count != 1)
        return;
    if (name == m_name)
        return;
    m_name = name;
    if (m_memAPI && addressComplete())
    {
        // The mutex is held across the writes, so code that takes it cannot read a name that is
        // half old and half new. Notifications are suspended for the same stretch, and one alert
        // follows at the end.
        m_memAPI->MAPI_lock(true);
        m_memAPI->MAPI_suspendNotifications(true);
        const int parameters = shortName ? 1 : 4;
        quint32 packed = 0;
        for (int i = 0; i < parameters * 4; ++i)
        {
            // Places past the end of the name are filled with spaces or zeros; a character that
            // does not fit into one byte becomes 0.
            uint character = i < name.size() ? name.at(i).unicode() : (m_padWithSpaces ? ' ' : 0);
            if (character >= 256)
                character = 0;
            packed = packed << 8 | character;
            // Each fourth character completes a parameter: index 3 writes param, index 7 writes
            // param + 1. "Kick" arrives here as 0x4B69636B, the order readName expects.
            if (i % 4 == 3)
            {
                m_memAPI->MAPI_setIndParam(element, static_cast<short>(param + i / 4), channel,
                                           static_cast<int>(packed), m_memAPI->MAPI_dirtyAllFlags(nullptr),
                                           IMemAPI::ePostUpdate);
                packed = 0;
            }
        }
        m_memAPI->MAPI_suspendNotifications(false);
        MemAPITask* task = m_memAPI->MAPI_memApiTaskObject(nullptr);
        if (task && m_memAPI->MAPI_blocked() != IMemAPI::kSuccess)
            task->alertProxy(element, param, channel);
        m_memAPI->MAPI_lock(false);
    }
    // Emitted after the hold on the mutex taken above has ended, and also when there is no memory
    // API to write to.
    emit nameChange(shortName, m_name);
    emit nameChange(m_name);
}

void TNameObserver::setLongName(const QString& name)
{
    setName(false, name);
}

void TNameObserver::setShortName(const QString& name)
{
    setName(true, name);
}

void TNameObserver::setShortNameFromParent()
{
    if (auto* edit = qobject_cast<QLineEdit*>(parent()))
    {
        setName(true, edit->text());
        edit->clearFocus();
    }
}

void TNameObserver::setLongNameFromParent()
{
    if (auto* edit = qobject_cast<QLineEdit*>(parent()))
    {
        setName(false, edit->text());
        edit->clearFocus();
    }
}

QString TNameObserver::getName()
{
    return m_name;
}

// Also serves an aborted edit: the emission that follows sends the stored name even if it has not
// changed, and so replaces what was typed.
void TNameObserver::reloadValues()
{
    process(nullptr, kProxyChanged, 0);
}
