/*
 * Collects what a mixing initialization covers (parts, master and audio input, or a template) and
 * hands the choice to MAPI_mixInit() in accept(). Toggles and the template list feed
 * buttonChanged() and changedInitializeTemplate(), which show the start button only while there is
 * something to initialize. A selection carries over between dialogs through saveState() and
 * loadState(); loadState() has to run before initialize(), which applies the kept values.
 * m_presetFromEditor ties these together: it marks a selection that initialize() took from the
 * editor's current part and that no toggle has changed since.
 */
#include "syncaddon/InitMixing.h"

#include <QApplication>
#include <QMap>
#include <QStringList>
#include <QTimerEvent>

#include "memapi/EditorAddresses.h"
#include "r7q/R7QIMemAPI.h"
#include "syncaddon/EnterHighlight.h"
#include "utilities/FontAdjust.h"
#include "utilities/Helpers.h"
#include "widgets/Captions.h"
#include "widgets/Express.h"

namespace InitMixing_cpp
{
// kEditorState and the parameters the dialog reads there.
constexpr short kSelectTab = 6;
constexpr short kSelectPartBar = 7;
constexpr int kPartCount = 16;
} // namespace InitMixing_cpp
using EditorAddresses::kEditorState;
using EditorAddresses::kSelectPart;
using InitMixing_cpp::kPartCount;
using InitMixing_cpp::kSelectPartBar;
using InitMixing_cpp::kSelectTab;

InitMixing::InitMixing(QWidget* parent) : QFrame(parent)
{
    setupUi(this);
    NS_Widgets::CCaptionLayer::install(this);
    // The Enter frame is a picture drawn into the background, not a widget of the form.
    frameEnter = new CExpress(initMixingBackground);
    frameEnter->setObjectName(QStringLiteral("frameEnter"));
    frameEnter->setGeometry(QRect(449, 447, 45, 21));
    frameEnter->setBackgroundPixmap(QPixmap(QStringLiteral(":/img/frul_bak_enter.png")));
    // The frame stands for the old destructive-close window flag.
    setAttribute(Qt::WA_DeleteOnClose);
    NS_Utilities::adjustFont(this);

    // The first choice, made before the connections so that it raises no buttonChanged().
    lstTemplate->setValue(0);
    btnMaster->setChecked(true);
    btnAD->setChecked(true);
    btnsPart->setAllButtonOn(true);
    m_presetFromEditor = false;

    connect(btnClear, SIGNAL(clicked()), this, SLOT(clearClicked()));
    connect(btnAll, SIGNAL(clicked()), this, SLOT(allClicked()));
    connect(btnMaster, SIGNAL(toggled(bool)), this, SLOT(buttonChanged()));
    connect(btnAD, SIGNAL(toggled(bool)), this, SLOT(buttonChanged()));
    connect(btnsPart, SIGNAL(onOffChanged()), this, SLOT(buttonChanged()));
    connect(lstTemplate, SIGNAL(valueChanged(int)), this, SLOT(changedInitializeTemplate()));

    SyncDialogKeys::installDialogShortcuts(this);
    m_enter = std::make_unique<SyncEnterHighlight>(this, frameEnter);
    m_stateLoaded = false;
}

// Defined here, where EnterHighlight.h is included, because destroying the unique_ptr in m_enter
// needs the complete SyncEnterHighlight type.
InitMixing::~InitMixing() = default;

// Only stores the state. The widgets receive it in initialize(), once the template labels exist
// for templateIndex to refer to.
void InitMixing::loadState(const KeepState& state)
{
    m_keptState = state;
    m_stateLoaded = true;
}

void InitMixing::saveState(KeepState& state) const
{
    state.templateIndex = lstTemplate->value();
    // The template index above is saved from the list in either case. If no earlier state was
    // loaded, there is nothing to put back and the preset itself is saved.
    if (m_presetFromEditor && m_stateLoaded)
    {
        // The selection is still the untouched preset of the main window's part: the earlier kept pieces
        // go back unchanged.
        state.master = m_keptState.master;
        std::copy(std::begin(m_keptState.part), std::end(m_keptState.part), std::begin(state.part));
        state.audioInput = m_keptState.audioInput;
        return;
    }
    state.master = btnMaster->isChecked();
    const QList<bool> parts = btnsPart->states();
    for (int i = 0; i < kPartCount; ++i)
        state.part[i] = i < parts.size() && parts.at(i);
    state.audioInput = btnAD->isChecked();
}

void InitMixing::initialize()
{
    R7QIMemAPI* api = memapi();
    if (!api)
        return;
    QMap<unsigned int, QString> templates;
    (void)api->MAPI_getInitializeList(templates);
    QString labels = lstTemplate->labels();
    // The next free list value equals the number of labels already there: with two labels the
    // first template gets value 2 and the next one 3. m_templateKeys leads from that value back to
    // the template's key in accept().
    int n = static_cast<int>(labels.split(QLatin1Char(';')).size());
    for (auto it = templates.cbegin(); it != templates.cend(); ++it)
    {
        labels += QLatin1Char(';') + it.value();
        m_templateKeys.insert(n, it.key());
        ++n;
    }
    lstTemplate->setLabels(labels);

    if (m_stateLoaded)
        lstTemplate->setValue(m_keptState.templateIndex);

    const int tab = api->MAPI_getIndParam(kEditorState, kSelectTab, 0, false, nullptr);
    const int partBar = api->MAPI_getIndParam(kEditorState, kSelectPartBar, 0, false, nullptr);
    // Tab 0 with part bar 1 presets just the part selected in the editor. In the other cases the
    // flag stays false, so a kept state replaces the selection further down.
    if (tab == 0 && partBar == 1)
    {
        btnMaster->setChecked(false);
        btnAD->setChecked(false);
        btnsPart->setAllButtonOn(false);
        m_presetFromEditor = false;
        btnsPart->setOn(true, api->MAPI_getIndParam(kEditorState, kSelectPart, 0, false, nullptr));
        // Set after the last button change, because setOn() can raise onOffChanged() and
        // buttonChanged() would clear the flag again.
        m_presetFromEditor = true;
    }
    else if (tab != 0)
    {
        btnAD->setChecked(true);
    }

    if (!m_presetFromEditor && m_stateLoaded)
    {
        btnMaster->setChecked(m_keptState.master);
        for (int i = 0; i < kPartCount; ++i)
            btnsPart->setOn(m_keptState.part[i], i);
        btnAD->setChecked(m_keptState.audioInput);
    }
}

void InitMixing::terminate() {}

void InitMixing::allOnOff(bool on)
{
    btnMaster->setChecked(on);
    btnAD->setChecked(on);
    btnsPart->setAllButtonOn(on);
    m_presetFromEditor = false;
}

void InitMixing::allClicked()
{
    allOnOff(true);
}

void InitMixing::clearClicked()
{
    allOnOff(false);
}

// Values 0 and 1 work with the button selection. From 2 on the value stands for a template added
// by initialize(), which covers everything, so the buttons are hidden.
bool InitMixing::isSelectPatternTemplate() const
{
    const int value = lstTemplate->value();
    return value != 0 && value != 1;
}

void InitMixing::buttonChanged()
{
    bool any = isSelectPatternTemplate();
    if (!any)
    {
        any = btnMaster->isChecked() || btnAD->isChecked();
        for (bool on : btnsPart->states())
            any = any || on;
    }
    btnStart->setVisible(any);
    frameEnter->setVisible(any);
    // From here on saveState() stores what the buttons show and no longer the earlier kept pieces.
    m_presetFromEditor = false;
}

void InitMixing::changedInitializeTemplate()
{
    const bool visible = !isSelectPatternTemplate();
    btnClear->setVisible(visible);
    btnAll->setVisible(visible);
    btnsPart->setVisible(visible);
    btnMaster->setVisible(visible);
    btnAD->setVisible(visible);
    buttonChanged();
}

void InitMixing::accept()
{
    // buttonChanged() hides the start button when nothing is selected, so an accept() that arrives
    // by another way than the button stops here too.
    if (btnStart->isHidden())
        return;
    const int t = lstTemplate->value();
    const bool pattern = t != 0 && t != 1;
    bool audio[2] = {pattern || btnAD->isChecked(), false};
    bool parts[kPartCount] = {};
    const QList<bool> states = btnsPart->states();
    // A template switches on all 16 parts whatever the hidden buttons say. If the button row
    // reports another number of states, every part stays false.
    if (states.size() == kPartCount)
        for (int i = 0; i < kPartCount; ++i)
            parts[i] = pattern || states.at(i);
    if (!NS_Utilities::mainThreadRunning())
        return;
    R7QIMemAPI* api = memapi();
    if (!api)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    (void)api->MAPI_setUpdatesEnabled(false);
    // The list value is not the template number: value 2 is looked up in m_templateKeys, while the
    // fixed entries pass 0.
    const int number = pattern ? static_cast<int>(m_templateKeys.value(t)) : 0;
    (void)api->MAPI_mixInit(false, t == 1, btnMaster->isChecked(), parts, audio, pattern, number);
    (void)api->MAPI_setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    close();
}

void InitMixing::timerEvent(QTimerEvent* event)
{
    if (!m_enter || !m_enter->timerEvent(event))
        QFrame::timerEvent(event);
}
