/*
 * Lays out the rows of the two large mixers: a common row, and under it one voice or audio-input
 * row, each with a label, a solo button and a checkable select button. A builder first makes the
 * filters as children of the mixer, then the frames and buttons they go on, and leaves the common
 * row to buildCommon. A click on a select button calls the window through a lambda, while the
 * event filters see the events of the frames and buttons first. Without a window the frames get no
 * filter and the clicks are not connected.
 */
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
// The rows touch: the common row starts at 48 and is 27 high, so the first part row starts at 48 +
// 27 = 75. Changing one of these three values means changing the others.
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

// The button is a child of the mixer, not of the strip, and callers make it after the frame, so it
// is stacked above it. For y = 75 it lies at (3, 78) with 48 x 21 pixels: it ends at 99, inside
// the row's end at 102, and at x = 51, left of the strip's label, which starts at 2 + 60 = 62.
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
    // The window is also the context object of the connection, so Qt drops the connection when the
    // window is destroyed and the captured pointer is not used after that.
    if (window)
        QObject::connect(select, &QPushButton::clicked, window,
                         [window] { window->selectMultiCommon(false); });
}

} // namespace MixerStrips_cpp

using namespace MixerStrips_cpp;

// The index does not affect the position: any index gives a strip in the first part row.
MixerADzNetLBar::MixerADzNetLBar(QWidget* parent, int index) : QFrame(parent), m_index(index)
{
    setObjectName(QStringLiteral("MixerADzNetLBar"));
    setFrameShape(QFrame::Box);
    setGeometry(kStripX, kFirstPartY, kStripWidth, kStripHeight);
    fillStrip(this, QStringLiteral("A/D"));
}

void MixerADzNetLBar::setPart(int index)
{
    // Only the number behind "partNumber" changes; the strip is neither moved nor relabelled.
    m_index = index;
}

void StandInStrips::buildVoiceMixer(CVoiceMixerStandIn* mixer, MainEditorIEditorExtensions* window)
{
    auto* voiceFilter = new CVoiceBarEventFilter(window, mixer);
    auto* voiceRadioFilter = new CMixerRadioEventFilter(window, mixer);
    auto* commonRadioFilter = new CMixerRadioEventFilter(window, mixer);
    QFrame* voice = makeFrame(mixer, QStringLiteral("frameVoicePart"), kFirstPartY);
    fillStrip(voice, QStringLiteral("Voice"));
    if (window)
        window->eventFilterInstall(voice, voiceFilter);
    voiceFilter->setBarFrame(voice);
    QPushButton* select =
        makeSelect(mixer, QStringLiteral("voicePartSelect"), QStringLiteral("V"), kFirstPartY);
    select->installEventFilter(voiceRadioFilter);
    if (window)
        QObject::connect(select, &QPushButton::clicked, window, [window] { window->selectVoicePart(false); });
    buildCommon(mixer, window, commonRadioFilter);
    // Qt stacks later children above earlier ones. This button exists before the strips are made,
    // so it is raised again, or a strip overlapping it would cover it and take its clicks.
    mixer->selectADzNet->raise();
}

void StandInStrips::buildADzNetMixer(CADzNetMixerStandIn* mixer, MainEditorIEditorExtensions* window)
{
    auto* adFilter = new CADzNetBarEventFilter(window, mixer);
    auto* adRadioFilter = new CMixerRadioEventFilter(window, mixer);
    auto* commonRadioFilter = new CMixerRadioEventFilter(window, mixer);
    // The strip and its select button both stand for audio-input part 0: the number is given here
    // and again in selectADzNet(0, false) below, so a change of one needs the other.
    auto* strip = new MixerADzNetLBar(mixer, 0);
    if (window)
        window->eventFilterInstall(strip, adFilter);
    QPushButton* select = makeSelect(mixer, QStringLiteral("adSelect"), QStringLiteral("AD"), kFirstPartY);
    select->installEventFilter(adRadioFilter);
    if (window)
        QObject::connect(select, &QPushButton::clicked, window, [window] { window->selectADzNet(0, false); });
    buildCommon(mixer, window, commonRadioFilter);
    mixer->selectPart->raise();
}
