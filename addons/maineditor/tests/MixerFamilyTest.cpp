// What every mixer of the family does alike, over one table of the mixers in the main window (product memory
// API offline): ignored part numbers, the layout switch and its repaint, which highlight a switch swaps, and
// note lamps before the memory API is there. Each mixer's own tests cover the rest.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "MainEditorTestSupport.h"
#include "PagesTestSupport.h"
#include "SpyWindowTest.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "mixer/MixerADzNetS.h"
#include "mixer/MixerPartS.h"
#include "mixer/MixerPartSelect.h"
#include "mixer/MixerVoiceS.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QQObject.h"
#include "widgets/Express.h"

namespace MixerFamilyTest
{

using PagesTestSupport::settle;

// One mixer of the table: how to find it in the window and make a new one, how to select its row, which part
// numbers it ignores, and the highlights (image@row) the Parts name for each layout.
struct MixerCase
{
    // Streamed into the failure messages, since each test loops over all mixers and the line alone
    // does not tell which one failed.
    const char* name;
    std::function<QWidget*(MainEditorIEditorExtensions&)> inWindow;
    // Gives a mixer without a parent, so the caller owns it and must delete it. inWindow instead
    // lends the one the window already has.
    std::function<QWidget*(MainEditorIEditorExtensions*)> make;
    std::function<void(IMixerFamily&)> selectRow;
    // The numbers depend on the kind of mixer: the one with a single audio-input part ignores 1,
    // while the voice mixer, whose row is selected without a number, ignores even 0.
    std::vector<int> ignoredParts;
    QSet<QString> commonNarrow;
    QSet<QString> commonWide;
    QSet<QString> rowNarrow;
    QSet<QString> rowWide;
};

// Builds a fresh table on each call. The row sets must fit what selectRow picks: setPart(4)
// belongs to "MixerPartSBar5#4", because the strip names count from 1 and the part numbers from 0.
std::vector<MixerCase> mixerCases()
{
    return {
        {"MixerPartS",
         [](MainEditorIEditorExtensions& w) -> QWidget* { return w.partMixerS(); },
         [](MainEditorIEditorExtensions* w) -> QWidget* { return new MixerPartS(nullptr, w); },
         [](IMixerFamily& m) { m.setPart(4); },
         {16, -1},
         {"selectS@frameMultiCommon"},
         {"selectOP@frameMultiCommon"},
         {"selectS@MixerPartSBar5#4"},
         {"selectOP@MixerPartSBar5#4"}},
        {"MixerADzNetS",
         [](MainEditorIEditorExtensions& w) -> QWidget* { return w.adMixerS(); },
         [](MainEditorIEditorExtensions* w) -> QWidget* { return new MixerADzNetS(nullptr, w); },
         [](IMixerFamily& m) { m.setPart(0); },
         {1, 16, -1},
         {"selectS@frameMultiCommon"},
         {"selectOP@frameMultiCommon"},
         {"selectS@MixerADzNetSBar#0"},
         {"selectOP@MixerADzNetSBar#0"}},
        {"MixerVoiceS",
         [](MainEditorIEditorExtensions& w) -> QWidget* { return w.voiceMixerS(); },
         [](MainEditorIEditorExtensions* w) -> QWidget* { return new MixerVoiceS(nullptr, w); },
         [](IMixerFamily& m) { m.setVoicePart(); },
         {0, 16, -1},
         {"selectMultiS@frameMultiCommon"},
         {"selectMultiOP@frameMultiCommon"},
         {"selectVoiceS@frameVoicePart"},
         {"selectVoiceOP@frameVoicePart"}},
    };
}

// The highlight images shown, as image@row (a strip's row with its part number).
QSet<QString> shownHighlights(QWidget* mixer)
{
    QSet<QString> shown;
    for (CExpress* item : mixer->findChildren<CExpress*>())
    {
        // Elements without a host are skipped because the row name is read from the host. Hidden
        // ones are left out, so the result is the exact set on show and one highlight too many
        // fails a comparison just as a missing one does.
        if (!item->objectName().startsWith(QStringLiteral("select")) || item->isHidden() || !item->host())
            continue;
        QString row = item->host()->objectName();
        // Only a host that carries the partNumber property gets a suffix. A strip for part 4 gives
        // "selectS@MixerPartSBar5#4", while the common frame stays "selectS@frameMultiCommon".
        const QVariant part = item->host()->property("partNumber");
        if (part.isValid())
            row += QStringLiteral("#%1").arg(part.toInt());
        shown.insert(item->objectName() + QLatin1Char('@') + row);
    }
    return shown;
}

// The select buttons' state: label, on, lamp lit.
QStringList buttonStates(QWidget* mixer)
{
    // The list keeps the order of findChildren, so two snapshots of the same mixer can be compared
    // entry by entry. A checked button labelled AD with its lamp lit reads "AD:on:lit"; the last
    // test relies on that ending.
    QStringList states;
    for (CMixerPartSelect* button : mixer->findChildren<CMixerPartSelect*>())
        states << QStringLiteral("%1:%2%3").arg(
            button->label(), button->isChecked() ? QStringLiteral("on") : QStringLiteral("off"),
            button->noteState() ? QStringLiteral(":lit") : QString());
    return states;
}

// Counts paint events of a widget and of the descendants it has at construction. Children added
// later are not watched, so create the counter after the form is complete.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget)
    {
        for (QWidget* child : widget->findChildren<QWidget*>())
            child->installEventFilter(this);
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on, so the watched widgets still paint as usual while being
        // counted.
        return false;
    }
    int paints = 0;
};

class MixerFamilyTest : public MainEditorTesting::SpyWindowTest
{
};

// A row is selected first so that there is a state to lose. It is not selected again between the
// ignored numbers, so each of them must leave the same snapshot untouched.
TEST_F(MixerFamilyTest, PartNumbersAMixerDoesNotHaveChangeNothing)
{
    for (const MixerCase& c : mixerCases())
    {
        QWidget* widget = c.inWindow(*window);
        IMixerFamily* mixer = mixerFamilyOf(widget);
        ASSERT_NE(mixer, nullptr) << c.name;
        c.selectRow(*mixer);
        const QStringList buttons = buttonStates(widget);
        const QSet<QString> highlights = shownHighlights(widget);
        for (int part : c.ignoredParts)
        {
            mixer->setPart(part);
            EXPECT_EQ(buttonStates(widget), buttons) << c.name << " setPart(" << part << ")";
            EXPECT_EQ(shownHighlights(widget), highlights) << c.name << " setPart(" << part << ")";
        }
    }
}

TEST_F(MixerFamilyTest, StretchingToTheCurrentLayoutDoesNotRepaint)
{
    // Qt sends no paint events to widgets in a hidden window, so without this the count would be
    // zero whatever stretch() did.
    window->show();
    for (const MixerCase& c : mixerCases())
    {
        QWidget* widget = c.inWindow(*window);
        IMixerFamily* mixer = mixerFamilyOf(widget);
        widget->show();
        // Delivers the paints caused by show() before counting starts; otherwise they would be
        // charged to stretch().
        settle();
        PaintCounter counter(widget);
        mixer->stretch(mixer->isStretched());
        // Repaints requested through update() arrive later from the event loop, so the count means
        // something only after this second settle().
        settle();
        EXPECT_EQ(counter.paints, 0) << c.name;
    }
}

TEST_F(MixerFamilyTest, ALayoutSwitchSwapsOnlyTheSelectedAreasHighlight)
{
    for (const MixerCase& c : mixerCases())
    {
        QWidget* widget = c.inWindow(*window);
        IMixerFamily* mixer = mixerFamilyOf(widget);
        // Sets a known start, since the window's mixer may be in either layout. From here each
        // step changes one thing, the layout or the selection, and the four steps cover all four
        // combinations.
        mixer->stretch(false);

        mixer->setMultiCommon();
        EXPECT_EQ(shownHighlights(widget), c.commonNarrow) << c.name << " common, narrow";
        mixer->stretch(true);
        EXPECT_EQ(shownHighlights(widget), c.commonWide) << c.name << " common, wide";

        // Selecting the row while wide must also clear the common highlight, because the whole set
        // is compared.
        c.selectRow(*mixer);
        EXPECT_EQ(shownHighlights(widget), c.rowWide) << c.name << " row, wide";
        mixer->stretch(false);
        EXPECT_EQ(shownHighlights(widget), c.rowNarrow) << c.name << " row, narrow";
    }
}

// Each mixer is made here and never initialized, so the note calls reach it without a memory API.
// Both overloads are tried, with a part number and without, and settle() lets anything queued run
// before the lamps are read.
TEST_F(MixerFamilyTest, NotesBeforeInitializeLeaveEveryLampDark)
{
    for (const MixerCase& c : mixerCases())
    {
        std::unique_ptr<QWidget> widget(c.make(window.get()));
        IMixerFamily* mixer = mixerFamilyOf(widget.get());
        ASSERT_NE(mixer, nullptr) << c.name;
        mixer->updateNoteOn(0, true);
        mixer->updateNoteOn(3, true);
        mixer->updateNoteOn(true);
        settle();
        for (const QString& state : buttonStates(widget.get()))
            EXPECT_FALSE(state.endsWith(QStringLiteral(":lit"))) << c.name << " " << state.toStdString();
    }
}

} // namespace MixerFamilyTest
