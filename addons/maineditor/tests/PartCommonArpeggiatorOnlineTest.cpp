// The arpeggiator page and the micro tuning page bound on the simulated instrument: addresses and fonts, an
// arpeggio switch copied through the Edit menu from one part and pasted on another switch of another part
// (three parameter changes go out, one Undo takes them back), the page following the switch chosen
// elsewhere, the info texts the main window shows, a micro tuning table initialised and undone, the name
// field, and renders of both pages.

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFocusEvent>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PageHarness.h"
#include "library/LibraryArpeggio.h"
#include "maineditor/InfoArea.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "pages/MultiCommonMicroTuning.h"
#include "pages/PartCommonArpeggiator.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/LabelDisplay.h"
#include "widgets/NameEditor.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/RadioButton.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace PartCommonArpeggiatorOnlineTest
{

const QString kIndex = QStringLiteral("00kArpeggioCommonParam8/kIndex");
const QString kTableNumber = QStringLiteral("00kEditorState/kMicroTuningNumber");

QString type(int sf)
{
    return QStringLiteral("FEkArpeggioPartParam16/kAssignTypeSf%1").arg(sf);
}
QString velocity(int sf)
{
    return QStringLiteral("FEkArpeggioPartParam8/kAssignVelocityRateOffsetSf%1").arg(sf);
}
QString gate(int sf)
{
    return QStringLiteral("FEkArpeggioPartParam8/kAssignGateTimeRateOffsetSf%1").arg(sf);
}
QString key(int k)
{
    static const char* const names[12] = {"C", "Cs", "D", "Ds", "E", "F", "Fs", "G", "Gs", "A", "As", "B"};
    return QStringLiteral("FDkSystemMicroTuningParam8/kKey%1").arg(QLatin1String(names[k]));
}

// Types a name into the field as the user does: the field takes the focus, the text is typed, Return.
void typeName(CNameEditor* field, const QString& text)
{
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(field, &in);
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// A page shown as in the given mode without the instrument changing its mode (a mode change of the rig
// outlives the test).
class ModeShownArpeggiator : public PartCommonArpeggiator
{
public:
    using PartCommonArpeggiator::PartCommonArpeggiator;
    void showAs(bool voice)
    {
        voiceMode = voice;
        updateMode();
        voiceMode = voice;
        widgetShowHide();
    }
};

class ArpeggiatorOnline : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(PageKit::OnlineRig::available()); }
    void TearDown() override
    {
        QApplication::clipboard()->clear();
        if (PageKit::OnlineRig::available())
        {
            kit.setDrumVoice(nullptr, 5, false);
            kit.write(kIndex, 0, 0, 0);
        }
    }
    // A multi common page shown in the page area; the test deletes it.
    std::unique_ptr<MultiCommonMicroTuning> openMicroTuning()
    {
        auto page = std::make_unique<MultiCommonMicroTuning>(kit.window());
        page->initialize(kit.api());
        kit.window()->edit(page.get());
        kit.settle();
        return page;
    }
    // The value a table's field holds in the model (table 0 to 7).
    int tableValue(const QString& address, int table)
    {
        QObject holder;
        CSimpleNotifier* probe = CSimpleNotifier::Create(*kit.api(), &holder, address, -1, nullptr);
        (void)kit.api()->MAPI_assignServerBlock(&holder, table);
        return probe->getValue();
    }
    PageKit::PageHarness kit;
};

TEST_F(ArpeggiatorOnline, EveryAddressOfBothPagesResolvesAndEveryFontIsInstalled)
{
    auto* arp = kit.open<PartCommonArpeggiator>(3, 0);
    EXPECT_EQ(QStringList(), PageKit::unresolvedAddresses(kit.api(), arp));
    EXPECT_EQ(QStringList(), PageKit::unmappedFonts(arp));
    auto micro = openMicroTuning();
    EXPECT_EQ(QStringList(), PageKit::unresolvedAddresses(kit.api(), micro.get()));
    EXPECT_EQ(QStringList(), PageKit::unmappedFonts(micro.get()));
    kit.window()->edit(nullptr);
}

TEST_F(ArpeggiatorOnline, SwitchTwoOfOnePartPastedOnSwitchFiveOfAnotherIsSentAndUndoesInOneStep)
{
    kit.write(type(2), 1, 0, 8193);
    kit.write(velocity(2), 1, 0, 70);
    kit.write(gate(2), 1, 0, 40);
    kit.write(type(5), 4, 0, 3);
    kit.write(velocity(5), 4, 0, 60);
    kit.write(gate(5), 4, 0, 50);
    auto* page = kit.open<PartCommonArpeggiator>(1, 0);

    // A click on a tab selects the switch and makes the page answer the Edit menu.
    ASSERT_TRUE(kit.edit(page->btnArp2, PageKit::Edit::click()));
    EXPECT_EQ(1, kit.editorValue(kIndex, 0, 0));
    EXPECT_EQ(1, page->selectedSwitch());
    EXPECT_EQ(3, kit.window()->getCopyFocus());
    kit.window()->doCopy();
    const QByteArray copied = QApplication::clipboard()->mimeData()->data(
        QString::fromLatin1(PartCommonArpeggiator::SfMimeSignature));
    const QByteArray expected("\x01\x20\x00\x00\x46\x00\x00\x00\x28\x00\x00\x00", 12);
    EXPECT_EQ(expected, copied);

    kit.bind(page, 4);
    ASSERT_TRUE(kit.edit(page->btnArp5, PageKit::Edit::click()));
    ASSERT_EQ(4, page->selectedSwitch());
    const int depth = kit.api()->undoDepth(true);
    PageKit::OnlineRig::instance().clearSends();
    kit.window()->doPaste();
    kit.settle();
    // The instrument's arpeggio memory lies outside the kit's reach: the editor's model and the three
    // parameter changes sent stand for it.
    EXPECT_EQ(8193, kit.editorValue(type(5), 4, 0));
    EXPECT_EQ(70, kit.editorValue(velocity(5), 4, 0));
    EXPECT_EQ(40, kit.editorValue(gate(5), 4, 0));
    EXPECT_GE(PageKit::OnlineRig::instance().parameterChanges().size(), 3u);
    EXPECT_EQ(depth + 1, kit.api()->undoDepth(true));
    // The source switch stays as it was.
    EXPECT_EQ(8193, kit.editorValue(type(2), 1, 0));

    PageKit::OnlineRig::instance().clearSends();
    kit.window()->doUndo();
    kit.settle();
    EXPECT_EQ(3, kit.editorValue(type(5), 4, 0));
    EXPECT_EQ(60, kit.editorValue(velocity(5), 4, 0));
    EXPECT_EQ(50, kit.editorValue(gate(5), 4, 0));
    EXPECT_GE(PageKit::OnlineRig::instance().parameterChanges().size(), 3u);
    EXPECT_EQ(60, page->dialVeloRate->value());
}

TEST_F(ArpeggiatorOnline, TheSwitchChosenElsewhereIsTheOneThePageShows)
{
    kit.write(velocity(3), 0, 0, 77);
    auto* page = kit.open<PartCommonArpeggiator>(0, 0);
    // The switch index is an editor-wide setting (the keyboard panel's arpeggio buttons write it too).
    kit.write(kIndex, 0, 0, 2);
    EXPECT_EQ(2, page->selectedSwitch());
    EXPECT_TRUE(page->btnArp3->isChecked());
    EXPECT_FALSE(page->btnArp1->isChecked());
    EXPECT_EQ(velocity(3), page->dialVeloRate->namedAddress());
    EXPECT_EQ(77, page->dialVeloRate->value());
    // The info text of the type row names the part and the switch (multi mode, part index 0).
    MainEditorInfoArea* info = kit.window()->getInfoArea();
    ASSERT_NE(nullptr, info);
    EXPECT_TRUE(info->infoMessageFor(page->labelArpLibrary).startsWith(QStringLiteral("Part1 - ARP3\n")))
        << info->infoMessageFor(page->labelArpLibrary).toStdString();
    // A knob of the switch edits that switch of the bound part, and the change goes out.
    kit.write(gate(3), 0, 0, 64);
    kit.write(gate(1), 0, 0, 64);
    kit.write(gate(3), 1, 0, 64);
    PageKit::OnlineRig::instance().clearSends();
    ASSERT_TRUE(kit.edit(page->dialGateTime, PageKit::Edit::drag(6)));
    EXPECT_NE(64, kit.editorValue(gate(3), 0, 0));
    EXPECT_EQ(64, kit.editorValue(gate(1), 0, 0));
    EXPECT_EQ(64, kit.editorValue(gate(3), 1, 0));
    EXPECT_FALSE(PageKit::OnlineRig::instance().parameterChanges().empty());
}

TEST_F(ArpeggiatorOnline, ANoteNameTypedInLowerCaseWithBlanksSetsTheNoteLimit)
{
    const QString low = QStringLiteral("FEkArpeggioPartParam8/kNoteLimitLow");
    kit.write(low, 2, 0, 0);
    auto* page = kit.open<PartCommonArpeggiator>(2, 0);
    ASSERT_TRUE(kit.edit(page->textNoteLimitLow, PageKit::Edit::typed(QStringLiteral("c 3"))));
    EXPECT_NE(0, kit.editorValue(low, 2, 0));
    EXPECT_EQ(QStringLiteral("C3"), page->textNoteLimitLow->displayText().remove(QLatin1Char(' ')));
    ASSERT_TRUE(kit.edit(page->textNoteLimitLow, PageKit::Edit::typed(QStringLiteral("f # 2"))));
    EXPECT_EQ(QStringLiteral("F#2"), page->textNoteLimitLow->displayText().remove(QLatin1Char(' ')));
}

TEST_F(ArpeggiatorOnline, AClickOnTheTypeRowOpensTheArpeggioLibraryForTheSelectedSwitch)
{
    auto* page = kit.open<PartCommonArpeggiator>(kit.window()->getSelectedPart(), 0);
    kit.write(kIndex, 0, 0, 3);
    ASSERT_EQ(3, page->selectedSwitch());
    ASSERT_TRUE(kit.edit(page->labelArpLibrary, PageKit::Edit::click()));
    LibraryArpeggio* library = kit.window()->getArpeggioLibrary();
    ASSERT_NE(nullptr, library);
    EXPECT_EQ(library->part, kit.window()->getSelectedPart());
    EXPECT_EQ(library->sf, 3);
}

TEST_F(ArpeggiatorOnline, TheTypeRowsInfoTextGoesWithThePage)
{
    MainEditorInfoArea* info = kit.window()->getInfoArea();
    ASSERT_NE(nullptr, info);
    auto* page = new PartCommonArpeggiator(kit.window());
    page->initialize(kit.api());
    page->setPart(0);
    kit.settle();
    TMemProxy* label = page->labelArpLibrary;
    EXPECT_FALSE(info->infoMessageFor(label).isEmpty());
    delete page;
    EXPECT_EQ(QString(), info->infoMessageFor(label));
}

TEST_F(ArpeggiatorOnline, TheMicroTuningButtonsInfoTextFollowsTheSelectedTable)
{
    kit.write(kTableNumber, 0, 0, 0);
    auto page = openMicroTuning();
    MainEditorInfoArea* info = kit.window()->getInfoArea();
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(QStringLiteral("Initialize Micro Tuning No.1"), info->infoMessageFor(page->btnMicrotuningInit));
    kit.write(kTableNumber, 0, 0, 7);
    EXPECT_EQ(QStringLiteral("Initialize Micro Tuning No.8"), info->infoMessageFor(page->btnMicrotuningInit));
    kit.write(kTableNumber, 0, 0, 3);
    kit.write(kTableNumber, 0, 0, 4);
    EXPECT_EQ(QStringLiteral("Initialize Micro Tuning No.5"), info->infoMessageFor(page->btnMicrotuningInit));
    TMemProxy* button = page->btnMicrotuningInit;
    kit.window()->edit(nullptr);
    page.reset();
    EXPECT_EQ(QString(), info->infoMessageFor(button));
}

TEST_F(ArpeggiatorOnline, TableThreeEditedInitialisedAndUndoneComesBackWhole)
{
    kit.write(kTableNumber, 0, 0, 2);
    auto page = openMicroTuning();
    // The name field takes twenty characters and shows them without the blanks at the ends.
    typeName(page->editMicroTuningName, QStringLiteral("  abcdefghijklmnopqrstuvwxyz"));
    kit.settle();
    QString stored;
    (void)kit.api()->MAPI_getStringParam(21, 1, 0, stored);
    EXPECT_EQ(20, stored.size()) << stored.toStdString();
    EXPECT_EQ(stored.trimmed(), page->editMicroTuningName->text());
    EXPECT_FALSE(page->editMicroTuningName->text().startsWith(QLatin1Char(' ')));
    ASSERT_TRUE(kit.edit(page->textD, PageKit::Edit::drag(9)));
    ASSERT_TRUE(kit.edit(page->textB, PageKit::Edit::drag(-5)));

    std::vector<int> before;
    for (int k = 0; k < 12; ++k)
        before.push_back(tableValue(key(k), 2));
    const int depth = kit.api()->undoDepth(true);
    page->btnMicrotuningInit->click();
    kit.settle();
    std::vector<int> reset;
    for (int k = 0; k < 12; ++k)
        reset.push_back(tableValue(key(k), 2));
    EXPECT_NE(before, reset);
    QString initial;
    (void)kit.api()->MAPI_getStringParam(21, 1, 0, initial);
    EXPECT_NE(stored, initial);
    EXPECT_EQ(depth + 1, kit.api()->undoDepth(true));
    EXPECT_EQ(reset[2], page->textD->value());

    kit.window()->doUndo();
    kit.settle();
    std::vector<int> after;
    for (int k = 0; k < 12; ++k)
        after.push_back(tableValue(key(k), 2));
    EXPECT_EQ(before, after);
    QString back;
    (void)kit.api()->MAPI_getStringParam(21, 1, 0, back);
    EXPECT_EQ(stored, back);
    EXPECT_EQ(depth, kit.api()->undoDepth(true));
    kit.window()->edit(nullptr);
}

TEST_F(ArpeggiatorOnline, RendersOfBothPagesNormalAndDrumInVoiceAndMultiMode)
{
    for (const bool voice : {true, false})
    {
        for (const bool drum : {false, true})
        {
            const QString variant =
                QStringLiteral("%1_%2").arg(drum ? QStringLiteral("drum") : QStringLiteral("normal"),
                                            voice ? QStringLiteral("voice") : QStringLiteral("multi"));
            auto* arp = kit.open<ModeShownArpeggiator>(5, 0, drum);
            arp->showAs(voice);
            const QString path = kit.render(arp, QStringLiteral("page_arpeggiator_") + variant);
            ASSERT_FALSE(path.isEmpty());
            EXPECT_TRUE(QFile::exists(path));
            EXPECT_EQ(voice, arp->onoffArpCommonSw->isHidden());
            EXPECT_FALSE(arp->dialVeloRate->isHidden());
        }
    }
    auto micro = openMicroTuning();
    const QString path = kit.render(micro.get(), QStringLiteral("page_microtuning"));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFile::exists(path));
    kit.window()->edit(nullptr);
}

} // namespace PartCommonArpeggiatorOnlineTest
