// Pictures of the setup dialog with its port panel, left in the gallery for review, and the places and
// colours the forms give, read from the widgets and from the rendered picture.
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QPointer>

#include <gtest/gtest.h>

#include <thread>

#include "SetupTestSupport.h"
#include "syncaddon/Setup.h"
#include "syncaddon/SetupUpper.h"

namespace setup_render_test
{

using setup_test_support::Editor;
using setup_test_support::identity;

// The setup dialog with a memory API handed in by the test, so that it can be initialised without
// the add-on that would otherwise supply one.
class RenderSetup final : public Setup
{
public:
    explicit RenderSetup(R7QIMemAPI* api) : Setup(nullptr), m_api(api) {}
    R7QIMemAPI* memapi() override { return m_api; }

private:
    // Borrowed, with no reference taken. The Editor gives up the API in its destructor, so the
    // tests delete the dialog while their Editor is still in scope.
    R7QIMemAPI* m_api;
};

// The standalone program's dialog in detail mode: port 4 on the first instrument, the input of port 1 on an
// instrument that is not present.
QPointer<RenderSetup> detailDialog(Editor& editor)
{
    auto& names = editor.portNames;
    // The fake puts "Not Assigned" in front of these lists, so Port1 is entry 1 and Port4 is entry
    // 2 when the dialog asks by position.
    names.inputs = {{"KORVEL Tarnlow A Port1", "Tarnlow A Port1", identity(11)},
                    {"KORVEL Tarnlow A Port4", "Tarnlow A Port4", identity(14)}};
    names.outputs = {{"KORVEL Tarnlow A Port1", "Tarnlow A Port1", identity(111)},
                     {"KORVEL Tarnlow A Port4", "Tarnlow A Port4", identity(114)}};
    // The four numbers are positions that count "Not Assigned" as 0: 1 leads to a Port1 entry and
    // 2 to a Port4 entry.
    names.merged = {{"Tarnlow A", 1, 2, 1, 2}};
    (void)editor.prefs->setProperty(573, QStringLiteral("1"));
    (void)editor.prefs->setProperty(569, identity(99));
    (void)editor.prefs->setProperty(571, "KORVEL Tarnlow C Port1");
    (void)editor.prefs->setProperty(570, identity(111));
    (void)editor.prefs->setProperty(574, identity(14));
    (void)editor.prefs->setProperty(575, identity(114));
    // Of the preferences just stored, identity 99 and the Tarnlow C name match no input, so
    // getValidPortGUID finds nothing by either and returns a null one. Identities 14, 111 and 114
    // are all in the lists.
    auto* dialog = new RenderSetup(editor.api);
    dialog->initialize();
    return dialog;
}

// The widget's rectangle in the dialog's coordinates.
QRect inDialog(const QWidget* dialog, const QWidget* widget)
{
    // Only the corner is translated; the size is the same in any coordinates. mapTo needs the
    // dialog to be an ancestor of the widget.
    return QRect(widget->mapTo(dialog, QPoint(0, 0)), widget->size());
}

// Counts exact matches of the colour only, so pixels blended at the edge of a letter are left out.
// The area has to lie inside the image.
int pixelsOf(const QImage& image, const QRect& area, const QColor& colour)
{
    int count = 0;
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence <=: a
    // height of 17 from y = 34 covers 34 to 50.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                ++count;
    return count;
}

TEST(SetupRender, TheFormsPlacesAreThoseOfTheDialogAndThePanel)
{
    Editor editor(VSTHostType::kStandaloneHost);
    QPointer<RenderSetup> dialog = detailDialog(editor);
    struct Place
    {
        const char* name;
        QRect rect; // in the parent, as the forms give it
    };
    // Each rectangle is relative to the widget's own parent, so the velocity buttons have small
    // coordinates: btnVelocityFree at 110 with width 50 ends at 160, the width of
    // velocityBackground.
    const Place dialogPlaces[] = {
        {"btnClose", {77, 60, 21, 21}},
        {"btnCancel", {520, 535, 41, 17}},
        {"btnOK", {451, 535, 41, 17}},
        {"velocityBackground", {406, 480, 160, 15}},
        {"btnVelocityFix", {0, 0, 40, 15}},
        {"txtVelocity", {47, 4, 35, 10}},
        {"btnVelocityFree", {110, 0, 50, 15}},
        {"btnKnobGuid", {326, 443, 41, 17}},
        {"lstKnobMouseControl", {382, 444, 124, 17}},
        {"lstSliderMouseControl", {521, 444, 124, 17}},
        {"lstIncDecAction", {689, 444, 94, 17}},
        {"lstStartupMode", {689, 480, 94, 17}},
    };
    for (const Place& place : dialogPlaces)
    {
        // findChild searches the whole tree by object name, so widgets nested in a background are
        // found too.
        auto* widget = dialog->findChild<QWidget*>(QString::fromLatin1(place.name));
        ASSERT_NE(widget, nullptr) << place.name;
        EXPECT_EQ(widget->geometry(), place.rect) << place.name;
    }
    EXPECT_EQ(dialog->frameEnter->geometry(), QRect(449, 533, 45, 21));

    SetupUpper* panel = dialog->setupUpper;
    // The three master buttons fill their background without a gap: 0 + 45, 45 + 35 and 80 + 45
    // end at 125. lstUSBPort and lstInpPort1 share one rectangle on purpose of the expected
    // layout.
    const Place panelPlaces[] = {
        {"setupUpperBackground", {0, 52, 564, 248}},
        {"stackPortTypeBackground", {149, 12, 329, 112}},
        {"lstUSBPort", {61, 34, 124, 17}},
        {"lstInpPort1", {61, 34, 124, 17}},
        {"lstInpPort4", {61, 76, 124, 17}},
        {"lstOutPort1", {200, 34, 124, 17}},
        {"btnUsbDetail", {101, 67, 41, 17}},
        {"btnMaster", {101, 146, 41, 17}},
        {"MasterBackground", {231, 145, 125, 19}},
        {"btnMasterPC", {0, 0, 45, 19}},
        {"btnMasterToggle", {45, 0, 35, 19}},
        {"btnMasterFerrule", {80, 0, 45, 19}},
        {"btnCurrent", {101, 188, 41, 17}},
        {"currentBackground", {231, 187, 125, 19}},
        {"btnVoice", {101, 230, 41, 17}},
        {"voiceBackground", {231, 229, 125, 19}},
        {"lstDeviceNumber", {489, 46, 54, 17}},
        {"textMasterDirection", {368, 150, 103, 10}},
        {"textCurrentDirection", {368, 192, 103, 10}},
        {"textVoiceDirection", {368, 234, 103, 10}},
        {"btnAutoStart", {489, 188, 41, 17}},
    };
    for (const Place& place : panelPlaces)
    {
        auto* widget = panel->findChild<QWidget*>(QString::fromLatin1(place.name));
        ASSERT_NE(widget, nullptr) << place.name;
        EXPECT_EQ(widget->geometry(), place.rect) << place.name;
    }
    EXPECT_EQ(panel->lblMessage1->geometry(), QRect(78, 20, 406, 16));
    EXPECT_EQ(panel->labelMasterDirection->geometry(), QRect(24, 1, 76, 17));
    // The height agrees with the table above: setupUpperBackground starts at 52 and is 248 high,
    // which ends at 300.
    EXPECT_EQ(inDialog(dialog, panel), QRect(225, 81, 564, 300));
    // A QPointer does not own its object, so the dialog has to be deleted by hand.
    delete dialog.data();
}

TEST(SetupRender, TheMissingPortIsDrawnRedAndThePicturesAreLeftInTheGallery)
{
    Editor editor(VSTHostType::kStandaloneHost);
    QPointer<RenderSetup> dialog = detailDialog(editor);
    SetupUpper* panel = dialog->setupUpper;
    // The checks below read the separate port lists, so they mean something only if the stored
    // preferences opened the panel in detail mode.
    ASSERT_TRUE(panel->btnUsbDetail->isChecked());
    dialog->show();
    const QImage picture = dialog->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Widget coordinates are used as pixel positions below, which holds only while one unit is one
    // pixel. At a device pixel ratio of 2 the picture would be 2028 by 1310 and the test stops
    // here.
    ASSERT_EQ(picture.size(), QSize(1014, 655));

    const QRect missing = inDialog(dialog, panel->lstInpPort1);
    const QRect present = inDialog(dialog, panel->lstInpPort4);
    // The number of red pixels depends on the font, so it is enough that there are some. The
    // present port is the counterpart: it must have none.
    EXPECT_GT(pixelsOf(picture, missing, QColor(255, 0, 0)), 0) << "the missing port's text is red";
    EXPECT_EQ(pixelsOf(picture, present, QColor(255, 0, 0)), 0);
    EXPECT_GT(pixelsOf(picture, present, QColor(204, 102, 0)), 0) << "a present port's text";

    const QString gallery = QStringLiteral(SYNC_GALLERY_DIR);
    ASSERT_TRUE(QDir().mkpath(gallery));
    EXPECT_TRUE(picture.save(gallery + QStringLiteral("/sync_setup_detail.png")));
    // The second picture comes from the same dialog after leaving detail mode; it is only saved,
    // and none of its pixels are checked.
    panel->btnUsbDetail->setChecked(false);
    EXPECT_TRUE(dialog->grab().save(gallery + QStringLiteral("/sync_setup_merged.png")));
    delete dialog.data();
}

TEST(SetupRender, InitialiseOffTheGuiThreadMakesNoPanel)
{
    Editor editor;
    auto* dialog = new RenderSetup(editor.api);
    // Only initialize() runs on the other thread; the widget itself is made and deleted on this
    // one. The join comes before the checks, so they read the dialog when nobody else touches it.
    std::thread other([dialog] { dialog->initialize(); });
    other.join();
    EXPECT_EQ(dialog->setupUpper, nullptr);
    // Fresh preferences would have given 100 here and checked btnVelocityFree, so 1 and two
    // unchecked buttons show that nothing was loaded.
    EXPECT_EQ(dialog->txtVelocity->value(), 1) << "the controls keep the form's values";
    EXPECT_TRUE(dialog->btnVelocityFix->isChecked() == false &&
                dialog->btnVelocityFree->isChecked() == false);
    delete dialog;
}

} // namespace setup_render_test
