/*
 * Binds a proxy to a memory API address and then reads through it for the value choosers:
 * readiness, range, current value and display text. assignServer comes first, because it stores
 * the API, address and channel binding that the others work from. takeRangeAndValue uses the API
 * pointer directly, so a caller needs boundAndReady to be true beforehand, while displayText tests
 * the pointer itself.
 */
#include "ChooserSupport.h"

#include <QAbstractSlider>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

#include "widgets/ProductFonts.h"

namespace NS_Widgets::Choosers
{

bool boundAndReady(const TMemProxy& proxy)
{
    return proxy.memAPI() && proxy.isConnected() && proxy.memAPIReady();
}

int takeRangeAndValue(TMemProxy& proxy, QAbstractSlider& slider)
{
    IMemAPI* api = proxy.memAPI();
    // setRange clamps the slider's value and may emit valueChanged, so the counter must be up for
    // the whole call and lowered again afterwards.
    ++proxy.silenceCounter();
    slider.setRange(api->MAPI_getIndParamMin(proxy.element, proxy.param, proxy.channel, nullptr),
                    api->MAPI_getIndParamMax(proxy.element, proxy.param, proxy.channel, nullptr));
    --proxy.silenceCounter();
    return api->MAPI_getIndParam(proxy.element, proxy.param, proxy.channel, false, nullptr);
}

QString displayText(const TMemProxy& proxy, int tableId, int value)
{
    IMemAPI* api = proxy.memAPI();
    if (!api)
        return QString();
    QString text;
    QPixmap picture;
    if (api->MAPI_getDisplayStringForValue(static_cast<short>(proxy.channel + proxy.first), tableId, &text,
                                           &picture, value, 0, proxy.element,
                                           proxy.param) != IMemAPI::kSuccess)
        return QString();
    return standInText(text);
}

void assignServer(TMemProxy& proxy, QWidget* widget, IMemAPI* api, int channel,
                  const IMemAPI::TSingleAddress& address, const IMemAPI::TCompleteAddress& parsed)
{
    // Unbinding runs first, while the proxy still holds the previous API and address.
    if (proxy.isConnected())
        proxy.disconnectMemAPI();
    proxy.setMemAPI(api);
    if (api && widget && !proxy.filterInstalled())
    {
        if (QObject* filter = api->MAPI_qself())
        {
            widget->installEventFilter(filter);
            proxy.setFilterInstalled(true);
        }
    }
    static_cast<IMemAPI::TSingleAddress&>(proxy) = address;
    proxy.freeParsedAddress();
    // The entries are copied into an array of the proxy's own, so it does not depend on the
    // caller's. With no entries the parsed address stays as freeParsedAddress left it.
    if (parsed.count > 0 && parsed.entries)
    {
        IMemAPI::TCompleteAddress& copy = proxy.parsedAddress();
        copy.entries = new IMemAPI::TSingleAddress[parsed.count];
        std::copy(parsed.entries, parsed.entries + parsed.count, copy.entries);
        copy.count = parsed.count;
    }
    proxy.setConnected(true);
    proxy.applyConnection(channel);
}

} // namespace NS_Widgets::Choosers
