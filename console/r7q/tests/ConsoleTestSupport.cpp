/*
 * Binds a test widget to one parameter address and runs Qt events while a test waits. The
 * constructor sets the API and address before connecting, because connectMemAPI registers no
 * observer without an API. Operations then reach process, which off the main thread just posts an
 * observer event; on it, a change is counted, a copy writes the value to a stream and a reset goes
 * through setValue with the default.
 */
#include "ConsoleTestSupport.h"

#include <QDataStream>
#include <QElapsedTimer>

#include "memapi/ParamInfo.h"
#include "utilities/Helpers.h"

namespace ConsoleTest
{

ValueWidget::ValueWidget(IMemAPI* api, short element, short param, short channel)
{
    setMemAPI(api);
    (void)setMemAPIaddress(element, param, channel);
    (void)connectMemAPI();
    setConnected(true);
    if (auto* product = dynamic_cast<R7QIMemAPI*>(api); product && product->MAPI_qself())
        installEventFilter(product->MAPI_qself());
}

int ValueWidget::connectMemAPI()
{
    if (memAPIReady() && m_memAPI)
    {
        ++silenceCounter();
        m_memAPI->MAPI_registerObserver(this, observerId(), nullptr);
        --silenceCounter();
    }
    return IMemAPI::kSuccess;
}

int ValueWidget::value() const
{
    return m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr);
}

void ValueWidget::setValue(int newValue)
{
    (void)m_memAPI->MAPI_setIndParam(element, param, channel, newValue, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
}

int ValueWidget::process(const Q_UINT8* rawData, int operation, Q_UINT32)
{
    if (!NS_Utilities::mainThreadRunning())
        return MAPI_postObserverEvent(m_memAPI, this);
    switch (operation)
    {
    case kProxyChanged:
        ++alerts;
        break;
    case kProxyCopy:
        // For a copy, rawData is not bytes but a QDataStream passed through the byte pointer,
        // hence the casts; a caller must pass a live stream.
        TParamInfoWriter(*this, value(), reinterpret_cast<QDataStream*>(const_cast<Q_UINT8*>(rawData)));
        break;
    case kProxyReset:
        setValue(m_memAPI->MAPI_getIndParamDefault(element, param, channel, false, nullptr));
        break;
    default:
        break;
    }
    return IMemAPI::kSuccess;
}

bool processEventsUntil(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition())
    {
        if (timer.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace ConsoleTest
