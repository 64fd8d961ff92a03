#include "standins/MixerStrips.h"

#include <QLabel>
#include <QPushButton>

#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "standins/Mixers.h"

namespace MixerStrips_cpp
{

// The rows of the large mixers: the common frame above the sixteen part rows, 27 pixels each.
constexpr int kStripX = 2;
constexpr int kStripWidth = 801;
constexpr int kStripHeight = 27;
constexpr int kCommonY = 48;
constexpr int kFirstPartY = 75;
constexpr int kSelectWidth = 48;

QFrame* makeFrame(QWidget* parent, const QString& name, int y)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::Box);
    frame->setGeometry(kStripX, y, kStripWidth, kStripHeight);
    return frame;
}

// A label and a control on a strip, so that a right click can land on either.
void fillStrip(QFrame* strip, const QString& text)
{
    auto* label = new QLabel(text, strip);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(60, 4, 120, 19);
    auto* control = new QPushButton(QStringLiteral("Solo"), strip);
    control->setObjectName(QStringLiteral("buttonSolo"));
    control->setGeometry(200, 4, 40, 19);
}

QPushButton* makeSelect(QWidget* parent, const QString& name, const QString& text, int y)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setGeometry(kStripX + 1, y + 3, kSelectWidth, kStripHeight - 6);
    return button;
}

// The common frame with its select button and the multi filter; the button goes under the common button
// filter.
void buildCommon(QWidget* mixer, MainEditorIEditorExtensions* window, CMixerRadioEventFilter* commonFilter)
{
    QFrame* common = makeFrame(mixer, QStringLiteral("frameMultiCommon"), kCommonY);
    fillStrip(common, QStringLiteral("Common"));
    auto* multiFilter = new CMultiBarEventFilter(window, mixer);
    if (window)
        window->eventFilterInstall(common, multiFilter);
    multiFilter->setBarFrame(common);
    QPushButton* select = makeSelect(mixer, QStringLiteral("commonSelect"), QStringLiteral("Com"), kCommonY);
    select->installEventFilter(commonFilter);
    if (window)
        QObject::connect(select, &QPushButton::clicked, window,
                         [window] { window->selectMultiCommon(false); });
}

} // namespace MixerStrips_cpp

using namespace MixerStrips_cpp;

MixerPartLBar::MixerPartLBar(QWidget* parent, int part) : QFrame(parent), m_part(part)
{
    setObjectName(QStringLiteral("MixerPartLBar%1").arg(part + 1));
    setFrameShape(QFrame::Box);
    setGeometry(kStripX, kFirstPartY + kStripHeight * part, kStripWidth, kStripHeight);
    fillStrip(this, QStringLiteral("Part %1").arg(part + 1));
}

void MixerPartLBar::setPart(int part)
{
    m_part = part;
}

void StandInStrips::buildPartMixer(CPartMixerStandIn* mixer, MainEditorIEditorExtensions* window)
{
    auto* partFilter = new CPartBarEventFilter(window, mixer);
    auto* partRadioFilter = new CMixerRadioEventFilter(window, mixer);
    auto* commonRadioFilter = new CMixerRadioEventFilter(window, mixer);
    for (int part = 0; part < 16; ++part)
    {
        auto* strip = new MixerPartLBar(mixer, part);
        if (window)
            window->eventFilterInstall(strip, partFilter);
        const int y = kFirstPartY + kStripHeight * part;
        QPushButton* select =
            makeSelect(mixer, QStringLiteral("partSelect%1").arg(part + 1), QString::number(part + 1), y);
        select->installEventFilter(partRadioFilter);
        if (window)
            QObject::connect(select, &QPushButton::clicked, window,
                             [window, part] { window->selectMultiPart(part, false, false); });
    }
    buildCommon(mixer, window, commonRadioFilter);
    mixer->buttonMuteAll->raise();
    mixer->selectADzNet->raise();
}
