// The VSTi setup dialog over the product memory API's plug-in connection (a host that lists audio ports and
// records the ports it is given) and the editor's real preferences: the lists and their "! " marks, who keeps
// a port shown twice, what OK hands over and stores, the remembered ports, no port list, the ";" in host port
// names, Clear, Cancel and the keys, the pulse behind OK, the form and its picture.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "SetupTestSupport.h"
#include "SyncTestSupport.h"
#include "syncaddon/EnterHighlight.h"
#include "syncaddon/SetupVSTi.h"
#include "syncaddon/SyncInitIEditorExtensions.h"
#include "utilities/Helpers.h"

namespace setup_vsti_test
{

using Identifiers = std::vector<std::string>;

// The plug-in connection of a host that offers audio ports (none at all when ports is null) and records
// every list of four port identifiers it is handed.
class AudioHost final : public VstIVstConnect
{
public:
    void writeMidi(const void*, std::int32_t) override {}
    std::vector<VSTiAudioPort::AudioPortInfo>* getAudioPortList() override
    {
        return listed ? &ports : nullptr;
    }
    void setAudioPortList(const char** ids) override { given.push_back({ids[0], ids[1], ids[2], ids[3]}); }
    std::vector<VSTiMidiPort::MidiOutPortInfo>* getMidiOutPortList() override { return nullptr; }
    void setMidiOutPort(const char*) override {}
    void editorPartSyncMidiCh(std::uint32_t) override {}
    void storeUserBank(VoiceBank::Bank, std::int32_t) override {}
    void keyMouseEventNotification(std::int32_t, std::uint32_t) override {}
    void valueChangedNotification(std::uint32_t) override {}
    void changeLatencyTrigger() override {}
    bool isAudioPortConnectNecessaryHost() override { return true; }
    VSTHostType::HostType getVSTHostType() override { return VSTHostType::kDAWHost; }

    bool listed = true;
    std::vector<VSTiAudioPort::AudioPortInfo> ports;
    std::vector<Identifiers> given;
};

// A product memory API with nothing built behind it but its plug-in connection; its preferences are the
// editor's own (or none).
class HostMemAPI final : public R7QIMemAPI
{
public:
    HostMemAPI() : R7QIMemAPI(Bare{}) {}
    IPrefsQuery* MAPI_prefs() const override { return prefs; }
    IPrefsQuery* prefs = nullptr;
};

using VstiWindow = SyncInitIEditorExtensions<SetupVSTi>;

const QColor kTextColour(204, 102, 0);
const QColor kRed(255, 0, 0);

// The host, the memory API over it, the editor's preferences and the user's settings in a folder of the
// test's own.
class VstiSetup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
        api = new HostMemAPI;
        api->MAPI_setVSTConnectInterface(&host);
        prefs = std::make_unique<setup_test_support::Prefs>(api);
        api->prefs = prefs.get();
    }
    void TearDown() override
    {
        delete m_dialog.data();
        api->MAPI_setVSTConnectInterface(nullptr);
        api->prefs = nullptr;
        api->Release();
    }

    void listPorts(std::initializer_list<std::pair<const char*, const char*>> ports)
    {
        host.ports.clear();
        for (const auto& [name, id] : ports)
            host.ports.push_back({name, id});
    }
    // The dialog as the add-on binds it.
    VstiWindow* open()
    {
        m_dialog = new VstiWindow(nullptr, nullptr);
        (void)m_dialog->EX_postInitialize(api);
        m_dialog->show();
        return m_dialog.data();
    }
    bool closed()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_dialog.isNull();
    }
    QString pref(int key) const { return prefs->getProperty(key).toString(); }
    QVariant stored(int key) const
    {
        QSettings settings(QSettings::UserScope, QString::fromUtf8(NS_Utilities::settingsOrganization()),
                           QStringLiteral("TarnlowEditor"));
        return settings.value(QStringLiteral("/preferences/enum%1").arg(key));
    }
    static CVPopup* list(VstiWindow* dialog, int n)
    {
        CVPopup* const lists[] = {dialog->lstAudioInputPort1, dialog->lstAudioInputPort2,
                                  dialog->lstAudioInputPort3, dialog->lstAudioInputPort4};
        return lists[n - 1];
    }

    AudioHost host;
    HostMemAPI* api = nullptr;
    std::unique_ptr<setup_test_support::Prefs> prefs;

private:
    QTemporaryDir m_settingsDir;
    QPointer<VstiWindow> m_dialog;
};

TEST_F(VstiSetup, TheListsOfferNotAssignedThenTheInstrumentsPortsThenTheOthers)
{
    listPorts({{"Tarnlow A(2) Main R", "h|a2r"},
               {"Other In 1", "h|o1"},
               {"Tarnlow A Main L", "h|a1l"},
               {"Tarnlow A(2) Main L", "h|a2l"},
               {"Eingang \xC3\x9C", "h|u"}});
    VstiWindow* dialog = open();
    const QStringList expected = {"Not Assigned",        "Tarnlow A Main L",
                                  "Tarnlow A(2) Main L", "Tarnlow A(2) Main R",
                                  "Other In 1",          QStringLiteral("Eingang \u00DC")};
    for (int n = 1; n <= 4; ++n)
    {
        SCOPED_TRACE(n);
        EXPECT_EQ(list(dialog, n)->labelList(), expected);
        EXPECT_EQ(list(dialog, n)->value(), 0);
        EXPECT_EQ(list(dialog, n)->shownText(), "Not Assigned");
        // "Not Assigned" in every list is nobody's port: no mark, no red.
        EXPECT_EQ(list(dialog, n)->foregroundColor(), kTextColour);
    }
}

TEST_F(VstiSetup, APortShownByTwoListsStaysWithTheOneChosenLast)
{
    listPorts({{"In 1", "h|1"}, {"In 2", "h|2"}, {"In 3", "h|3"}});
    VstiWindow* dialog = open();
    list(dialog, 2)->popupSelected(3);
    list(dialog, 1)->popupSelected(1);
    list(dialog, 3)->popupSelected(1);
    // List 3 chose In 1 last: list 1 is red and offers it marked; lists 2 and 4 see it marked too.
    EXPECT_EQ(list(dialog, 1)->foregroundColor(), kRed);
    EXPECT_EQ(list(dialog, 3)->foregroundColor(), kTextColour);
    EXPECT_EQ(list(dialog, 2)->foregroundColor(), kTextColour);
    EXPECT_EQ(list(dialog, 1)->labelList(), (QStringList{"Not Assigned", "! In 1", "In 2", "! In 3"}));
    EXPECT_EQ(list(dialog, 1)->shownText(), "! In 1");
    EXPECT_EQ(list(dialog, 3)->labelList(), (QStringList{"Not Assigned", "In 1", "In 2", "! In 3"}));
    EXPECT_EQ(list(dialog, 4)->labelList(), (QStringList{"Not Assigned", "! In 1", "In 2", "! In 3"}));

    // Picking the entry list 1 already shows makes it the last chosen: now list 3 gives way.
    list(dialog, 1)->popupSelected(1);
    EXPECT_EQ(list(dialog, 1)->foregroundColor(), kTextColour);
    EXPECT_EQ(list(dialog, 3)->foregroundColor(), kRed);
    list(dialog, 3)->popupSelected(1);

    // OK sets list 1 back to Not Assigned before anything is handed over: Main L, Main R, Assignable L,
    // Assignable R.
    dialog->btnOK->click();
    ASSERT_EQ(host.given.size(), 1u);
    EXPECT_EQ(host.given[0], (Identifiers{"Not Assigned", "h|3", "h|1", "Not Assigned"}));
    const char* const kept[] = {"Not Assigned", "h|3", "h|1", "Not Assigned"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(pref(542 + i), kept[i]) << 542 + i;
        EXPECT_EQ(stored(542 + i).toString(), kept[i]) << 542 + i;
    }
    EXPECT_TRUE(closed());
}

TEST_F(VstiSetup, RememberedPortsAreFoundExactlyOrByTheirLastSection)
{
    struct Case
    {
        const char* remembered;
        const char* shown;
    };
    listPorts({{"Tarnlow A Main L", "Host|Tarnlow A Main L 2"},
               {"Line", "Host|Line"},
               {"Ends", "Other|"},
               {"Plain", "Plain - 3"}});
    const Case cases[] = {
        {"Host|Line", "Line"},                            // exact
        {"Old|Tarnlow A Main L - 2", "Tarnlow A Main L"}, // " - 2" read as " 2", another first section
        {"Other|", "Ends"},                               // an identifier ending in "|" only exactly
        {"Else|", "Not Assigned"},
        {"Plain 3", "Plain"}, // no "|": the whole identifier is the key
        {"Host|Gone", "Not Assigned"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.remembered);
        (void)prefs->setProperty(543, QString::fromLatin1(c.remembered));
        VstiWindow* dialog = open();
        EXPECT_EQ(list(dialog, 2)->shownText(), c.shown);
        EXPECT_EQ(list(dialog, 1)->shownText(), "Not Assigned");
        delete dialog;
    }
}

TEST_F(VstiSetup, RestoredListsTakeThePriorityInTheirOrderAheadOfThoseLeftUnassigned)
{
    listPorts({{"In 1", "h|1"}, {"In 2", "h|2"}, {"In 3", "h|3"}});
    (void)prefs->setProperty(542, QStringLiteral("h|2"));
    (void)prefs->setProperty(543, QStringLiteral("h|9"));
    (void)prefs->setProperty(544, QStringLiteral("h|2"));
    (void)prefs->setProperty(545, QStringLiteral("h|1"));
    VstiWindow* dialog = open();
    // Lists 1, 3 and 4 moved to the end in that order; list 2 (Not Assigned) stayed in front.
    EXPECT_EQ(dialog->priority,
              (QList<CVPopup*>{list(dialog, 2), list(dialog, 1), list(dialog, 3), list(dialog, 4)}));
    EXPECT_EQ(list(dialog, 1)->foregroundColor(), kRed) << "list 3 restored the same port later";
    EXPECT_EQ(list(dialog, 3)->foregroundColor(), kTextColour);
}

TEST_F(VstiSetup, WithoutAPortListFromTheHostOkOnlyCloses)
{
    host.listed = false;
    (void)prefs->setProperty(542, QStringLiteral("h|1"));
    VstiWindow* dialog = open();
    for (int n = 1; n <= 4; ++n)
    {
        // One entry, and nothing to choose.
        EXPECT_EQ(list(dialog, n)->labels(), "") << n;
        EXPECT_EQ(list(dialog, n)->minimum(), 0) << n;
        EXPECT_EQ(list(dialog, n)->maximum(), 0) << n;
    }
    dialog->btnOK->click();
    EXPECT_TRUE(host.given.empty());
    EXPECT_EQ(pref(542), "h|1");
    EXPECT_FALSE(stored(542).isValid());
    EXPECT_TRUE(closed());
}

TEST_F(VstiSetup, AnEmptyPortListOrClearSendsAndStoresFourNotAssigned)
{
    for (bool clear : {false, true})
    {
        SCOPED_TRACE(clear);
        host.given.clear();
        if (clear)
            listPorts({{"In 1", "h|1"}, {"In 2", "h|2"}});
        else
            host.ports.clear();
        (void)prefs->setProperty(542, QStringLiteral("h|1"));
        (void)prefs->setProperty(545, QStringLiteral("h|2"));
        VstiWindow* dialog = open();
        if (clear)
        {
            ASSERT_EQ(list(dialog, 1)->shownText(), "In 1");
            dialog->btnClear->click();
        }
        EXPECT_EQ(list(dialog, 1)->labelList().first(), "Not Assigned");
        dialog->btnOK->click();
        ASSERT_EQ(host.given.size(), 1u);
        EXPECT_EQ(host.given[0], Identifiers(4, "Not Assigned"));
        for (int key = 542; key <= 545; ++key)
            EXPECT_EQ(stored(key).toString(), "Not Assigned") << key;
        EXPECT_TRUE(closed());
    }
}

// A ";" inside a host port's name would split its entry in two and shift every later one: the port chosen
// by its entry is the port handed over.
TEST_F(VstiSetup, ASemicolonInAPortNameShiftsNoEntry)
{
    listPorts({{"Mix;Bus 1", "h|mix"}, {"In 2", "h|2"}, {"In 3", "h|3"}});
    VstiWindow* dialog = open();
    EXPECT_EQ(list(dialog, 1)->labelList(), (QStringList{"Not Assigned", "Mix,Bus 1", "In 2", "In 3"}));
    list(dialog, 1)->popupSelected(list(dialog, 1)->labelList().indexOf(QStringLiteral("In 3")));
    list(dialog, 2)->popupSelected(1);
    dialog->btnOK->click();
    ASSERT_EQ(host.given.size(), 1u);
    EXPECT_EQ(host.given[0], (Identifiers{"h|3", "h|mix", "Not Assigned", "Not Assigned"}));
}

TEST_F(VstiSetup, CancelCloseAndEscapeChangeNothingReturnAndEnterAreOk)
{
    listPorts({{"In 1", "h|1"}});
    struct Case
    {
        const char* how;
        bool accepts;
    };
    for (const Case& c : {Case{"btnCancel", false}, Case{"btnClose", false}, Case{"Escape", false},
                          Case{"Return", true}, Case{"Enter", true}})
    {
        SCOPED_TRACE(c.how);
        host.given.clear();
        (void)prefs->setProperty(542, QString());
        VstiWindow* dialog = open();
        list(dialog, 1)->popupSelected(1);
        if (auto* button = dialog->findChild<QAbstractButton*>(QString::fromLatin1(c.how)))
            button->click();
        else
        {
            QAction* key = SyncTestSupport::shortcutAction(dialog, QString::fromLatin1(c.how));
            ASSERT_NE(key, nullptr);
            key->trigger();
        }
        EXPECT_EQ(host.given.size(), c.accepts ? 1u : 0u);
        EXPECT_EQ(pref(542), c.accepts ? "h|1" : "");
        EXPECT_EQ(stored(542).isValid(), c.accepts);
        EXPECT_TRUE(closed());
    }
}

TEST_F(VstiSetup, WithoutPreferencesOkStillHandsThePortsToTheHost)
{
    listPorts({{"In 1", "h|1"}});
    api->prefs = nullptr;
    VstiWindow* dialog = open();
    list(dialog, 4)->popupSelected(1);
    dialog->btnOK->click();
    ASSERT_EQ(host.given.size(), 1u);
    EXPECT_EQ(host.given[0], (Identifiers{"Not Assigned", "Not Assigned", "Not Assigned", "h|1"}));
    EXPECT_FALSE(stored(545).isValid());
}

// The highlight behind OK: the full picture, nine fades out, nothing, nine fades in, every 100 ms.
TEST_F(VstiSetup, TheHighlightBehindOkPulsesEveryTwoSeconds)
{
    VstiWindow* dialog = open();
    const QImage full =
        QImage(QStringLiteral(":/img/frul_bak_enter.png")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(full.isNull());
    const QPoint probe(full.width() / 2, full.height() / 2);
    const int fullAlpha = full.pixelColor(probe).alpha();
    auto alphaNow = [&]
    {
        const QPixmap shown = dialog->frameEnter->backgroundPixmap();
        return shown.isNull()
                   ? -1
                   : shown.toImage().convertToFormat(QImage::Format_ARGB32).pixelColor(probe).alpha();
    };
    const int expected[] = {209, 186, 162, 139, 116, 93,  69,  46,  23, -1,
                            23,  46,  69,  93,  116, 139, 162, 186, 209};
    for (int step = 1; step <= 20; ++step)
    {
        QTimerEvent tick(dialog->enterHighlight().timerId());
        QCoreApplication::sendEvent(dialog, &tick);
        const int want = step == 20               ? fullAlpha
                         : expected[step - 1] < 0 ? -1
                                                  : expected[step - 1] * fullAlpha / 255;
        EXPECT_NEAR(alphaNow(), want, 1) << "step " << step % 20;
    }
}

TEST_F(VstiSetup, TheFormsPlacesAndThePictureInTheGallery)
{
    listPorts({{"In 1", "h|1"}, {"In 2", "h|2"}});
    VstiWindow* dialog = open();
    EXPECT_EQ(dialog->objectName(), "setupVSTi");
    EXPECT_EQ(dialog->size(), QSize(1014, 655));
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    struct Place
    {
        const char* name;
        QRect rect;
    };
    const Place places[] = {
        {"setupBackground", {0, 0, 1014, 655}},
        {"btnClose", {77, 60, 21, 21}},
        {"frameEnter", {449, 533, 45, 21}},
        {"btnClear", {550, 228, 41, 17}},
        {"lstAudioInputPort1", {446, 259, 124, 17}},
        {"lstAudioInputPort2", {446, 301, 124, 17}},
        {"lstAudioInputPort3", {446, 343, 124, 17}},
        {"lstAudioInputPort4", {446, 385, 124, 17}},
        {"btnOK", {451, 535, 41, 17}},
        {"btnCancel", {520, 535, 41, 17}},
    };
    for (const Place& place : places)
    {
        SCOPED_TRACE(place.name);
        auto* widget = dialog->findChild<QWidget*>(QString::fromLatin1(place.name));
        if (std::string_view(place.name) == "frameEnter")
            EXPECT_EQ(dialog->frameEnter->geometry(), place.rect);
        else
        {
            ASSERT_NE(widget, nullptr);
            EXPECT_EQ(widget->geometry(), place.rect);
        }
    }
    EXPECT_EQ(dialog->lstAudioInputPort1->trimLabel(), QStringLiteral("\uFB02"));
    EXPECT_TRUE(dialog->lstAudioInputPort1->trim());

    list(dialog, 1)->popupSelected(1);
    list(dialog, 2)->popupSelected(1);
    const QImage picture = dialog->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(1014, 655));
    int red = 0;
    const QRect first(446, 259, 124, 17);
    for (int y = first.top(); y <= first.bottom(); ++y)
        for (int x = first.left(); x <= first.right(); ++x)
            if (picture.pixelColor(x, y).rgb() == kRed.rgb())
                ++red;
    EXPECT_GT(red, 0) << "list 1 gave its port to list 2 and is drawn red";
    const QString gallery = QStringLiteral(SYNC_GALLERY_DIR);
    ASSERT_TRUE(QDir().mkpath(gallery));
    EXPECT_TRUE(picture.save(gallery + QStringLiteral("/sync_vsti_setup.png")));
}

} // namespace setup_vsti_test
