// The page kit itself: the rig online with the simulated instrument, and the road of an edit through a bound
// widget of a page to the instrument and back, on a small page of two value fields.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "PageHarness.h"
#include "maineditor/Editor.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/TextSlider.h"

namespace page_kit_test
{

using PageKit::Edit;
using PageKit::OnlineRig;
using PageKit::PageHarness;

// Fields are bound and values checked through these same strings, so a test and its widget refer
// to one parameter.
const QString kCutoff = QStringLiteral("FCkVoiceElementParam8/kFilterCutoffFrequency");
const QString kResonance = QStringLiteral("FCkVoiceElementParam8/kFilterResonance");
const QString kPartVolume = QStringLiteral("FEkMultiPartParam8/kVolume");

// An element page with a cutoff field and a part volume field.
class TwoFieldPage : public CElementEditor
{
public:
    // Both fields are children of the page, so Qt deletes them together with it.
    explicit TwoFieldPage(MainEditorIEditorExtensions* window) : CElementEditor(window)
    {
        setObjectName(QStringLiteral("TwoFieldPage"));
        resize(515, 540);
        cutoff = new CTextSlider(this);
        cutoff->setObjectName(QStringLiteral("textCutoff"));
        cutoff->setGeometry(20, 20, 52, 10);
        // The typing test needs this on the cutoff; the volume field is only read or given another
        // address.
        cutoff->setEditable(true);
        cutoff->setNamedAddress(kCutoff);
        volume = new CTextSlider(this);
        // The last test expects the report to start with this object name.
        volume->setObjectName(QStringLiteral("textVolume"));
        volume->setGeometry(20, 40, 52, 10);
        volume->setNamedAddress(kPartVolume);
    }
    CTextSlider* cutoff;
    CTextSlider* volume;
};

class PageKitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a rig
        // that is not there.
        ASSERT_TRUE(OnlineRig::available()) << "the loopback and the instrument are there";
    }
};

TEST_F(PageKitTest, TheRigIsOnlineWithTheInstrument)
{
    PageHarness kit;
    EXPECT_TRUE(OnlineRig::instance().isOnline());
    ASSERT_NE(kit.window(), nullptr);
    EXPECT_TRUE(kit.window()->isPartEditLayout());
}

TEST_F(PageKitTest, AFieldTypedOnAPageBoundToPart3Element2ReachesTheInstrumentForThatElementOnly)
{
    PageHarness kit;
    auto* page = kit.open<TwoFieldPage>(3, 2);
    // The edited element and two neighbours start at 10: the same part with another element, and
    // another part with the same element. A wrongly bound edit would move one of the neighbours
    // off 10.
    kit.write(kCutoff, 3, 1, 10);
    kit.write(kCutoff, 3, 2, 10);
    kit.write(kCutoff, 2, 2, 10);
    // Cleared after the preparing writes, so that what is recorded from here on comes from the
    // typed edit.
    OnlineRig::instance().clearSends();

    ASSERT_TRUE(kit.edit(page->cutoff, Edit::typed(QStringLiteral("77"))));
    EXPECT_TRUE(kit.expectWrite(kCutoff, 3, 2, 77));
    EXPECT_EQ(kit.editorValue(kCutoff, 3, 1), 10);
    EXPECT_EQ(kit.editorValue(kCutoff, 2, 2), 10);
    EXPECT_EQ(kit.instrumentValue(kCutoff, 3, 1), 10);
    EXPECT_EQ(kit.instrumentValue(kCutoff, 2, 2), 10);
}

TEST_F(PageKitTest, AValueTheInstrumentSendsShowsOnTheBoundField)
{
    PageHarness kit;
    auto* page = kit.open<TwoFieldPage>(3, 2);
    // The opposite direction: the value starts at the instrument and is read from the widget
    // itself.
    ASSERT_TRUE(kit.fromInstrument(kCutoff, 3, 2, 99));
    EXPECT_EQ(page->cutoff->value(), 99);
    ASSERT_TRUE(kit.fromInstrument(kPartVolume, 3, 2, 64));
    EXPECT_EQ(page->volume->value(), 64);
}

TEST_F(PageKitTest, ADragOnAFieldChangesItsValueThroughTheModel)
{
    PageHarness kit;
    auto* page = kit.open<TwoFieldPage>(3, 2);
    kit.write(kCutoff, 3, 2, 40);
    OnlineRig::instance().clearSends();
    ASSERT_TRUE(kit.edit(page->cutoff, Edit::drag(5)));
    // How far a drag of 5 moves the value is not fixed here. The test only asks for more than 40
    // and then expects the same result at the instrument.
    const int after = kit.editorValue(kCutoff, 3, 2);
    EXPECT_GT(after, 40);
    EXPECT_TRUE(kit.expectWrite(kCutoff, 3, 2, after));
}

TEST_F(PageKitTest, ARenderIsAPictureOfTheMainWindowWithThePage)
{
    PageHarness kit;
    auto* page = kit.open<TwoFieldPage>(0, 0);
    const QString path = kit.render(page, QStringLiteral("pagekit_twofields"));
    ASSERT_FALSE(path.isEmpty());
    const QImage image(path);
    // The picture has the main window's size, not the 515 x 540 of the page.
    EXPECT_EQ(image.size(), QSize(MainEditorIEditorExtensions::kWidth, MainEditorIEditorExtensions::kHeight));
}

TEST_F(PageKitTest, AnAddressThatResolvesToNothingIsReported)
{
    PageHarness kit;
    auto* page = kit.open<TwoFieldPage>(0, 0);
    // Both addresses resolve at first, so the single entry expected below can only come from the
    // address changed next.
    EXPECT_TRUE(PageKit::unresolvedAddresses(kit.api(), page).isEmpty());
    page->volume->setNamedAddress(QStringLiteral("FEkMultiPartParam8/kNoSuchThing"));
    const QStringList unresolved = PageKit::unresolvedAddresses(kit.api(), page);
    ASSERT_EQ(unresolved.size(), 1);
    EXPECT_TRUE(unresolved.first().startsWith(QStringLiteral("textVolume")));
}

} // namespace page_kit_test
