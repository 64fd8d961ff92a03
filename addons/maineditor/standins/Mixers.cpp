/*
 * Gives a mixer panel its starting size and turns the operations it receives into recorded text.
 * Only two of them change state as well: stretch and multiCompareMode.
 */
#include "standins/Mixers.h"

#include "maineditor/CompareColors.h"

namespace Mixers_cpp
{

// The mixer band is 522 pixels high; the narrow mixers are 290 wide, the wide ones 805.
constexpr int kBandHeight = 522;
constexpr int kNarrowWidth = 290;
constexpr int kWideWidth = 805;

QSize mixerSize(bool wide)
{
    return QSize(wide ? kWideWidth : kNarrowWidth, kBandHeight);
}

QString onOff(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace Mixers_cpp

using namespace Mixers_cpp;

CMixerStandIn::CMixerStandIn(QWidget* parent, MainEditorIEditorExtensions* window, const QString& label,
                             bool wide)
    : CStandInPanel(parent, window, label, mixerSize(wide)), m_stretched(wide)
{
}

void CMixerStandIn::stretch(bool wide)
{
    record(QStringLiteral("stretch(%1)").arg(onOff(wide)));
    // Only the flag changes. The size stays as the constructor set it, 805 x 522 for wide and 290
    // x 522 for narrow, until the owner gives a new geometry.
    m_stretched = wide;
}

void CMixerStandIn::setFocusSelect()
{
    record(QStringLiteral("setFocusSelect"));
}

void CMixerStandIn::multiCompareMode(bool on)
{
    record(QStringLiteral("multiCompareMode(%1)").arg(onOff(on)));
    // The multi colour is used without asking the window which compare is running.
    setCompareTint(on ? MultiCompareColor : QColor());
}

void CMixerStandIn::refresh()
{
    record(QStringLiteral("refresh"));
}
