#include "mixer/MixerPartS.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>

#include "library/VoiceRecord.h"
#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "mixer/MixerPartSelect.h"
#include "r7q/R7QIMemAPI.h"

namespace MixerPartS_cpp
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

// Shows one of a pair of layout images (wide or narrow) and hides the other.
void showLayout(CExpress* wide, CExpress* narrow, bool stretched)
{
    wide->setVisible(stretched);
    narrow->setVisible(!stretched);
}

} // namespace MixerPartS_cpp

using namespace MixerPartS_cpp;

// --- Part strip ----------------------------------------------------------------------------------------

MixerPartSBar::MixerPartSBar(QWidget* parent, MainEditorIEditorExtensions* window, int x, int y)
    : QFrame(parent), m_window(window)
{
    setupUi(this);
    selectS->hide();
    selectOP->hide();
    move(x, y);
    m_dropHighlight = new QLabel(this);
    m_dropHighlight->setGeometry(0, 0, width(), height());
    m_dropHighlight->hide();
    setAcceptDrops(true);
    connect(buttonSolo, SIGNAL(clicked(bool)), this, SLOT(soloChanged(bool)));
}

MixerPartSBar::~MixerPartSBar() = default;

void MixerPartSBar::initialize(R7QIMemAPI* memApi)
{
    if (!memApi)
        return;
    m_memAPI = memApi;
    m_editFlagNotifier = CSimpleNotifier::Create(*memApi, this, QStringLiteral("FEkEditFlag/kVoice"), m_part,
                                                 SLOT(updateEditFlag()));
    updateEditFlag();
    m_categoryNotifier =
        CSimpleNotifier::Create(*memApi, this, QStringLiteral("FEkVoiceCommonParam8/kVoiceCategory1Main"),
                                m_part, SLOT(updateCategory()));
    updateCategory();
    m_bankMsbNotifier = CSimpleNotifier::Create(
        *memApi, this, QStringLiteral("FEkMultiPartVoice/kBankSelectMsb"), m_part, SLOT(updateBank()));
    m_bankLsbNotifier = CSimpleNotifier::Create(
        *memApi, this, QStringLiteral("FEkMultiPartVoice/kBankSelectLsb"), m_part, SLOT(updateBank()));
    updateBank();
    m_programNumberNotifier =
        CSimpleNotifier::Create(*memApi, this, QStringLiteral("FEkMultiPartVoice/kProgramNumber"), m_part,
                                SLOT(updateProgramNumber()));
    updateProgramNumber();
    m_voiceNameNotifier = CSimpleNotifier::Create(*memApi, this, QStringLiteral("FEkVoiceCommon/kName"),
                                                  m_part, SLOT(updateVoiceName()));
    m_voiceNameNotifier->setAlwaysUpdate(true);
    updateVoiceName();
}

void MixerPartSBar::refresh()
{
    updateCategory();
    updateBank();
    updateProgramNumber();
    updateVoiceName();
}

void MixerPartSBar::setPart(int part)
{
    m_part = part;
    if (m_memAPI)
        m_memAPI->MAPI_assignServerPart(this, part);
    if (m_editFlagNotifier)
        emit editFlagChanged(m_part, m_editFlagNotifier->getValue() != 0);
    updateBank();
}

void MixerPartSBar::select(bool on)
{
    if (on == m_selected)
        return;
    m_selected = on;
    bool changed = false;
    if (on)
    {
        if (selectOP->isHidden() && selectS->isHidden())
        {
            (m_stretched ? selectOP : selectS)->show();
            changed = true;
        }
    }
    else if (!selectOP->isHidden() || !selectS->isHidden())
    {
        selectOP->hide();
        selectS->hide();
        changed = true;
    }
    if (changed)
        repaint();
}

void MixerPartSBar::select()
{
    select(true);
}

void MixerPartSBar::stretch(bool wide)
{
    m_stretched = wide;
    if (m_selected)
        showLayout(selectOP, selectS, wide);
}

void MixerPartSBar::updateEditFlag()
{
    if (m_editFlagNotifier)
        emit editFlagChanged(m_part, m_editFlagNotifier->getValue() != 0);
}

void MixerPartSBar::updateCategory()
{
    labelCategory->setText(MixerFamily::categoryShortText(m_memAPI, m_categoryNotifier));
    m_categoryName = MixerFamily::categoryLongText(m_memAPI, m_categoryNotifier);
    updateVoiceLibraryInfo();
}

void MixerPartSBar::updateBank()
{
    m_bankName = MixerFamily::bankNameText(m_memAPI, m_bankMsbNotifier, m_bankLsbNotifier);
    updateVoiceLibraryInfo();
}

void MixerPartSBar::updateProgramNumber()
{
    QString text;
    if (MixerFamily::displayString(m_memAPI, m_programNumberNotifier, m_part, &text))
        m_programNumberText = text;
    updateVoiceLibraryInfo();
}

void MixerPartSBar::updateVoiceName()
{
    if (!m_memAPI || !m_voiceNameNotifier)
    {
        labelVoiceName->setText(QStringLiteral("---"));
    }
    else
    {
        QString text;
        if (MixerFamily::displayString(m_memAPI, m_voiceNameNotifier, m_part, &text))
            labelVoiceName->setText(text);
    }
    updateVoiceLibraryInfo();
}

void MixerPartSBar::soloChanged(bool on)
{
    if (m_window)
        m_window->soloChange(m_part, on);
}

void MixerPartSBar::updateVoiceLibraryInfo()
{
    if (m_window)
        m_window->appendInfoMessageList(
            labelVoiceLibrary,
            MixerFamily::voiceLibraryInfoText(QStringLiteral("Part%1\n").arg(m_part + 1), m_categoryName,
                                              m_bankName, m_programNumberText, labelVoiceName->text()));
    labelVoiceLibrary->repaint();
}

std::optional<MixerFamily::VoiceDrop> MixerPartSBar::acceptedDrop(const QMimeData* mime) const
{
    if (!m_memAPI || !m_window)
        return std::nullopt;
    return MixerFamily::acceptedVoiceDrop(mime, VoiceRecord::windowToken(m_window));
}

void MixerPartSBar::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptedDrop(event->mimeData()))
    {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept(rect());
    m_dropHighlight->setPixmap(MixerFamily::dropHighlightPixmap(size(), openVoiceLibrary->geometry()));
    m_dropHighlight->raise();
    m_dropHighlight->show();
}

void MixerPartSBar::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptedDrop(event->mimeData()))
    {
        event->ignore();
        return;
    }
    if (event->dropAction() != Qt::CopyAction)
    {
        event->setDropAction(Qt::CopyAction);
        event->accept(rect());
    }
}

void MixerPartSBar::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropHighlight->hide();
}

void MixerPartSBar::dropEvent(QDropEvent* event)
{
    m_dropHighlight->hide();
    const std::optional<MixerFamily::VoiceDrop> drop = acceptedDrop(event->mimeData());
    if (!drop)
    {
        event->ignore();
        return;
    }
    m_window->selectVoice(m_part, drop->first, drop->second);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// --- Mixer ---------------------------------------------------------------------------------------------

MixerPartS::MixerPartS(QWidget* parent, MainEditorIEditorExtensions* window)
    : QFrame(parent), m_window(window)
{
    m_compareMask = new QLabel(this);
    m_compareMask->hide();
    setupUi(this);
    backgroundOP->hide();
    // No area is selected yet: neither common highlight shows.
    selectOP->hide();
    selectS->hide();
    openMultiLibrary->hide();

    const QString image = MixerFamily::selectImageSmall();
    const int commonX = frameMultiCommon->x() + kSelectOffsetX;
    const int commonY = frameMultiCommon->y() + kSelectOffsetY;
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
        auto* strip = new MixerPartSBar(mixerPartSelectGroup, m_window, kStripX,
                                        kStripTop + MixerFamily::kStripHeight * part);
        m_strips[index] = strip;
        connect(strip, SIGNAL(editFlagChanged(int, bool)), this, SLOT(updateVoiceEditFlag(int, bool)));

        const int x = strip->x() + kSelectOffsetX;
        const int y = strip->y() + kSelectOffsetY;
        auto* button = new CMixerPartSelect(mixerPartSelectGroup, strip, label, image, x, y);
        m_partSelects[index] = button;
        button->setEditFlagType(CMixerPartSelect::editFlagVoice);
        connect(button, SIGNAL(pressed()), this, SLOT(partSelect()));
        connect(button, SIGNAL(clicked()), this, SLOT(partSelect()));
        connect(strip->labelVoiceLibrary, SIGNAL(clicked()), button, SLOT(click()));
        if (m_window)
            connect(strip->labelVoiceLibrary, SIGNAL(clicked()), m_window, SLOT(voiceLibrary()));
        strip->selectOP->lower();
        strip->selectS->lower();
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

    // Two-pixel zones just above and below each mute button select the part instead of missing the column.
    buttonsMute->raise();
    const int muteStart = buttonsMute->startButtonPoint().y();
    const int muteHeight =
        buttonsMute->subImages() > 0 ? buttonsMute->buttonImage().height() / buttonsMute->subImages() : 0;
    const int zoneHeight = muteStart - kZoneInset;
    for (int part = 0; part < MixerFamily::kParts; ++part)
    {
        CMixerPartSelect* button = m_partSelects[static_cast<std::size_t>(part)];
        for (int y : {button->y(), button->y() + muteStart + muteHeight - kZoneInset})
        {
            auto* zone = new COnOffButton(this);
            zone->setCheckable(false);
            zone->setOnStateTrigger(COnOffButton::buttonPush);
            zone->setGeometry(buttonsMute->x(), y, buttonsMute->width(), zoneHeight);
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

    for (MixerPartSBar* strip : m_strips)
        strip->openVoiceLibrary->hide();
}

MixerPartS::~MixerPartS()
{
    delete m_partBarFilter;
    delete m_multiBarFilter;
    delete m_partRadioFilter;
    delete m_commonRadioFilter;
}

void MixerPartS::initialize(R7QIMemAPI* memApi)
{
    if (!memApi)
        return;
    m_memAPI = memApi;
    memApi->MAPI_assignServer(this, 0, -1, -1);
    for (int part = 0; part < MixerFamily::kParts; ++part)
    {
        MixerPartSBar* strip = m_strips[static_cast<std::size_t>(part)];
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

void MixerPartS::refresh()
{
    for (MixerPartSBar* strip : m_strips)
        strip->refresh();
}

void MixerPartS::setMultiCommon()
{
    if (!m_commonSelect->isChecked())
    {
        m_commonSelect->setChecked(true);
        if (!m_commonTwin->isHidden())
            m_commonTwin->setChecked(true);
    }
    updateSelect();
}

void MixerPartS::setPart(int part)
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

void MixerPartS::updateSelect()
{
    if (m_commonSelect->isChecked())
    {
        if (selectOP->isHidden() && selectS->isHidden())
        {
            (m_stretched ? selectOP : selectS)->show();
            frameMultiCommon->repaint();
        }
        for (MixerPartSBar* strip : m_strips)
            strip->select(false);
        return;
    }
    const bool shown = !selectOP->isHidden() || !selectS->isHidden();
    selectOP->hide();
    selectS->hide();
    if (shown)
        frameMultiCommon->repaint();
    for (std::size_t index = 0; index < m_strips.size(); ++index)
        m_strips[index]->select(m_partSelects[index]->isChecked());
}

void MixerPartS::partSelect()
{
    if (m_window)
    {
        if (m_commonSelect->isChecked())
        {
            m_window->selectMultiCommon(false);
        }
        else
        {
            for (int part = 0; part < MixerFamily::kParts; ++part)
                if (m_partSelects[static_cast<std::size_t>(part)]->isChecked())
                {
                    m_window->selectMultiPart(part, false, false);
                    QCoreApplication::processEvents();
                    break;
                }
        }
    }
    updateSelect();
}

void MixerPartS::multiComparePartChange()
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

void MixerPartS::stretch(bool wide)
{
    if (wide == m_stretched)
        return;
    m_stretched = wide;
    showLayout(backgroundOP, backgroundS, wide);
    if (m_commonSelect->isChecked())
        showLayout(selectOP, selectS, wide);
    for (MixerPartSBar* strip : m_strips)
        strip->stretch(wide);
    repaint();
}

void MixerPartS::multiCompareMode(bool on)
{
    m_compareMask->hide();
    if (on)
    {
        MixerFamily::prepareCompareMask(m_compareMask, MixerFamily::mixingMaskRect(),
                                        MixerFamily::mixingCompareColor());
        m_commonSelect->compareMode(true);
        for (CMixerPartSelect* button : m_partSelects)
            button->compareMode(true);
        m_commonTwin->show();
        for (CMixerPartSelect* twin : m_partTwins)
            twin->show();
        m_twinsShown = true;
        if (m_commonSelect->isChecked())
        {
            m_commonTwin->setChecked(true);
        }
        else
        {
            for (std::size_t index = 0; index < m_partSelects.size(); ++index)
                if (m_partSelects[index]->isChecked())
                {
                    m_partTwins[index]->setChecked(true);
                    break;
                }
        }
        m_compareMask->show();
    }
    else
    {
        m_commonSelect->compareMode(false);
        for (CMixerPartSelect* button : m_partSelects)
            button->compareMode(false);
        m_twinsShown = false;
        m_commonTwin->hide();
        for (CMixerPartSelect* twin : m_partTwins)
            twin->hide();
    }
    if (m_window)
    {
        m_window->disableKeyEvent(this, on, MixerFamily::mixingMaskRect());
        exemptSelectButtons();
    }
}

void MixerPartS::exemptSelectButtons()
{
    m_window->disableKeyEvent(m_commonSelect, false, QRect());
    m_window->disableKeyEvent(m_commonTwin, false, QRect());
    for (std::size_t index = 0; index < m_partSelects.size(); ++index)
    {
        m_window->disableKeyEvent(m_partSelects[index], false, QRect());
        m_window->disableKeyEvent(m_partTwins[index], false, QRect());
    }
}

void MixerPartS::voiceCompareMode(bool on)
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

void MixerPartS::setFocusSelect()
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
    for (std::size_t index = 0; index < m_partSelects.size(); ++index)
        if (m_partSelects[index]->isChecked())
        {
            focus(m_partSelects[index], m_partTwins[index]);
            return;
        }
}

void MixerPartS::updateEditFlag()
{
    const bool flag = m_editFlagNotifier && m_editFlagNotifier->getValue() != 0;
    m_commonSelect->setEditFlag(flag);
    m_commonTwin->setEditFlag(flag);
}

void MixerPartS::updateVoiceEditFlag(int part, bool flag)
{
    if (!m_memAPI || !isPart(part))
        return;
    m_partSelects[static_cast<std::size_t>(part)]->setEditFlag(flag);
}

void MixerPartS::updateNoteOn(int part, bool on)
{
    if (!m_memAPI || !isPart(part))
        return;
    const auto index = static_cast<std::size_t>(part);
    (m_twinsShown ? m_partTwins[index] : m_partSelects[index])->setNoteOn(on);
}

void MixerPartS::noteStatusClear(int part)
{
    if (!m_memAPI || !isPart(part))
        return;
    const auto index = static_cast<std::size_t>(part);
    m_partSelects[index]->noteStatusClear();
    m_partTwins[index]->noteStatusClear();
}

void MixerPartS::voiceLibraryOpen(int part, bool open)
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

void MixerPartS::multiLibraryOpen(bool open)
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

void MixerPartS::soloChanged()
{
    if (!m_memAPI || !m_soloPartNotifier || !m_soloSwitchNotifier)
        return;
    const int soloPart = m_memAPI->MAPI_getIndParam(m_soloPartNotifier->element, m_soloPartNotifier->param,
                                                    m_soloPartNotifier->channel, false, nullptr);
    const bool soloOn = m_memAPI->MAPI_getIndParam(m_soloSwitchNotifier->element, m_soloSwitchNotifier->param,
                                                   m_soloSwitchNotifier->channel, false, nullptr) != 0;
    for (int part = 0; part < MixerFamily::kParts; ++part)
    {
        MixerPartSBar* strip = m_strips[static_cast<std::size_t>(part)];
        const bool on = soloOn && part == soloPart;
        strip->buttonSolo->setChecked(on);
        if (m_window)
            m_window->appendInfoMessageList(strip->buttonSolo, MixerFamily::soloInfoText(part, on));
    }
}

void MixerPartS::updateMultiName()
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
    labelMultiLibrary->repaint();
}

void MixerPartS::onlineChanged(int state)
{
    disableMultiLibrary->setVisible(state != kOnline);
}
