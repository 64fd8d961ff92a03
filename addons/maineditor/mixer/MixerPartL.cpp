#include "mixer/MixerPartL.h"

#include <QCoreApplication>
#include <QLabel>

#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "mixer/MixerPartSelect.h"
#include "r7q/R7QIMemAPI.h"

namespace MixerPartLDetail
{

// Rows: the multi-common row's frame lies at (2, 18); part strip i at (2, 70 + 27 i).
constexpr int kStripX = 2;
constexpr int kStripTop = 70;
// A select button sits at (x + 1, y + 6) of its row.
constexpr int kSelectOffsetX = 1;
constexpr int kSelectOffsetY = 6;
// The editor's online state.
constexpr int kOnline = 2;
// The click zones above and below each mute button reach 6 pixels less far than the button's own rows.
constexpr int kZoneInset = 6;

} // namespace MixerPartLDetail

MixerPartL::MixerPartL(QWidget* parent, MainEditorIEditorExtensions* window)
    : QFrame(parent), m_window(window)
{
    namespace D = MixerPartLDetail;
    m_compareMask = new QLabel(this);
    m_compareMask->hide();
    setupUi(this);
    backgroundM->hide();
    selectM->hide();
    openMultiLibrary->hide();

    const QString image = MixerFamily::selectImageSmall();
    const int commonX = frameMultiCommon->x() + D::kSelectOffsetX;
    const int commonY = frameMultiCommon->y() + D::kSelectOffsetY;
    m_commonSelect = new CMixerPartSelect(mixerPartSelectGroup, frameMultiCommon, QStringLiteral("G"), image,
                                          commonX, commonY);
    m_commonSelect->setEditFlagType(CMixerPartSelect::editFlagCommon);
    connect(m_commonSelect, SIGNAL(pressed()), this, SLOT(partSelect()));
    connect(m_commonSelect, SIGNAL(clicked()), this, SLOT(partSelect()));

    m_commonTwin = new CMixerPartSelect(m_compareMask, nullptr, QStringLiteral("G"), image, commonX, commonY);
    m_commonTwin->setEditFlagType(CMixerPartSelect::editFlagCommon);
    connect(m_commonTwin, SIGNAL(pressed()), this, SLOT(multiComparePartChange()));
    connect(m_commonTwin, SIGNAL(clicked()), this, SLOT(multiComparePartChange()));
    m_commonTwin->compareMode(true);
    m_commonTwin->hide();

    connect(labelMultiLibrary, SIGNAL(clicked()), m_commonSelect, SLOT(click()));
    if (m_window)
        connect(labelMultiLibrary, SIGNAL(clicked()), m_window, SLOT(multiLibrary()));

    m_partBarFilter = new CPartBarEventFilter(m_window, nullptr);
    m_partRadioFilter = new CMixerRadioEventFilter(m_window, nullptr);

    for (int part = 0; part < MixerFamily::kParts; ++part)
    {
        const auto index = static_cast<std::size_t>(part);
        const QString label = QString::number(part + 1);
        auto* strip = new MixerPartLBar(mixerPartSelectGroup, m_window, D::kStripX,
                                        D::kStripTop + MixerFamily::kStripHeight * part);
        // Named by part number, so tools and tests outside the editor's classes find a part's row.
        strip->setObjectName(QStringLiteral("MixerPartLBar%1").arg(part + 1));
        m_strips[index] = strip;
        connect(strip, SIGNAL(editFlagChanged(int, bool)), this, SLOT(updateVoiceEditFlag(int, bool)));

        const int x = strip->x() + D::kSelectOffsetX;
        const int y = strip->y() + D::kSelectOffsetY;
        auto* button = new CMixerPartSelect(mixerPartSelectGroup, strip, label, image, x, y);
        m_partSelects[index] = button;
        button->setEditFlagType(CMixerPartSelect::editFlagVoice);
        connect(button, SIGNAL(pressed()), this, SLOT(partSelect()));
        connect(button, SIGNAL(clicked()), this, SLOT(partSelect()));
        connect(strip->labelVoiceLibrary, SIGNAL(clicked()), button, SLOT(click()));
        if (m_window)
            connect(strip->labelVoiceLibrary, SIGNAL(clicked()), m_window, SLOT(voiceLibrary()));
        strip->selectL->lower();
        strip->selectM->lower();
        if (m_window)
            m_window->eventFilterInstall(strip, m_partBarFilter);
        button->installEventFilter(m_partRadioFilter);

        auto* twin = new CMixerPartSelect(m_compareMask, nullptr, label, image, x, y);
        m_partTwins[index] = twin;
        connect(twin, SIGNAL(pressed()), this, SLOT(multiComparePartChange()));
        connect(twin, SIGNAL(clicked()), this, SLOT(multiComparePartChange()));
        twin->installEventFilter(m_partRadioFilter);
        twin->compareMode(true);
        twin->hide();
    }

    // Zones just above and below each mute button select the part instead of missing the column.
    buttonsMute->raise();
    const int muteStart = buttonsMute->startButtonPoint().y();
    const int muteHeight =
        buttonsMute->subImages() > 0 ? buttonsMute->buttonImage().height() / buttonsMute->subImages() : 0;
    for (CMixerPartSelect* button : m_partSelects)
    {
        const int lowerTop = button->y() + muteStart + muteHeight - D::kZoneInset;
        const int zones[][2] = {{button->y(), muteStart - D::kZoneInset},
                                {lowerTop, button->y() + button->height() - lowerTop}};
        for (const auto& zoneRows : zones)
        {
            auto* zone = new COnOffButton(this);
            zone->setCheckable(false);
            zone->setOnStateTrigger(COnOffButton::buttonPush);
            zone->setGeometry(buttonsMute->x(), zoneRows[0], buttonsMute->width(), zoneRows[1]);
            connect(zone, SIGNAL(clicked()), button, SLOT(click()));
            connect(zone, SIGNAL(clicked()), button, SLOT(setFocus()));
        }
    }

    m_multiBarFilter = new CMultiBarEventFilter(m_window, nullptr);
    if (m_window)
        m_window->eventFilterInstall(frameMultiCommon, m_multiBarFilter);
    m_multiBarFilter->setBarFrame(frameMultiCommon);
    m_commonRadioFilter = new CMixerRadioEventFilter(m_window, nullptr);
    m_commonSelect->installEventFilter(m_commonRadioFilter);
    m_commonTwin->installEventFilter(m_commonRadioFilter);

    for (MixerPartLBar* strip : m_strips)
        strip->openVoiceLibrary->hide();
}

MixerPartL::~MixerPartL()
{
    delete m_multiBarFilter;
    delete m_partBarFilter;
    delete m_partRadioFilter;
    delete m_commonRadioFilter;
}

void MixerPartL::initialize(R7QIMemAPI* memApi)
{
    if (!memApi)
        return;
    m_memAPI = memApi;
    memApi->MAPI_assignServer(this, 0, -1, -1);
    showNarrowGroup(!m_stretched);
    for (CVPopup* popup : {chorusType, masterEffectTypeL, masterEffectTypeM})
        MainEditorIEditorExtensions::setEffectCategoryTypeList(popup, memApi, 0);
    for (int part = 0; part < MixerFamily::kParts; ++part)
    {
        MixerPartLBar* strip = m_strips[static_cast<std::size_t>(part)];
        strip->initialize(memApi);
        strip->setPart(part);
    }
    m_editFlagNotifier =
        CSimpleNotifier::Create(*memApi, this, QStringLiteral("00kEditFlag/kAll"), 0, SLOT(updateEditFlag()));
    updateEditFlag();
    m_multiNameNotifier = CSimpleNotifier::Create(*memApi, this, QStringLiteral("00kMultiCommonName/kName"),
                                                  0, SLOT(updateMultiName()));
    m_multiNameNotifier->setAlwaysUpdate(true);
    updateMultiName();
    m_soloPartNotifier = CSimpleNotifier::Create(
        *memApi, this, QStringLiteral("00kPartSoloParam8/kCurrentSelectPart"), 0, SLOT(soloChanged()));
    m_soloSwitchNotifier = CSimpleNotifier::Create(
        *memApi, this, QStringLiteral("00kPartSoloParam8/kSoloSwitch"), 0, SLOT(soloChanged()));
    CSimpleNotifier::Create(*memApi, this, QStringLiteral("00kEditorState/kOnline"), 0,
                            SLOT(onlineChanged(int)));
}

void MixerPartL::refresh()
{
    for (MixerPartLBar* strip : m_strips)
        strip->refresh();
}

int MixerPartL::checkedPart() const
{
    for (int part = 0; part < MixerFamily::kParts; ++part)
        if (m_partSelects[static_cast<std::size_t>(part)]->isChecked())
            return part;
    return -1;
}

void MixerPartL::showNarrowGroup(bool shown)
{
    for (QWidget* widget :
         {static_cast<QWidget*>(buttonMasterEffectM), static_cast<QWidget*>(masterEffectTypeM),
          static_cast<QWidget*>(buttonMasterEQM), static_cast<QWidget*>(dialEQGain1M),
          static_cast<QWidget*>(dialEQGain2M), static_cast<QWidget*>(dialEQGain3M),
          static_cast<QWidget*>(dialEQGain4M), static_cast<QWidget*>(dialEQGain5M)})
        widget->setVisible(shown);
}

void MixerPartL::showWideGroup(bool shown)
{
    for (QWidget* widget : {static_cast<QWidget*>(buttonInsertionEffect), static_cast<QWidget*>(buttonChorus),
                            static_cast<QWidget*>(chorusType), static_cast<QWidget*>(buttonReverb),
                            static_cast<QWidget*>(reverbType), static_cast<QWidget*>(buttonMasterEffectL),
                            static_cast<QWidget*>(masterEffectTypeL), static_cast<QWidget*>(buttonMasterEQL),
                            static_cast<QWidget*>(dialEQGain1L), static_cast<QWidget*>(dialEQGain2L),
                            static_cast<QWidget*>(dialEQGain3L), static_cast<QWidget*>(dialEQGain4L),
                            static_cast<QWidget*>(dialEQGain5L), static_cast<QWidget*>(sliderLevel),
                            static_cast<QWidget*>(textLevel)})
        widget->setVisible(shown);
}

void MixerPartL::setMultiCommon()
{
    if (!m_commonSelect->isChecked())
    {
        m_commonSelect->setChecked(true);
        if (!m_commonTwin->isHidden())
            m_commonTwin->setChecked(true);
    }
    updateSelect();
}

void MixerPartL::setPart(int part)
{
    if (!isPart(part))
        return;
    const auto index = static_cast<std::size_t>(part);
    if (!m_partSelects[index]->isChecked())
    {
        m_partSelects[index]->setChecked(true);
        if (!m_partTwins[index]->isHidden())
            m_partTwins[index]->setChecked(true);
    }
    updateSelect();
}

void MixerPartL::updateSelect()
{
    if (m_commonSelect->isChecked())
    {
        if (selectL->isHidden() && selectM->isHidden())
        {
            (m_stretched ? selectL : selectM)->show();
            frameMultiCommon->repaint();
        }
        for (MixerPartLBar* strip : m_strips)
            strip->select(false);
        return;
    }
    if (!selectL->isHidden() || !selectM->isHidden())
    {
        selectL->hide();
        selectM->hide();
        frameMultiCommon->repaint();
    }
    for (std::size_t index = 0; index < m_strips.size(); ++index)
        m_strips[index]->select(m_partSelects[index]->isChecked());
}

void MixerPartL::partSelect()
{
    if (m_window)
    {
        if (m_commonSelect->isChecked())
        {
            m_window->selectMultiCommon(false);
        }
        else
        {
            const int part = checkedPart();
            if (part >= 0)
            {
                m_window->selectMultiPart(part, false, false);
                QCoreApplication::processEvents();
            }
        }
    }
    updateSelect();
}

void MixerPartL::multiComparePartChange()
{
    if (!m_commonTwin->isHidden() && m_commonTwin->isChecked())
    {
        m_commonSelect->setChecked(true);
    }
    else
    {
        for (std::size_t index = 0; index < m_partTwins.size(); ++index)
            if (m_partTwins[index]->isChecked())
            {
                m_partSelects[index]->setChecked(true);
                break;
            }
    }
    partSelect();
}

void MixerPartL::stretch(bool wide)
{
    if (wide == m_stretched)
        return;
    m_stretched = wide;
    backgroundL->setVisible(wide);
    backgroundM->setVisible(!wide);
    if (m_commonSelect->isChecked())
    {
        selectL->setVisible(wide);
        selectM->setVisible(!wide);
    }
    showNarrowGroup(!wide);
    showWideGroup(wide);
    for (MixerPartLBar* strip : m_strips)
        strip->stretch(wide);
    update();
}

void MixerPartL::multiCompareMode(bool on)
{
    m_compareMask->hide();
    if (on)
    {
        MixerFamily::prepareCompareMask(m_compareMask, MixerFamily::mixingMaskRect(),
                                        MixerFamily::mixingCompareColor());
        m_commonSelect->compareMode(true);
        m_commonTwin->show();
        for (std::size_t index = 0; index < m_partSelects.size(); ++index)
        {
            m_partSelects[index]->compareMode(true);
            m_partTwins[index]->show();
        }
        m_twinsShown = true;
        if (m_commonSelect->isChecked())
        {
            m_commonTwin->setChecked(true);
        }
        else
        {
            const int part = checkedPart();
            if (part >= 0)
                m_partTwins[static_cast<std::size_t>(part)]->setChecked(true);
        }
        m_compareMask->show();
    }
    else
    {
        m_commonSelect->compareMode(false);
        m_twinsShown = false;
        m_commonTwin->hide();
        for (std::size_t index = 0; index < m_partSelects.size(); ++index)
        {
            m_partSelects[index]->compareMode(false);
            m_partTwins[index]->hide();
        }
    }
    if (m_window)
    {
        m_window->disableKeyEvent(this, on, MixerFamily::mixingMaskRect());
        exemptSelectButtons();
    }
}

void MixerPartL::exemptSelectButtons()
{
    m_window->disableKeyEvent(m_commonSelect, false, QRect());
    m_window->disableKeyEvent(m_commonTwin, false, QRect());
    for (std::size_t index = 0; index < m_partSelects.size(); ++index)
    {
        m_window->disableKeyEvent(m_partSelects[index], false, QRect());
        m_window->disableKeyEvent(m_partTwins[index], false, QRect());
    }
}

void MixerPartL::voiceCompareMode(bool on)
{
    m_compareMask->hide();
    if (on)
    {
        MixerFamily::prepareCompareMask(m_compareMask, MixerFamily::voiceMaskRect(),
                                        MixerFamily::voiceCompareColor());
        m_compareMask->show();
    }
    if (m_window)
        m_window->disableKeyEvent(this, on, MixerFamily::voiceMaskRect());
}

void MixerPartL::setFocusSelect()
{
    auto focus = [](CMixerPartSelect* button, CMixerPartSelect* twin)
    {
        button->setFocus(Qt::OtherFocusReason);
        if (!twin->isHidden())
        {
            twin->setChecked(true);
            twin->setFocus(Qt::OtherFocusReason);
        }
    };
    if (m_commonSelect->isChecked())
    {
        focus(m_commonSelect, m_commonTwin);
        return;
    }
    const int part = checkedPart();
    if (part >= 0)
        focus(m_partSelects[static_cast<std::size_t>(part)], m_partTwins[static_cast<std::size_t>(part)]);
}

void MixerPartL::updateEditFlag()
{
    if (!m_editFlagNotifier)
        return;
    const bool flag = m_editFlagNotifier->getValue() != 0;
    m_commonSelect->setEditFlag(flag);
    m_commonTwin->setEditFlag(flag);
}

void MixerPartL::updateVoiceEditFlag(int part, bool flag)
{
    if (!m_memAPI || !isPart(part))
        return;
    m_partSelects[static_cast<std::size_t>(part)]->setEditFlag(flag);
}

void MixerPartL::updateNoteOn(int part, bool on)
{
    if (!m_memAPI || !isPart(part))
        return;
    const auto index = static_cast<std::size_t>(part);
    (m_twinsShown ? m_partTwins[index] : m_partSelects[index])->setNoteOn(on);
}

void MixerPartL::noteStatusClear(int part)
{
    if (!m_memAPI || !isPart(part))
        return;
    const auto index = static_cast<std::size_t>(part);
    m_partSelects[index]->noteStatusClear();
    m_partTwins[index]->noteStatusClear();
}

void MixerPartL::voiceLibraryOpen(int part, bool open)
{
    if (!isPart(part))
        return;
    CExpress* marker = m_strips[static_cast<std::size_t>(part)]->openVoiceLibrary;
    if (open)
    {
        marker->show();
        marker->repaint();
    }
    else
    {
        marker->hide();
    }
}

void MixerPartL::multiLibraryOpen(bool open)
{
    if (open)
    {
        openMultiLibrary->show();
        openMultiLibrary->repaint();
    }
    else
    {
        openMultiLibrary->hide();
    }
}

void MixerPartL::soloChanged()
{
    if (!m_memAPI || !m_soloPartNotifier || !m_soloSwitchNotifier)
        return;
    const int soloPart = m_memAPI->MAPI_getIndParam(m_soloPartNotifier->element, m_soloPartNotifier->param,
                                                    m_soloPartNotifier->channel, false, nullptr);
    const bool soloOn = m_memAPI->MAPI_getIndParam(m_soloSwitchNotifier->element, m_soloSwitchNotifier->param,
                                                   m_soloSwitchNotifier->channel, false, nullptr) != 0;
    for (int part = 0; part < MixerFamily::kParts; ++part)
    {
        MixerPartLBar* strip = m_strips[static_cast<std::size_t>(part)];
        const bool on = soloOn && part == soloPart;
        strip->buttonSolo->setChecked(on);
        if (m_window)
            m_window->appendInfoMessageList(strip->buttonSolo, MixerFamily::soloInfoText(part, on));
    }
}

void MixerPartL::updateMultiName()
{
    if (m_memAPI && m_multiNameNotifier)
    {
        QString text;
        if (MixerFamily::displayString(m_memAPI, m_multiNameNotifier, 0, &text))
            labelMultiName->setText(text);
    }
    else
    {
        labelMultiName->setText(QStringLiteral("---"));
    }
    if (m_window)
        m_window->appendInfoMessageList(labelMultiLibrary,
                                        MixerFamily::multiNameInfoText(labelMultiName->text()));
    labelMultiLibrary->update();
}

void MixerPartL::onlineChanged(int state)
{
    disableMultiLibrary->setVisible(state != MixerPartLDetail::kOnline);
}
