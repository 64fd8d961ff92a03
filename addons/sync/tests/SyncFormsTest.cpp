// The initialise dialogs' forms: every widget where the forms put it, the frames' own settings, and renders
// of the dialogs left at <build>/gallery/sync_<dialog>.png for review.
#include <gtest/gtest.h>

#include <QDir>
#include <QFont>

#include "SyncTestSupport.h"
#include "syncaddon/SyncInitIEditorExtensions.h"
#include "utilities/FontAdjust.h"
#include "widgets/Express.h"

namespace SyncFormsTest
{
using namespace SyncTestSupport;

// A widget's expected place; the rectangle is relative to the named parent, not to the dialog.
struct Placed
{
    const char* name;
    const char* parent;
    QRect geometry;
};

// A failed ASSERT leaves only this function: the rest of the list goes unchecked, but the calling
// test carries on.
void expectPlaced(QWidget* dialog, std::initializer_list<Placed> widgets)
{
    for (const Placed& placed : widgets)
    {
        SCOPED_TRACE(placed.name);
        auto* widget = dialog->findChild<QWidget*>(QString::fromLatin1(placed.name));
        ASSERT_NE(widget, nullptr);
        // Relative to the parent: btnsElement at (231, 35) inside elementBackground at (163, 267)
        // stands at (394, 302) in the dialog.
        EXPECT_EQ(widget->geometry(), placed.geometry);
        ASSERT_NE(widget->parentWidget(), nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(placed.parent));
    }
}

void expectFrame(QWidget* dialog, const char* name)
{
    EXPECT_EQ(dialog->objectName(), QString::fromLatin1(name));
    EXPECT_EQ(dialog->size(), QSize(1014, 655));
    // The form's device font, as every device font is drawn.
    EXPECT_EQ(dialog->font().family(),
              NS_Utilities::deviceFont(QFont(QStringLiteral("Ferrule font 8"))).family());
    // With the family above, these three flags are all that is compared; a changed point size or
    // weight would pass.
    EXPECT_FALSE(dialog->font().italic());
    EXPECT_FALSE(dialog->font().underline());
    EXPECT_FALSE(dialog->font().strikeOut());
    EXPECT_EQ(dialog->contextMenuPolicy(), Qt::NoContextMenu);
}

void render(QWidget* dialog, const char* file)
{
    // mkpath also creates missing parent directories and succeeds when the directory is already
    // there.
    QDir().mkpath(QStringLiteral(SYNC_GALLERY_DIR));
    const QImage picture = dialog->grab().toImage();
    // The picture is measured in device pixels, so this holds at a device pixel ratio of 1; at 2
    // the grab would be 2028 x 1310.
    EXPECT_EQ(picture.size(), QSize(1014, 655));
    EXPECT_TRUE(picture.save(QStringLiteral(SYNC_GALLERY_DIR "/") + QString::fromLatin1(file)));
}

TEST(SyncForms, InitMixingPutsEveryWidgetWhereTheFormSays)
{
    MemAPIHolder api;
    api->templates = {{3, QStringLiteral("Basic")}};
    SyncInitIEditorExtensions<InitMixing> dialog(nullptr, nullptr);
    // The dialog is on the stack, so closing it must not delete it.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.EX_postInitialize(api.api);
    expectFrame(&dialog, "initMixing");
    expectPlaced(&dialog, {{"initMixingBackground", "initMixing", QRect(0, 0, 1014, 655)},
                           {"closeButton", "initMixingBackground", QRect(77, 60, 21, 21)},
                           {"lstTemplate", "initMixingBackground", QRect(390, 243, 124, 17)},
                           {"btnsPart", "initMixingBackground", QRect(278, 302, 457, 22)},
                           {"btnClear", "initMixingBackground", QRect(330, 179, 41, 17)},
                           {"btnAll", "initMixingBackground", QRect(281, 179, 41, 17)},
                           {"btnMaster", "initMixingBackground", QRect(281, 244, 15, 15)},
                           {"btnAD", "initMixingBackground", QRect(281, 366, 15, 15)},
                           {"btnStart", "initMixingBackground", QRect(451, 449, 41, 17)}});
    // The frame surrounds btnStart with 2 pixels on each side: 451 - 449 = 2 on the left and 494 -
    // 492 = 2 on the right. Moving one means moving the other.
    EXPECT_EQ(dialog.enterFrame()->geometry(), QRect(449, 447, 45, 21));
    EXPECT_EQ(dialog.enterFrame()->host(), dialog.initMixingBackground);
    // One button for each of the 16 part flags that the fake MAPI_mixInit copies.
    EXPECT_EQ(dialog.btnsPart->buttonRects().size(), 16);
    EXPECT_TRUE(dialog.btnMaster->isCheckable());
    EXPECT_FALSE(dialog.btnStart->isCheckable());
    EXPECT_EQ(dialog.btnMaster->onStateTrigger(), COnOffButton::buttonPush);
    EXPECT_EQ(dialog.btnAD->offStateTrigger(), COnOffButton::buttonPush);
    dialog.show();
    render(&dialog, "sync_initMixing.png");
}

TEST(SyncForms, InitPartPutsEveryWidgetWhereTheFormSays)
{
    // 0 is the normal voice and 1 the drum voice; each pass has its own memory API and dialog, so
    // nothing carries over.
    for (int voiceType : {0, 1})
    {
        SCOPED_TRACE(voiceType);
        MemAPIHolder api;
        // Stored before EX_postInitialize, so the type is already in the table when the dialog
        // gets its memory API.
        api->set(61, 2, 0, voiceType);
        SyncInitIEditorExtensions<InitPart> dialog(nullptr, nullptr);
        dialog.EX_postInitialize(api.api);
        expectFrame(&dialog, "initPart");
        // The drum key and element panels share one rectangle, and both are expected to exist for
        // either voice type. Geometry alone does not tell which one is showing; the rendered
        // picture does.
        expectPlaced(&dialog, {{"setupBackground", "initPart", QRect(0, 0, 1014, 655)},
                               {"closeButton", "setupBackground", QRect(77, 60, 21, 21)},
                               {"drumkeyBackground", "setupBackground", QRect(163, 267, 689, 105)},
                               {"drumkeySelectKeyboard", "drumkeyBackground", QRect(6, 30, 677, 59)},
                               {"elementBackground", "setupBackground", QRect(163, 267, 689, 105)},
                               {"btnsElement", "elementBackground", QRect(231, 35, 224, 22)},
                               {"btnAll", "setupBackground", QRect(397, 179, 41, 17)},
                               {"btnClear", "setupBackground", QRect(446, 179, 41, 17)},
                               {"btnStart", "setupBackground", QRect(451, 449, 41, 17)},
                               {"btnWave", "setupBackground", QRect(484, 244, 15, 15)},
                               {"btnCommon", "setupBackground", QRect(397, 244, 15, 15)}});
        EXPECT_EQ(dialog.enterFrame()->geometry(), QRect(449, 447, 45, 21));
        // Eight buttons match the eight flags that the fake MAPI_voiceInitNormal copies.
        EXPECT_EQ(dialog.btnsElement->buttonRects().size(), 8);
        // Both ends are included: notes 21 to 108 make 108 - 21 + 1 = 88 keys.
        EXPECT_EQ(dialog.drumkeySelectKeyboard->noteNumMin(), 21);
        EXPECT_EQ(dialog.drumkeySelectKeyboard->noteNumMax(), 108);
        EXPECT_EQ(dialog.btnWave->minimumSize(), QSize(15, 15));
        EXPECT_EQ(dialog.btnCommon->maximumSize(), QSize(15, 15));
        dialog.show();
        // A file name for each type, so the second pass does not overwrite the first picture.
        render(&dialog, voiceType ? "sync_initPart_drum.png" : "sync_initPart_normal.png");
    }
}

} // namespace SyncFormsTest

namespace SyncFormsTest
{
// Every image the initialise dialogs name is a generated skin image.
TEST(SyncForms, EveryImageTheDialogsNameIsASkinImage)
{
    for (const char* path :
         {":/img/frul_bak_mix_init.png", ":/img/frul_bak_voi_mul_init.png", ":/img/frul_bak_voi_voi_init.png",
          ":/img/frul_bak_init_voi_key_1.png", ":/img/frul_bak_init_voi_element.png",
          ":/img/frul_bak_enter.png", ":/img/frul_nsw_close.png", ":/img/frul_nsw_incdec.png",
          ":/img/frul_pdm_l.png", ":/img/frul_pdm_arw_up_l.png", ":/img/frul_pdm_arw_dow_l.png",
          ":/img/frul_nsw_2_l.png", ":/img/frul_nsw_set_clear.png", ":/img/frul_nsw_set_all.png",
          ":/img/frul_nsw_set_start.png"})
    {
        SCOPED_TRACE(path);
        // QPixmap is null when the resource is missing or cannot be decoded. As an EXPECT, one bad
        // image does not hide the others, and the trace names it.
        EXPECT_FALSE(QPixmap(QString::fromLatin1(path)).isNull());
    }
    // These sizes must agree with the forms: the enter frame is 45 x 21, the mixing dialog 1014 x
    // 655 and the drum key panel 689 x 105.
    EXPECT_EQ(QPixmap(QStringLiteral(":/img/frul_bak_enter.png")).size(), QSize(45, 21));
    EXPECT_EQ(QPixmap(QStringLiteral(":/img/frul_bak_mix_init.png")).size(), QSize(1014, 655));
    EXPECT_EQ(QPixmap(QStringLiteral(":/img/frul_bak_init_voi_key_1.png")).size(), QSize(689, 105));
}
} // namespace SyncFormsTest
