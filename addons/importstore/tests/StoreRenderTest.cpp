// Pictures of the two store dialogs with a place under the cursor, left in the gallery for review; the form's
// places and the list's place are read from the widgets, the store button and the list from the render.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "StoreTestSupport.h"
#include "importstore/ImportStoreIEditorExtensions.h"
#include "importstore/StoreDialogs.h"
#include "importstore/StoreUserBankList.h"
#include "widgets/Express.h"

namespace StoreRenderTest
{
using StoreTestSupport::StoreMemAPIHolder;

QString galleryFile(const char* name)
{
    const QString gallery = QStringLiteral(STORE_GALLERY_DIR);
    (void)QDir().mkpath(gallery);
    return gallery + QLatin1Char('/') + QString::fromLatin1(name);
}

template <class T> void render(StoreMemAPIHolder& api, const char* file)
{
    ImportStoreIEditorExtensions<T> dialog(nullptr, nullptr);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.EX_postInitialize(api.api);
    EXPECT_EQ(dialog.btnClose->geometry(), QRect(77, 60, 21, 21));
    EXPECT_EQ(dialog.frameEnter->geometry(), QRect(254, 73, 45, 21));
    EXPECT_EQ(dialog.btnStore->geometry(), QRect(256, 75, 41, 17));
    EXPECT_EQ(dialog.storeNameEdit->geometry(), QRect(118, 78, 128, 11));
    EXPECT_EQ(dialog.multiNameLabel->geometry(), QRect(114, 68, 54, 10));
    ASSERT_NE(dialog.bankList(), nullptr);
    EXPECT_EQ(dialog.bankList()->geometry(), QRect(79, 98, 491, 461));
    EXPECT_EQ(dialog.bankList()->scrollBar->geometry(), QRect(478, 14, 13, 433));
    EXPECT_EQ(dialog.bankList()->buttonFolderUp->geometry(), QRect(478, 0, 13, 12));
    EXPECT_EQ(dialog.bankList()->buttonFolderDown->geometry(), QRect(478, 449, 13, 12));
    EXPECT_EQ(dialog.bankList()->libraryList()->geometry(), QRect(0, 0, 476, 461));
    dialog.show();
    ASSERT_FALSE(dialog.btnStore->isHidden());
    const QImage image = dialog.grab().toImage();
    EXPECT_EQ(image.size(), QSize(1014, 655));
    // The store button is drawn where the form puts it: the render there is the button's own picture.
    const QImage button = dialog.btnStore->grab().toImage().convertToFormat(image.format());
    EXPECT_EQ(image.copy(QRect(256, 75, 41, 17)), button);
    EXPECT_TRUE(image.save(galleryFile(file)));
}

TEST(StoreRender, TheDialogsWithAPlaceUnderTheCursor)
{
    StoreMemAPIHolder api;
    api->fillVoiceList();
    api->selectVoice(0, 63, 8, 20);
    for (int i = 0; i < 20; ++i)
        api->multiList[static_cast<unsigned int>(i)] = QStringLiteral("Mixing %1").arg(i + 1);
    api->set(220, 3, 0, 3);
    render<StoreVoice>(api, "store_voice.png");
    render<StoreMixing>(api, "store_mixing.png");
}

} // namespace StoreRenderTest
