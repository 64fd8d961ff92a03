// The MIDI port setup panel: its construction per host kind, the sync rows, the port status, and loading and
// saving the preferences, the port choices included.
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

#include "SetupTestSupport.h"
#include "syncaddon/SetupUpper.h"

namespace setup_upper_test
{

using setup_test_support::Editor;
using setup_test_support::identity;
using setup_test_support::Merged;
using setup_test_support::Port;

const QString kToInstrument = QStringLiteral("PC > Tarnlow A / Tarnlow B");
const QString kFromInstrument = QStringLiteral("Tarnlow A / Tarnlow B > PC");
// The text form of a null QUuid, which is what a saved "Not Assigned" leaves as the port's
// identity.
const QString kNull = QStringLiteral("{00000000-0000-0000-0000-000000000000}");

// One instrument's four ports and its merged entry, and a second instrument's ports.
void twoInstruments(Editor& editor)
{
    // The lists leave out "Not Assigned", which the manager puts first, so the positions used in
    // the tests start at 1 for the first port listed here and 0 means no port.
    auto& names = editor.portNames;
    names.inputs = {{"KORVEL Tarnlow A Port1", "Tarnlow A Port1", identity(11)},
                    {"KORVEL Tarnlow A Port4", "Tarnlow A Port4", identity(14)},
                    {"KORVEL Tarnlow B Port1", "Tarnlow B Port1", identity(21)},
                    {"KORVEL Tarnlow B Port4", "Tarnlow B Port4", identity(24)}};
    // An output's identity number is its input's number plus 100 (14 and 114 for port 4 of the
    // first instrument), so a save that mixes up the two directions stores a visibly wrong
    // identity even though the names are the same.
    names.outputs = {{"KORVEL Tarnlow A Port1", "Tarnlow A Port1", identity(111)},
                     {"KORVEL Tarnlow A Port4", "Tarnlow A Port4", identity(114)},
                     {"KORVEL Tarnlow B Port1", "Tarnlow B Port1", identity(121)},
                     {"KORVEL Tarnlow B Port4", "Tarnlow B Port4", identity(124)}};
    names.vstOutputs = {{"Host Out A", "Host Out A", "host-a"}, {"Host Out B", "Host Out B", "host-b"}};
    // The second entry stands for inputs 3 and 4 and output 4, counted in the lists above, but its
    // output1 of 2 counts in the host port list and means "Host Out B". A standalone test that
    // checks output 1 has to change that number to 3, the position of "KORVEL Tarnlow B Port1"
    // among the outputs.
    names.merged = {{"Tarnlow A", 1, 2, 1, 2}, {"Tarnlow B", 3, 4, 2, 4}};
}

// The panel has no parent, so the returned pointer is its only owner. It is handed the editor's
// raw memory API pointer, so the Editor must outlive it; the tests get this by declaring the
// Editor first.
std::unique_ptr<SetupUpper> makePanel(Editor& editor)
{
    return std::make_unique<SetupUpper>(nullptr, editor.api);
}

// Counts the panel's updatePortEnable signals from now on.
struct SignalCount
{
    // Signals sent while the panel was being built are not counted, so a test that creates this
    // right after makePanel sees only the changes made by loading and by the controls. The
    // connection holds this object's address: the counter must stay where it was built and must
    // not be copied.
    explicit SignalCount(SetupUpper* panel)
    {
        QObject::connect(panel, &SetupUpper::updatePortEnable, panel, [this] { ++count; });
    }
    int count = 0;
};

// The image number of a two-image arrow strip, cut as the Part lays it out: off above, on below.
QImage arrowImage(const QString& path, int number)
{
    // A strip 40 pixels high, for example, gives a height of 20: image 0 starts at row 0 and image
    // 1 at row 20. The conversion to ARGB32 is needed because QImage's comparison also looks at
    // the pixel format, so equal pictures in different formats would count as different.
    const QImage strip(path);
    const int height = strip.height() / 2;
    return strip.copy(0, number * height, strip.width(), height).convertToFormat(QImage::Format_ARGB32);
}

QImage shown(const CExpress* element)
{
    return element->backgroundPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Brought to the same format as background() for the comparison. A path that does not load gives a
// null image, which equals no picture that has pixels.
QImage picture(const QString& path)
{
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

QImage background(const CBgFrame* frame)
{
    return frame->backgroundPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

// --- construction -----------------------------------------------------------------------------------------

TEST(SetupUpperConstruction, StartsInMergedModeWithNoAssignAndTheDeviceNumbersOneToSixteen)
{
    // Nothing is loaded in this test, so it pins what the constructor alone leaves behind. The
    // popups hold the panel's own "No Assign"; the manager's "Not Assigned" appears only once a
    // load has filled them, and later tests use the difference to tell whether a popup was filled.
    Editor editor;
    auto panel = makePanel(editor);
    EXPECT_FALSE(panel->btnUsbDetail->isChecked());
    EXPECT_EQ(panel->stackPortTypeBackground->currentIndex(), 0);
    for (CVPopup* port :
         {panel->lstUSBPort, panel->lstInpPort1, panel->lstInpPort4, panel->lstOutPort1, panel->lstOutPort4})
    {
        EXPECT_EQ(port->labelList(), QStringList{"No Assign"}) << port->objectName().toStdString();
        EXPECT_EQ(port->value(), 0);
        EXPECT_TRUE(port->trim());
        EXPECT_EQ(port->trimLabel(), QString(QChar(0xFB02)));
        EXPECT_TRUE(port->namedAddress().isEmpty());
    }
    const QStringList devices = panel->lstDeviceNumber->labelList();
    ASSERT_EQ(devices.size(), 16);
    EXPECT_EQ(devices.first(), "1");
    EXPECT_EQ(devices.last(), "16");
    // The popup's value counts from 0 while its labels count from 1, so the largest value is 15
    // for the label "16".
    EXPECT_EQ(panel->lstDeviceNumber->maximum(), 15);
    EXPECT_EQ(panel->lstDeviceNumber->popupItems(), 13);
    // Every row starts from the instrument to the computer.
    EXPECT_TRUE(panel->btnMasterPC->isChecked());
    EXPECT_TRUE(panel->btnCurrentPC->isChecked());
    EXPECT_TRUE(panel->btnVoicePC->isChecked());
    EXPECT_EQ(panel->textMasterDirection->text(), kFromInstrument);
    // No port at all: the no-port alert, and the flag went from true to false.
    EXPECT_FALSE(panel->portEnable);
    // The panel is never shown here, so isVisible() would be false for its children whatever their
    // state. isHidden() tells whether the label itself was hidden, which is why the tests ask for
    // that throughout.
    EXPECT_TRUE(panel->lblMessage1->isHidden());
    EXPECT_FALSE(panel->lblMessage2->isHidden());
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 564, 300));
    EXPECT_EQ(panel->lstOutPort4->geometry(), QRect(200, 76, 124, 17));
}

// The three entries come from three objects sharing one log: the client services' port refresh,
// the manager's renew and the memory API's reopening of the ports. The names must be read after
// the refresh and the ports reopened after both, or they would be opened from an old list. As
// construction already writes to the log, tests that check a save clear it first.
TEST(SetupUpperConstruction, WithClientServicesThePortsAreReadAgainAndReopenedInThatOrder)
{
    Editor editor;
    auto panel = makePanel(editor);
    EXPECT_EQ(editor.api->log, (std::vector<std::string>{"update ports", "renew", "ports"}));

    // Without client services the whole chain is skipped, not just the refresh. The renewals are
    // counted apart from the log, so a renewal would show up here by itself.
    Editor alone(VSTHostType::kOtherHost, false);
    auto quiet = makePanel(alone);
    EXPECT_TRUE(alone.api->log.empty());
    EXPECT_EQ(alone.portNames.renewals, 0);
}

// What the form looks like for one host kind: whether the input popup of port 1 is shown, the top
// edge of the merged popup, and the resource paths of the three background pictures. The name
// becomes the suffix of the test's name.
struct HostCase
{
    const char* name;
    int hostType;
    bool input1Shown;
    int mergedY;
    const char* body;
    const char* merged;
    const char* detail;
};

class SetupUpperHost : public testing::TestWithParam<HostCase>
{
};

TEST_P(SetupUpperHost, TheFormFollowsTheHostKind)
{
    const HostCase& c = GetParam();
    Editor editor(c.hostType);
    auto panel = makePanel(editor);
    EXPECT_EQ(!panel->lstInpPort1->isHidden(), c.input1Shown);
    EXPECT_EQ(panel->lstUSBPort->geometry(), QRect(61, c.mergedY, 124, 17));
    EXPECT_EQ(background(panel->setupUpperBackground), picture(c.body));
    EXPECT_EQ(background(panel->usbBackground), picture(c.merged));
    EXPECT_EQ(background(panel->usbDetailBackground), picture(c.detail));
}

// Only the standalone kind shows the input of port 1, and only kind 0 uses the other pictures and
// the lower merged popup at 76. The standalone and the other kind share position and pictures, so
// input1Shown alone tells them apart. The lambda's names must be unique and made of letters,
// digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(
    Hosts, SetupUpperHost,
    testing::Values(HostCase{"integrating", 0, false, 76, ":/img/frul_vst_bak_set_and_sync.png",
                             ":/img/frul_vst_bak_usb.png", ":/img/frul_vst_bak_usb_detail.png"},
                    HostCase{"standalone", 1, true, 34, ":/img/frul_bak_set_and_sync.png",
                             ":/img/frul_bak_usb.png", ":/img/frul_bak_usb_detail.png"},
                    HostCase{"other", 2, false, 34, ":/img/frul_bak_set_and_sync.png",
                             ":/img/frul_bak_usb.png", ":/img/frul_bak_usb_detail.png"}),
    [](const testing::TestParamInfo<HostCase>& info) { return std::string(info.param.name); });

// --- the sync rows ----------------------------------------------------------------------------------------

TEST(SetupUpperRows, TheInstrumentButtonTurnsTheRowAroundAndTheToggleFlipsItBack)
{
    Editor editor;
    auto panel = makePanel(editor);
    // The row is switched on first because the arrow's lower image, number 1, is expected below; a
    // row that is off would show number 0.
    panel->btnCurrent->setChecked(true);
    panel->btnCurrentFerrule->click();
    EXPECT_FALSE(panel->btnCurrentPC->isChecked());
    EXPECT_EQ(panel->textCurrentDirection->text(), kToInstrument);
    EXPECT_EQ(shown(panel->labelCurrentDirection), arrowImage(":/img/frul_nsw_set_icon_r.png", 1));

    // The toggle acts on pressed, not on clicked, so the signal is sent directly. It turns round
    // whatever direction the row has: the first press goes back to the computer, the second to the
    // instrument again.
    emit panel->btnCurrentToggle->pressed();
    EXPECT_TRUE(panel->btnCurrentPC->isChecked());
    EXPECT_EQ(panel->textCurrentDirection->text(), kFromInstrument);
    EXPECT_EQ(shown(panel->labelCurrentDirection), arrowImage(":/img/frul_nsw_set_icon_l.png", 1));
    emit panel->btnCurrentToggle->pressed();
    EXPECT_TRUE(panel->btnCurrentFerrule->isChecked());
    EXPECT_EQ(panel->textCurrentDirection->text(), kToInstrument);
    // The other rows did not move.
    EXPECT_TRUE(panel->btnMasterPC->isChecked());
    EXPECT_TRUE(panel->btnVoicePC->isChecked());
}

// Two things choose the arrow independently: the direction picks the file (_l from the instrument,
// _r towards it) and the row's switch picks the half of the strip. The row starts in the
// constructor's direction, from the instrument, hence _l in the first check.
TEST(SetupUpperRows, ARowThatIsOffShowsTheOffImageInEitherDirection)
{
    Editor editor;
    auto panel = makePanel(editor);
    panel->btnVoice->setChecked(false);
    EXPECT_EQ(shown(panel->labelVoiceDirection), arrowImage(":/img/frul_nsw_set_icon_l.png", 0));
    panel->btnVoiceFerrule->click();
    EXPECT_EQ(shown(panel->labelVoiceDirection), arrowImage(":/img/frul_nsw_set_icon_r.png", 0));
    panel->btnVoice->setChecked(true);
    EXPECT_EQ(shown(panel->labelVoiceDirection), arrowImage(":/img/frul_nsw_set_icon_r.png", 1));
    EXPECT_TRUE(panel->btnVoiceFerrule->isChecked()) << "switching the row on keeps its direction";
}

// --- loading and saving the sync settings ----------------------------------------------------------------

TEST(SetupUpperPrefs, FreshPreferencesLoadAsTheirDefaults)
{
    Editor editor;
    auto panel = makePanel(editor);
    // The defaults differ from the state after construction: the master and current rows now point
    // to the instrument, where the constructor had them pointing to the computer. These checks
    // therefore fail if the load leaves the directions alone.
    panel->loadPrefsFromMemAPI();
    EXPECT_FALSE(panel->btnUsbDetail->isChecked());
    EXPECT_EQ(panel->lstDeviceNumber->value(), 0);
    EXPECT_EQ(panel->lstDeviceNumber->shownText(), "1");
    EXPECT_TRUE(panel->btnMaster->isChecked());
    EXPECT_TRUE(panel->btnMasterFerrule->isChecked());
    EXPECT_EQ(panel->textMasterDirection->text(), kToInstrument);
    EXPECT_TRUE(panel->btnCurrent->isChecked());
    EXPECT_TRUE(panel->btnCurrentFerrule->isChecked());
    EXPECT_FALSE(panel->btnVoice->isChecked());
    EXPECT_TRUE(panel->btnVoicePC->isChecked());
    EXPECT_EQ(panel->textVoiceDirection->text(), kFromInstrument);
    EXPECT_TRUE(panel->btnAutoStart->isChecked());
}

// The load comes first so that the controls left untouched have known values: the current row
// stays on and points to the instrument.
TEST(SetupUpperPrefs, SavingWritesTheControlsAndDeviceSixteenIsFifteen)
{
    Editor editor;
    auto panel = makePanel(editor);
    panel->loadPrefsFromMemAPI();
    panel->lstDeviceNumber->setValue(15);
    EXPECT_EQ(panel->lstDeviceNumber->shownText(), "16");
    panel->btnMaster->setChecked(false);
    panel->btnMasterPC->click();
    panel->btnVoice->setChecked(true);
    panel->btnVoiceFerrule->click();
    panel->btnAutoStart->setChecked(false);
    panel->btnUsbDetail->setChecked(true);
    EXPECT_TRUE(panel->savePrefsToMemAPI());

    const auto& prefs = *editor.prefs;
    EXPECT_EQ(prefs.getProperty(0), QVariant(15));
    EXPECT_EQ(prefs.getProperty(521), QVariant(1));
    // The values of 560 to 565 match the three rows in order, each as its switch followed by
    // whether the computer button is checked: master off and from the instrument gives false and
    // true, current and voice on and towards the instrument give true and false. 566 then matches
    // the auto start button.
    EXPECT_EQ(prefs.getProperty(560), QVariant(false));
    EXPECT_EQ(prefs.getProperty(561), QVariant(true));
    EXPECT_EQ(prefs.getProperty(562), QVariant(true));
    EXPECT_EQ(prefs.getProperty(563), QVariant(false));
    EXPECT_EQ(prefs.getProperty(564), QVariant(true));
    EXPECT_EQ(prefs.getProperty(565), QVariant(false));
    EXPECT_EQ(prefs.getProperty(566), QVariant(false));
    EXPECT_FALSE(editor.isSet(573)) << "the standalone program's port mode stays as it was";
}

TEST(SetupUpperPrefs, AStoredPortModeOtherThanMergedOrDetailStopsTheLoad)
{
    // The ports, the device number 7 and the merged entry are all there to be loaded, so a load
    // that went on despite mode 2 would show it in the device popup, in the merged list and in a
    // signal. The mode is thus checked before any control is changed.
    Editor editor;
    twoInstruments(editor);
    (void)editor.prefs->setProperty(521, 2);
    (void)editor.prefs->setProperty(0, 7);
    (void)editor.prefs->setProperty(526, "Tarnlow A");
    auto panel = makePanel(editor);
    SignalCount changes(panel.get());
    panel->loadPrefsFromMemAPI();
    EXPECT_EQ(panel->lstDeviceNumber->value(), 0);
    EXPECT_EQ(panel->lstUSBPort->labelList(), QStringList{"No Assign"});
    EXPECT_EQ(changes.count, 0);

    // The standalone program reads its own mode.
    Editor standalone(VSTHostType::kStandaloneHost);
    (void)standalone.prefs->setProperty(573, QStringLiteral("3"));
    (void)standalone.prefs->setProperty(0, 7);
    // The standalone program keeps its mode under 573 and as text, so "3" stops the load and "1"
    // means detail. The same panel then loads without being rebuilt: a stopped load leaves nothing
    // behind that blocks the next one. No ports are listed here, and the device number loads all
    // the same.
    auto other = makePanel(standalone);
    other->loadPrefsFromMemAPI();
    EXPECT_EQ(other->lstDeviceNumber->value(), 0);
    (void)standalone.prefs->setProperty(573, QStringLiteral("1"));
    other->loadPrefsFromMemAPI();
    EXPECT_EQ(other->lstDeviceNumber->value(), 7);
    EXPECT_TRUE(other->btnUsbDetail->isChecked());
}

// Only the memory API's pointer is cleared, and that before the panel is built, so construction
// has to cope with it too. Ports are listed, yet the popup keeps the constructor's "No Assign",
// which shows that the load gave up before filling it.
TEST(SetupUpperPrefs, WithoutPreferencesNothingLoadsAndTheSaveReportsFailure)
{
    Editor editor;
    twoInstruments(editor);
    editor.api->prefs = nullptr;
    auto panel = makePanel(editor);
    panel->loadPrefsFromMemAPI();
    EXPECT_EQ(panel->lstUSBPort->labelList(), QStringList{"No Assign"});
    EXPECT_FALSE(panel->portEnable);
    EXPECT_FALSE(panel->lblMessage2->isHidden());
    EXPECT_FALSE(panel->savePrefsToMemAPI());
}

// --- port status ------------------------------------------------------------------------------------------

TEST(SetupUpperStatus, AChosenMergedEntryMakesThePortsUsableAndTheSignalFollowsEachChange)
{
    // The signal tells of a change in portEnable, not of each choice. Construction leaves the flag
    // false, so loading a present entry sends the first signal, moving to another present entry
    // sends none, and moving to "Not Assigned" sends the second.
    Editor editor;
    twoInstruments(editor);
    (void)editor.prefs->setProperty(526, "Tarnlow B");
    auto panel = makePanel(editor);
    SignalCount changes(panel.get());
    panel->loadPrefsFromMemAPI();
    EXPECT_EQ(panel->lstUSBPort->labelList(), (QStringList{"Not Assigned", "Tarnlow A", "Tarnlow B"}));
    EXPECT_EQ(panel->lstUSBPort->value(), 2);
    EXPECT_TRUE(panel->portEnable);
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(panel->lblMessage1->isHidden());
    EXPECT_TRUE(panel->lblMessage2->isHidden());
    EXPECT_EQ(panel->lstUSBPort->foregroundColor(), QColor(204, 102, 0));

    panel->lstUSBPort->setValue(1);
    EXPECT_EQ(changes.count, 1) << "still usable: no signal";
    panel->lstUSBPort->setValue(0);
    EXPECT_FALSE(panel->portEnable);
    EXPECT_EQ(changes.count, 2);
    EXPECT_FALSE(panel->lblMessage2->isHidden());

    // The detail page is judged by its own popups, without a reload.
    panel->btnUsbDetail->setChecked(true);
    // Switching the page judges the ports again at once. The flag was already false and the detail
    // popups hold "Not Assigned", so no signal is added here and the count is still 2 until both
    // popups are set.
    EXPECT_EQ(panel->stackPortTypeBackground->currentIndex(), 1);
    EXPECT_FALSE(panel->portEnable);
    panel->lstInpPort4->setValue(2);
    EXPECT_FALSE(panel->portEnable) << "both port 4 popups are needed";
    // Input 2 belongs to the first instrument and output 4 to the second: the check asks that each
    // port 4 popup has a present port, not that the two belong together.
    panel->lstOutPort4->setValue(4);
    EXPECT_TRUE(panel->portEnable);
    EXPECT_EQ(changes.count, 3);
    panel->btnUsbDetail->setChecked(false);
    EXPECT_FALSE(panel->portEnable) << "the merged popup still shows Not Assigned";
}

// Input 1 is missing because neither its identity 99 nor its name under 571 is listed. Both port 4
// identities are present, and they suffice without their stored names. Output 1 has nothing stored
// at all, which does not count against the ports either.
TEST(SetupUpperStatus, AMissingPort1IsRedButOnlyThePort4PopupsDecide)
{
    Editor editor(VSTHostType::kStandaloneHost);
    twoInstruments(editor);
    (void)editor.prefs->setProperty(573, QStringLiteral("1"));
    (void)editor.prefs->setProperty(569, identity(99));
    (void)editor.prefs->setProperty(571, "KORVEL Tarnlow C Port1");
    (void)editor.prefs->setProperty(574, identity(14));
    (void)editor.prefs->setProperty(575, identity(114));
    auto panel = makePanel(editor);
    panel->loadPrefsFromMemAPI();
    // The mark goes before the short form of the stored name: "KORVEL Tarnlow C Port1" loses its
    // first word.
    EXPECT_EQ(panel->lstInpPort1->shownText(), "! Tarnlow C Port1");
    EXPECT_EQ(panel->lstInpPort1->foregroundColor(), QColor(255, 0, 0));
    EXPECT_TRUE(panel->portEnable);
    EXPECT_TRUE(panel->lblMessage1->isHidden());
    EXPECT_TRUE(panel->lblMessage2->isHidden());
}

// A present port may carry "!" anywhere in its name: it is drawn red, but only the entry that the panel adds
// for a stored port that is not present counts as missing.
TEST(SetupUpperStatus, APresentPortWhoseNameHoldsAnExclamationMarkIsNotMissing)
{
    Editor editor;
    twoInstruments(editor);
    // Full and short name are equal here, so the "!" shows up in the popup exactly as it does in
    // the panel's own mark. The colour goes by the text, but the port status must go by whether
    // the panel added the entry; judging it by the text would report this present port as missing.
    editor.portNames.inputs[1] = {"! Tarnlow A Port4", "! Tarnlow A Port4", identity(14)};
    editor.portNames.merged[0].name = "! Tarnlow A";
    (void)editor.prefs->setProperty(521, 1);
    (void)editor.prefs->setProperty(522, identity(14));
    (void)editor.prefs->setProperty(523, identity(114));
    (void)editor.prefs->setProperty(526, "! Tarnlow A");
    auto panel = makePanel(editor);
    panel->loadPrefsFromMemAPI();
    EXPECT_EQ(panel->lstInpPort4->shownText(), "! Tarnlow A Port4");
    EXPECT_EQ(panel->lstInpPort4->foregroundColor(), QColor(255, 0, 0));
    EXPECT_TRUE(panel->portEnable);
    EXPECT_TRUE(panel->lblMessage1->isHidden());

    // The merged popup was filled by the same load although the stored mode was detail: a load
    // fills both pages, so switching between them needs no reload.
    panel->btnUsbDetail->setChecked(false);
    EXPECT_EQ(panel->lstUSBPort->value(), 1);
    EXPECT_TRUE(panel->portEnable);
    EXPECT_TRUE(panel->lblMessage1->isHidden());
}

// --- the port popups --------------------------------------------------------------------------------------

TEST(SetupUpperPorts, AMissingStoredPortShowsRedAndSelectedAndSavingKeepsItsPreferences)
{
    Editor editor;
    twoInstruments(editor);
    (void)editor.prefs->setProperty(521, 1);
    (void)editor.prefs->setProperty(522, identity(34));
    (void)editor.prefs->setProperty(524, "KORVEL Tarnlow C Port4");
    (void)editor.prefs->setProperty(523, identity(114));
    (void)editor.prefs->setProperty(525, "KORVEL Tarnlow A Port4");
    auto panel = makePanel(editor);
    panel->loadPrefsFromMemAPI();
    // "Not Assigned" and the four present ports take 0 to 4, so the entry added for the missing
    // port is number 5 and the list has six entries.
    const QStringList labels = panel->lstInpPort4->labelList();
    ASSERT_EQ(labels.size(), 6);
    EXPECT_EQ(labels.last(), "! Tarnlow C Port4");
    EXPECT_EQ(panel->lstInpPort4->value(), 5);
    EXPECT_EQ(panel->lstInpPort4->foregroundColor(), QColor(255, 0, 0));
    EXPECT_EQ(panel->lstOutPort4->value(), 2);
    EXPECT_FALSE(panel->portEnable);
    // The two messages exclude each other: the first is for a chosen port that is missing, the
    // second for no port chosen.
    EXPECT_FALSE(panel->lblMessage1->isHidden());
    EXPECT_TRUE(panel->lblMessage2->isHidden());

    // Construction has already logged its own steps, so the log is emptied to hold only what the
    // save does.
    editor.api->log.clear();
    EXPECT_TRUE(panel->savePrefsToMemAPI());
    EXPECT_EQ(editor.text(522), identity(34));
    EXPECT_EQ(editor.text(524), "KORVEL Tarnlow C Port4");
    EXPECT_EQ(editor.text(523), identity(114));
    EXPECT_EQ(editor.api->log, std::vector<std::string>{"ports"})
        << "nothing changed: the editor stays online";

    // Picking a present port stores it.
    panel->lstInpPort4->setValue(4);
    // The entry of the missing port is still in the list, but it is no longer the chosen one, so
    // the save now replaces both the identity and the name it had kept before.
    EXPECT_TRUE(panel->portEnable);
    EXPECT_TRUE(panel->savePrefsToMemAPI());
    EXPECT_EQ(editor.text(522), identity(24));
    EXPECT_EQ(editor.text(524), "KORVEL Tarnlow B Port4");
}

// The identity 77 is unknown, but the name leads to the fourth input, so the port is found
// although its identity has changed. An entry for a missing port is added only when both fail. The
// mode is left at merged, and the detail popup is filled even so.
TEST(SetupUpperPorts, AStoredPortFoundByItsNameIsSelectedWithoutAMissingEntry)
{
    Editor editor;
    twoInstruments(editor);
    (void)editor.prefs->setProperty(522, identity(77));
    (void)editor.prefs->setProperty(524, "KORVEL Tarnlow B Port4");
    auto panel = makePanel(editor);
    panel->loadPrefsFromMemAPI();
    EXPECT_EQ(panel->lstInpPort4->labelList().size(), 5);
    EXPECT_EQ(panel->lstInpPort4->value(), 4);
    EXPECT_EQ(panel->lstInpPort4->shownText(), "Tarnlow B Port4");
}

// The stored text "Not Assigned" must be taken as entry 0 when it is read back. Treated like the
// name of any other port without a valid identity, it would come back as a sixth, missing entry.
TEST(SetupUpperPorts, NotAssignedStoresItsNameAndTheNullIdentityAndLoadsBackAsEntryZero)
{
    Editor editor;
    twoInstruments(editor);
    (void)editor.prefs->setProperty(521, 1);
    (void)editor.prefs->setProperty(522, identity(14));
    (void)editor.prefs->setProperty(524, "KORVEL Tarnlow A Port4");
    auto panel = makePanel(editor);
    panel->loadPrefsFromMemAPI();
    // The rest means something only if the stored port was really selected, since the change to 0
    // is what the save has to write.
    ASSERT_EQ(panel->lstInpPort4->value(), 2);
    panel->lstInpPort4->setValue(0);
    EXPECT_TRUE(panel->savePrefsToMemAPI());
    EXPECT_EQ(editor.text(522), kNull);
    EXPECT_EQ(editor.text(524), "Not Assigned");

    auto again = makePanel(editor);
    again->loadPrefsFromMemAPI();
    EXPECT_EQ(again->lstInpPort4->value(), 0);
    EXPECT_EQ(again->lstInpPort4->labelList().size(), 5) << "no missing entry for Not Assigned";
}

TEST(SetupUpperPorts, DetailPopupsStorePortsOfTheUsbOrderAndTheHostPortByItsIdentifier)
{
    Editor editor;
    twoInstruments(editor);
    // USB order: the second instrument first.
    editor.portNames.usbOrder[0] = {3, 4, 1, 2};
    editor.portNames.usbOrder[1] = {3, 4, 1, 2};
    // The orders are for the inputs, the outputs and the host ports. The last one swaps the two
    // host ports, so its position 1 is "Host Out B".
    editor.portNames.usbOrder[2] = {2, 1};
    (void)editor.prefs->setProperty(521, 1);
    auto panel = makePanel(editor);
    panel->loadPrefsFromMemAPI();
    EXPECT_EQ(panel->lstInpPort4->labelList(),
              (QStringList{"Not Assigned", "Tarnlow B Port1", "Tarnlow B Port4", "Tarnlow A Port1",
                           "Tarnlow A Port4"}));
    EXPECT_EQ(panel->lstOutPort1->labelList(), (QStringList{"Not Assigned", "Host Out B", "Host Out A"}));
    // Positions here count in USB order. Input 2 is manager position 4, identity 24; output 4 is
    // manager position 2, identity 114; host port 2 is manager position 1, "host-a". A save that
    // read them in manager order would store 14, 124 and "host-b" instead.
    panel->lstInpPort4->setValue(2);
    panel->lstOutPort4->setValue(4);
    panel->lstOutPort1->setValue(2);
    EXPECT_TRUE(panel->savePrefsToMemAPI());
    EXPECT_EQ(editor.text(522), identity(24));
    EXPECT_EQ(editor.text(524), "KORVEL Tarnlow B Port4");
    EXPECT_EQ(editor.text(523), identity(114));
    EXPECT_EQ(editor.text(525), "KORVEL Tarnlow A Port4");
    EXPECT_EQ(editor.text(558), "host-a");
    EXPECT_EQ(editor.text(12), "Host Out A");
    EXPECT_FALSE(editor.isSet(526)) << "detail saving leaves the merged entry";
    // These keys belong to the standalone program's port choice, which a save under another host
    // must leave unset.
    for (int key : {569, 570, 571, 572, 574, 575, 576, 577, 578})
        EXPECT_FALSE(editor.isSet(key)) << key;
}

TEST(SetupUpperPorts, AHostPortThatIsGoneShowsAsMissingAndOneFoundByItsNameIsSelected)
{
    Editor editor;
    twoInstruments(editor);
    (void)editor.prefs->setProperty(521, 1);
    (void)editor.prefs->setProperty(558, "host-c");
    (void)editor.prefs->setProperty(12, "Host Out C");
    auto panel = makePanel(editor);
    panel->loadPrefsFromMemAPI();
    EXPECT_EQ(panel->lstOutPort1->labelList(),
              (QStringList{"Not Assigned", "Host Out A", "Host Out B", "! Host Out C"}));
    EXPECT_EQ(panel->lstOutPort1->value(), 3);
    EXPECT_EQ(panel->lstOutPort1->foregroundColor(), QColor(255, 0, 0));
    // As with the other popups, saving while the added entry is selected keeps the stored
    // identifier and name, so the choice returns when the host offers the port again.
    EXPECT_TRUE(panel->savePrefsToMemAPI());
    EXPECT_EQ(editor.text(558), "host-c");
    EXPECT_EQ(editor.text(12), "Host Out C");

    // The host renamed its identifier; the name still finds the port.
    (void)editor.prefs->setProperty(558, "host-b-old");
    (void)editor.prefs->setProperty(12, "Host Out B");
    // Loading again into the same panel builds the list anew: the entry added for "Host Out C" is
    // gone, leaving "Not Assigned" and the two host ports.
    panel->loadPrefsFromMemAPI();
    EXPECT_EQ(panel->lstOutPort1->labelList().size(), 3);
    EXPECT_EQ(panel->lstOutPort1->value(), 2);
}

TEST(SetupUpperPorts, MergedSavingStoresTheEntryAndThePortsItStandsFor)
{
    // For one host kind, the texts that must be stored after the save and the keys that must still
    // have no value, so that a write to the other kind's keys is noticed as well.
    struct Case
    {
        int hostType;
        std::vector<std::pair<int, QString>> expected;
        std::vector<int> untouched;
    };
    // The standalone program stores an identity and a full name for each of the four ports. The
    // other host stores port 4 in both directions and takes output 1 from the host port list,
    // under 558 and 12; it stores no input of port 1, so 569 and 571 are among its untouched keys.
    const std::vector<Case> cases = {
        {VSTHostType::kStandaloneHost,
         {{578, "Tarnlow B"},
          {569, identity(21)},
          {571, "KORVEL Tarnlow B Port1"},
          {574, identity(24)},
          {576, "KORVEL Tarnlow B Port4"},
          {570, identity(121)},
          {572, "KORVEL Tarnlow B Port1"},
          {575, identity(124)},
          {577, "KORVEL Tarnlow B Port4"}},
         {526, 522, 523, 558, 12}},
        {VSTHostType::kOtherHost,
         {{526, "Tarnlow B"},
          {522, identity(24)},
          {524, "KORVEL Tarnlow B Port4"},
          {558, "host-b"},
          {12, "Host Out B"},
          {523, identity(124)},
          {525, "KORVEL Tarnlow B Port4"}},
         {578, 569, 570, 571, 572, 574, 575}},
    };
    for (const Case& c : cases)
    {
        Editor editor(c.hostType);
        twoInstruments(editor);
        // In the standalone program the output of port 1 is a position of the output list.
        if (c.hostType == VSTHostType::kStandaloneHost)
            editor.portNames.merged[1].output1 = 3;
        // The detail lists in another order than the manager's, which merged saving must not use.
        editor.portNames.usbOrder[0] = {4, 3, 2, 1};
        // A merged entry's positions count in manager order. Its input 4 at position 4 is identity
        // 24, but position 4 of this reversed USB order is manager position 1, identity 11, so
        // using the wrong list shows at once.
        editor.portNames.usbOrder[1] = {4, 3, 2, 1};
        auto panel = makePanel(editor);
        panel->loadPrefsFromMemAPI();
        panel->lstUSBPort->setValue(2);
        EXPECT_TRUE(panel->savePrefsToMemAPI());
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(editor.text(key), value) << "host " << c.hostType << " key " << key;
        for (int key : c.untouched)
            EXPECT_FALSE(editor.isSet(key)) << "host " << c.hostType << " key " << key;
    }
}

// Unlike a missing port in the detail popups, a missing merged entry keeps its whole stored text
// after the mark. The save leaves the entry and its port identities alone but still returns true,
// as its answer concerns the ports being reopened, not whether anything was written.
TEST(SetupUpperPorts, AMissingMergedEntryShowsItsFullTextAndSavingWritesNothing)
{
    Editor editor;
    twoInstruments(editor);
    (void)editor.prefs->setProperty(526, "KORVEL Tarnlow C");
    (void)editor.prefs->setProperty(522, identity(34));
    auto panel = makePanel(editor);
    panel->loadPrefsFromMemAPI();
    EXPECT_EQ(panel->lstUSBPort->labelList().last(), "! KORVEL Tarnlow C");
    EXPECT_EQ(panel->lstUSBPort->value(), 3);
    EXPECT_EQ(panel->lstUSBPort->foregroundColor(), QColor(255, 0, 0));
    EXPECT_FALSE(panel->lblMessage1->isHidden());
    EXPECT_FALSE(panel->portEnable);
    EXPECT_TRUE(panel->savePrefsToMemAPI());
    EXPECT_EQ(editor.text(526), "KORVEL Tarnlow C");
    EXPECT_EQ(editor.text(522), identity(34));
}

// Both host kinds that hide the popup are run. It keeps the constructor's "No Assign" even in
// detail mode with inputs listed, and the save must not turn that idle value into a stored port.
TEST(SetupUpperPorts, OtherHostsNeitherFillNorSaveTheInputOfPort1)
{
    for (int host : {VSTHostType::kDAWHost, VSTHostType::kOtherHost})
    {
        Editor editor(host);
        twoInstruments(editor);
        (void)editor.prefs->setProperty(521, 1);
        auto panel = makePanel(editor);
        panel->loadPrefsFromMemAPI();
        EXPECT_EQ(panel->lstInpPort1->labelList(), QStringList{"No Assign"}) << host;
        panel->lstInpPort4->setValue(2);
        panel->lstOutPort4->setValue(2);
        EXPECT_TRUE(panel->savePrefsToMemAPI());
        EXPECT_FALSE(editor.isSet(569)) << host;
        EXPECT_FALSE(editor.isSet(571)) << host;
        EXPECT_EQ(editor.text(522), identity(14));
    }
}

// Port names are listed in labels joined by ";": a name holding one must neither split its entry nor move
// the ports after it.
TEST(SetupUpperPorts, ANameWithASemicolonKeepsEveryEntryInItsPlace)
{
    Editor editor;
    twoInstruments(editor);
    editor.portNames.inputs[0] = {"KORVEL Tarnlow A;1 Port1", "Tarnlow A;1 Port1", identity(11)};
    editor.portNames.merged[0].name = "Tarnlow A;1";
    (void)editor.prefs->setProperty(521, 1);
    auto panel = makePanel(editor);
    panel->loadPrefsFromMemAPI();
    // The semicolon is dropped from the label, so the popup still has one entry per port. Were it
    // kept, "Tarnlow A;1 Port1" would become two entries, position 2 would be its second half, and
    // choosing it would no longer mean identity 14.
    EXPECT_EQ(panel->lstInpPort4->labelList(),
              (QStringList{"Not Assigned", "Tarnlow A1 Port1", "Tarnlow A Port4", "Tarnlow B Port1",
                           "Tarnlow B Port4"}));
    EXPECT_EQ(panel->lstUSBPort->labelList(), (QStringList{"Not Assigned", "Tarnlow A1", "Tarnlow B"}));
    panel->lstInpPort4->setValue(2);
    panel->lstOutPort4->setValue(2);
    EXPECT_TRUE(panel->savePrefsToMemAPI());
    EXPECT_EQ(editor.text(522), identity(14));
    EXPECT_EQ(editor.text(524), "KORVEL Tarnlow A Port4");

    // The merged entry is stored as the manager lists it.
    panel->btnUsbDetail->setChecked(false);
    // The stored text comes from the manager's list, not from the label "Tarnlow A1". The later
    // load must compare it with the manager's texts too, or the present entry would be taken for a
    // missing one.
    panel->lstUSBPort->setValue(1);
    EXPECT_TRUE(panel->savePrefsToMemAPI());
    EXPECT_EQ(editor.text(526), "Tarnlow A;1");
    auto again = makePanel(editor);
    again->loadPrefsFromMemAPI();
    EXPECT_EQ(again->lstUSBPort->value(), 1);
    EXPECT_TRUE(again->portEnable);
}

// The popup is not refilled when the manager's list changes, so the save has to find the chosen
// entry by its text. After the swap "Tarnlow B" is at position 1; going by the popup's old
// position 2 would store the first instrument with identity 14.
TEST(SetupUpperPorts, AMergedListThatChangedBeforeTheSaveIsLookedUpAgain)
{
    Editor editor;
    twoInstruments(editor);
    auto panel = makePanel(editor);
    panel->loadPrefsFromMemAPI();
    panel->lstUSBPort->setValue(2);
    // The second instrument moves in front of the first.
    std::swap(editor.portNames.merged[0], editor.portNames.merged[1]);
    EXPECT_TRUE(panel->savePrefsToMemAPI());
    EXPECT_EQ(editor.text(526), "Tarnlow B");
    EXPECT_EQ(editor.text(522), identity(24));

    // Unplugged: the entry has gone, nothing is written.
    Editor unplugged;
    twoInstruments(unplugged);
    auto other = makePanel(unplugged);
    other->loadPrefsFromMemAPI();
    other->lstUSBPort->setValue(2);
    unplugged.portNames.merged.pop_back();
    // The chosen entry is in the popup but no longer in the manager's list. The save must not take
    // its ports from a position that has ceased to exist, so it writes no port preference and
    // still reopens the ports, answering true.
    EXPECT_TRUE(other->savePrefsToMemAPI());
    EXPECT_FALSE(unplugged.isSet(526));
    EXPECT_FALSE(unplugged.isSet(522));
    EXPECT_FALSE(unplugged.isSet(523));
}

// A present port that reads like the mark of a missing one is another port: the stored port is still shown
// as missing, and saving does not store the present one in its place.
TEST(SetupUpperPorts, AStoredAbsentPortIsNeverReplacedByAPresentPortNamedLikeItsMark)
{
    Editor editor;
    twoInstruments(editor);
    // The fourth input now reads exactly like the mark the panel makes for the stored "KORVEL
    // Tarnlow C Port4", so positions 4 and 5 show the same text. Only the position tells them
    // apart: choosing by text would land on 4, and the save would replace identity 34 by 24.
    editor.portNames.inputs[3] = {"! Tarnlow C Port4", "! Tarnlow C Port4", identity(24)};
    (void)editor.prefs->setProperty(521, 1);
    (void)editor.prefs->setProperty(522, identity(34));
    (void)editor.prefs->setProperty(524, "KORVEL Tarnlow C Port4");
    auto panel = makePanel(editor);
    panel->loadPrefsFromMemAPI();
    EXPECT_EQ(panel->lstInpPort4->labelList().size(), 6);
    EXPECT_EQ(panel->lstInpPort4->value(), 5);
    EXPECT_FALSE(panel->lblMessage1->isHidden());
    EXPECT_TRUE(panel->savePrefsToMemAPI());
    EXPECT_EQ(editor.text(522), identity(34));
}

// --- going offline ----------------------------------------------------------------------------------------

TEST(SetupUpperOffline, AChangedPort4IdentityTakesTheEditorOfflineBeforeThePortsReopen)
{
    // merged is used only when detail is false and the four positions only when it is true. They
    // count in manager order, as no USB order is set. offline says whether the save must take the
    // editor offline.
    struct Case
    {
        const char* name;
        bool detail;
        int merged;
        int input1;
        int input4;
        int output1;
        int output4;
        bool offline;
    };
    // Stored: the first instrument, merged.
    const std::vector<Case> cases = {
        {"unchanged merged", false, 1, 0, 0, 0, 0, false},
        {"other instrument", false, 2, 0, 0, 0, 0, true},
        {"port 1 only", true, 0, 3, 2, 3, 2, false},
        {"input 4", true, 0, 1, 4, 1, 2, true},
        {"output 4", true, 0, 1, 2, 1, 4, true},
        {"detail with the same ports", true, 0, 1, 2, 1, 2, false},
    };
    // Only a change in either port 4 identity counts. Input 3 and output 3 are other ports for
    // port 1 and do not matter, and switching from merged to detail with the same ports is no
    // change. Choosing the second merged entry changes 14 to 24 and 114 to 124.
    for (const Case& c : cases)
    {
        Editor editor(VSTHostType::kStandaloneHost);
        twoInstruments(editor);
        (void)editor.prefs->setProperty(578, "Tarnlow A");
        (void)editor.prefs->setProperty(569, identity(11));
        (void)editor.prefs->setProperty(570, identity(111));
        (void)editor.prefs->setProperty(574, identity(14));
        (void)editor.prefs->setProperty(575, identity(114));
        auto panel = makePanel(editor);
        panel->loadPrefsFromMemAPI();
        panel->btnUsbDetail->setChecked(c.detail);
        if (c.detail)
        {
            panel->lstInpPort1->setValue(c.input1);
            panel->lstInpPort4->setValue(c.input4);
            panel->lstOutPort1->setValue(c.output1);
            panel->lstOutPort4->setValue(c.output4);
        }
        else
            panel->lstUSBPort->setValue(c.merged);
        editor.api->log.clear();
        EXPECT_TRUE(panel->savePrefsToMemAPI()) << c.name;
        // The entry reads element 220, parameter 4, channel 0, value 0, then the flags in
        // hexadecimal and the action. The whole log is compared, so the order counts: the
        // parameter has to be set before the ports are reopened.
        const std::vector<std::string> expected =
            c.offline ? std::vector<std::string>{"set 220/4/0=0 ffffffff 1", "ports"}
                      : std::vector<std::string>{"ports"};
        EXPECT_EQ(editor.api->log, expected) << c.name;
        // A second save of the same choice keeps the editor online.
        editor.api->log.clear();
        // The first save has already put the new identities into the preferences, and the
        // comparison is made against those, so the second finds no difference.
        EXPECT_TRUE(panel->savePrefsToMemAPI()) << c.name;
        EXPECT_EQ(editor.api->log, std::vector<std::string>{"ports"}) << c.name;
    }
}

TEST(SetupUpperOffline, TheSaveAnswersWhetherTheMemoryApiTookThePorts)
{
    Editor editor;
    auto panel = makePanel(editor);
    // As an int, 0x80000008 is -2147483640. The sign decides: a negative result is a failure,
    // while the 1 used below is a success, which a comparison with zero would get wrong.
    editor.api->portsResult = static_cast<int>(0x80000008u);
    EXPECT_FALSE(panel->savePrefsToMemAPI());
    editor.api->portsResult = 1;
    EXPECT_TRUE(panel->savePrefsToMemAPI());
}

} // namespace setup_upper_test
