/*
 * Turns pointer drags into value steps, values into drawn text, and proxy operations into new
 * values. The functions keep no state; what they need from outside comes through the proxy's
 * memory API and the modifier source. The cursor class counts its own pushes on the application's
 * override stack.
 */
#include "ValueWidgetSupport.h"

#include <QCursor>
#include <QDataStream>
#include <QGuiApplication>
#include <QPixmap>

#include "memapi/ParamInfo.h"
#include "utilities/WidgetHelpers.h"
#include "widgets/ProductFonts.h"
#include "widgets/WidgetSeams.h"

namespace NS_Widgets
{

double linearDragRate(long long range)
{
    // The bounds are inclusive, and a zero or negative range takes this finest rate. At the top of
    // each tier a full sweep is 64 pixels: 8 / 0.125, 16 / 0.25, 32 / 0.5.
    if (range <= 8)
        return 0.125;
    if (range <= 16)
        return 0.25;
    if (range <= 32)
        return 0.5;
    return 1.0;
}

double pointerDragRate(long long range)
{
    if (range < 1000)
        return linearDragRate(range);
    return modifierSource().modifiers().testFlag(Qt::ShiftModifier) ? 1.0 : 10.0;
}

QString trimmedToWidth(QPaintDevice* device, const QFont& font, const QString& text, int width,
                       const QString& label)
{
    qsizetype seen = text.size();
    while (seen > 0 && text.at(seen - 1).isSpace())
        --seen;
    const QString whole = text.left(seen);
    QString shown = NS_Utilities::trimText(device, font, whole, width, label, Qt::AlignRight);
    // A text cut after a word ends in the label, not in a blank and then the label ("Initialized…").
    if (shown != whole && shown.endsWith(label))
    {
        // With the label "…", "Init …" gives cut 5 and kept 4, so one character goes at 4 and
        // "Init…" is left.
        const qsizetype cut = shown.size() - label.size();
        qsizetype kept = cut;
        while (kept > 0 && shown.at(kept - 1).isSpace())
            --kept;
        shown.remove(kept, cut - kept);
    }
    return shown;
}

QString displayText(const TMemProxy& proxy, int tableId, int value)
{
    QString text;
    IMemAPI* api = proxy.memAPI();
    if (!api)
        return text;
    QPixmap picture;
    const auto channel = static_cast<short>(proxy.channel + proxy.first);
    api->MAPI_getDisplayStringForValue(channel, tableId, &text, &picture, value, 0, proxy.element,
                                       proxy.param);
    return standInText(text);
}

int valueForOperation(TMemProxy& proxy, const Q_UINT8* data, int operation, int current)
{
    IMemAPI* api = proxy.memAPI();
    if (!api)
        return current;
    switch (operation)
    {
    case kProxyReset:
        return api->MAPI_getIndParamDefault(proxy.element, proxy.param, proxy.channel, false, nullptr);
    case kProxyResetAlternative:
    {
        int error = IMemAPI::kSuccess;
        const int alternative =
            api->MAPI_getIndParamDefault(proxy.element, proxy.param, proxy.channel, true, &error);
        // The error code decides, not the returned number, which could itself pass for a default.
        if (error == IMemAPI::kSuccess)
            return alternative;
        return api->MAPI_getIndParamDefault(proxy.element, proxy.param, proxy.channel, false, nullptr);
    }
    case kProxyPaste:
    {
        // For a paste, data is the address of a QDataStream, not raw bytes; null keeps the current
        // value.
        auto* stream = reinterpret_cast<QDataStream*>(const_cast<Q_UINT8*>(data));
        if (!stream)
            return current;
        const TParamInfoReader record(stream);
        if (api->MAPI_identicalElements(proxy.element, proxy.param, record.param, nullptr))
            return static_cast<int>(record.value);
        return current;
    }
    default:
        return current;
    }
}

TBlankCursor::~TBlankCursor()
{
    // Each restore lowers the depth, so the loop ends; a push left over would keep the whole
    // application's pointer blank.
    while (m_depth > 0)
        restore();
}

void TBlankCursor::push()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    ++m_depth;
}

void TBlankCursor::restore()
{
    if (m_depth <= 0)
        return;
    --m_depth;
    QGuiApplication::restoreOverrideCursor();
}

} // namespace NS_Widgets
