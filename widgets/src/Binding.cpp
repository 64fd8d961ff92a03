/*
 * Ties widgets to parameters reached through an IMemAPI. A proxy's resolved address passes
 * applyConnection, which unbinds it if a part is too large; connectProxy then registers the proxy
 * as an observer, and writeValue sends changes the other way. A silence count shared by
 * connectProxy and mayWrite holds back writes during registration. TUndoCompanions keeps extra
 * notifiers whose current values are written to a stream as records.
 */
#include "widgets/Binding.h"

#include <QByteArray>
#include <QDataStream>
#include <QObject>

#include "jstd/JDebug.h"
#include "memapi/ParamInfo.h"

namespace NS_Widgets
{

namespace widgets_binding
{

// The three limits take 10, 11 and 11 bits, 32 together: element stops at 1023, param and channel
// at 2047.
constexpr int kElementLimit = 1 << 10;
constexpr int kParamLimit = 1 << 11;
constexpr int kChannelLimit = 1 << 11;

} // namespace widgets_binding
using widgets_binding::kChannelLimit;
using widgets_binding::kElementLimit;
using widgets_binding::kParamLimit;

// Tests upper bounds only, so an address of -1 passes; callers check isConnected() first.
bool addressFitsObserverKey(const IMemAPI::TSingleAddress& address)
{
    return address.element < kElementLimit && address.param < kParamLimit && address.channel < kChannelLimit;
}

void applyConnection(TMemProxy& proxy, int channel)
{
    if (proxy.isConnected() && !addressFitsObserverKey(proxy))
    {
        const QByteArray name = proxy.namedAddress().toUtf8();
        JSTD::JDebug::dumpError(
            "bound widget: \"%s\" resolves to element %d, param %d, channel %d, beyond what an "
            "observer key holds; the widget stays unbound\n",
            name.constData(), proxy.element, proxy.param, proxy.channel);
        // Cleared only after the message above has printed the rejected numbers.
        proxy.setConnected(false);
        proxy.element = -1;
        proxy.param = -1;
        proxy.channel = -1;
    }
    // The qualified call bypasses virtual dispatch; a plain one would re-enter
    // TWidgetProxy::applyConnection and recurse without end.
    proxy.TMemProxy::applyConnection(channel);
}

int connectProxy(TMemProxy& proxy)
{
    IMemAPI* api = proxy.memAPI();
    if (api && proxy.isConnected() && proxy.memAPIReady() && addressFitsObserverKey(proxy))
    {
        ++proxy.silenceCounter();
        api->MAPI_registerObserver(&proxy, proxy.observerId(), nullptr);
        --proxy.silenceCounter();
    }
    // Success is returned even when the conditions above fail and nothing was registered.
    return IMemAPI::kSuccess;
}

bool mayWrite(const TMemProxy& proxy)
{
    return proxy.memAPI() && proxy.isConnected() && proxy.memAPIReady() && proxy.silence() == 0;
}

// False means that nothing was sent.
bool writeValue(TMemProxy& proxy, int value)
{
    if (!mayWrite(proxy))
        return false;
    writeValue(*proxy.memAPI(), proxy, value);
    return true;
}

void writeValue(IMemAPI& api, const IMemAPI::TSingleAddress& address, int value)
{
    api.MAPI_setIndParam(address.element, address.param, address.channel, value,
                         api.MAPI_dirtyAllFlags(nullptr), IMemAPI::ePostUpdate);
}

CSimpleNotifier* makeNotifier(QObject* parent, const QString& address, const char* slot)
{
    auto* notifier = new CSimpleNotifier(parent, nullptr);
    // Connected before the address is set, so a valueChanged emitted while setting it reaches the
    // slot.
    if (parent && slot)
        QObject::connect(notifier, SIGNAL(valueChanged(int)), parent, slot, Qt::AutoConnection);
    notifier->setNamedAddress(address);
    return notifier;
}

int TWidgetProxy::connectMemAPI()
{
    return connectProxy(*this);
}

void TWidgetProxy::applyConnection(int channel)
{
    NS_Widgets::applyConnection(*this, channel);
}

void TUndoCompanions::set(QObject* widget, const QString& text)
{
    m_text = text;
    // A companion already destroyed elsewhere reads as null here, and deleting null does nothing.
    for (const QPointer<CSimpleNotifier>& companion : m_companions)
        delete companion.data();
    m_companions.clear();
    if (text.isEmpty())
        return;
    // Empty parts count: "a;;b" makes three companions.
    for (const QString& address : text.split(QLatin1Char(';'), Qt::KeepEmptyParts))
        m_companions.append(makeNotifier(widget, address, nullptr));
}

void TUndoCompanions::writeRecords(QDataStream& stream) const
{
    for (const QPointer<CSimpleNotifier>& companion : m_companions)
    {
        if (!companion || !companion->isConnected() || !companion->memAPIReady() || !companion->memAPI())
            continue;
        const int value = companion->memAPI()->MAPI_getIndParam(companion->element, companion->param,
                                                                companion->channel, false, nullptr);
        TParamInfoWriter(*companion, value, &stream, -1);
    }
}

} // namespace NS_Widgets
