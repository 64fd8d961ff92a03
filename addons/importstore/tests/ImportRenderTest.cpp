// A picture of the import dialog with a file listed, left in the gallery for review; the Import button is
// drawn exactly while an import is set up.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <memory>

#include "ImportStoreTestSupport.h"
#include "importstore/Import.h"
#include "importstore/ImportList.h"
#include "importstore/ImportStoreIEditorExtensions.h"
#include "importstore/UserBankList.h"

namespace ImportRenderTest
{
using namespace ImportStoreTestSupport;

QString galleryFile(const char* name)
{
    // The result of mkpath is dropped, so a folder that cannot be made shows up only later, when
    // the caller's save fails.
    const QString gallery = QStringLiteral(IMPORTSTORE_GALLERY_DIR);
    (void)QDir().mkpath(gallery);
    return gallery + QLatin1Char('/') + QString::fromLatin1(name);
}

TEST(ImportRender, TheImportButtonIsDrawnOnlyWhileAnImportIsSetUp)
{
    MemAPIHolder api;
    api->fillUserBanks();
    const QString path = QStringLiteral("/files/Live Set.t5a");
    // Each text is a number, a colon and the name. The number is 16 times the voice, so 0 to 176
    // for these twelve, and the % 256 would only take effect from voice 16 on.
    for (unsigned int voice = 0; voice < 12; ++voice)
        api->files[path].entries[content(63, 8, voice)] =
            std::to_string(voice * 16 % 256) + ":Sound " + std::to_string(voice);
    api->files[path].entries[content(63, 40, 0)] = "192:Kit";
    ImportStoreIEditorExtensions<Import> window(nullptr, nullptr);
    // The window lives on the stack, so a close must not delete it.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.EX_postInitialize(api.api);
    ASSERT_TRUE(window.openFile(path));
    window.buttonBank->click();
    CLibraryList* list = window.importList()->currentList();
    list->allOpen();
    window.userBankList()->libraryList()->moveCursor(3);
    const QRect button = window.btnImport->geometry();
    // Taken before selectItems and cut with the same rectangle as the later picture, so the
    // comparison covers only the button's place and not the rows that change with the selection.
    const QImage hidden = window.grab().toImage().copy(button);

    list->selectItems({0, 1, 2});
    // Called by hand, so the check does not depend on selectItems reporting the change itself.
    window.selectChanged();
    ASSERT_FALSE(window.btnImport->isHidden());
    const QImage picture = window.grab().toImage();
    EXPECT_TRUE(picture.save(galleryFile("import_dialog.png")));
    EXPECT_NE(picture.copy(button), hidden);
    EXPECT_EQ(window.lblFileName->text(), QStringLiteral("Live Set.t5a"));
}

} // namespace ImportRenderTest
