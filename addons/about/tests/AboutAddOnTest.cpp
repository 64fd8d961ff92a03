// The about add-on: its entry record, the box's texts and background per host, its modal state towards the
// other editor windows, its closing, and the staged library.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHideEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLibrary>
#include <QMouseEvent>
#include <QPointer>

#include <memory>

#include "SyncTestSupport.h"
#include "aboutaddon/AboutAddOn.h"
#include "platform/com/InterfaceIds.h"
#include "widgets/Express.h"

namespace AboutAddOnTest
{
using namespace SyncTestSupport;

// The editor: a host window holding the component's main widget with one editor window of another add-on.
struct Editor
{
    Editor()
    {
        main = new QWidget(&hostWindow);
        // The binding looks for windows to lock among the main widget's direct children only, so
        // this one has to sit right under main.
        other = new EditorWindow(main);
        services.main = main;
        enabledAction = new QAction(other);
        disabledAction = new QAction(other);
        // Off from the start, to show that closing the box turns on only the actions the box
        // itself turned off.
        disabledAction->setEnabled(false);
        other->addAction(enabledAction);
        other->addAction(disabledAction);
    }

    // Owns the widgets and actions below through Qt's parent chain (main, then other, then both
    // actions), so the raw pointers need no delete.
    QWidget hostWindow;
    QWidget* main;
    EditorWindow* other;
    QAction* enabledAction;
    QAction* disabledAction;
    FakeClientServices services;
};

// Loads through QPixmap because the box holds its background as one; both sides of a comparison
// then pass through the same conversion to QImage.
QImage imageOf(const char* path)
{
    return QPixmap(QString::fromLatin1(path)).toImage();
}

TEST(AboutAddOn, OneHelpEntryBehindTheManual)
{
    auto* addOn = new aboutAddOn;
    // Starts at a value that is not the success code, so the 0 expected next proves that the call
    // wrote it.
    int status = -1;
    EXPECT_EQ(addOn->GP_editorCount(&status), 1);
    EXPECT_EQ(status, 0);
    TGP_Information* info = addOn->GP_inforamtion(1, &status);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(status, 0);
    // The class id as 16 bytes, high byte first: B7E68A91, 1308, F840, then the eight single bytes
    // A1 to D8.
    EXPECT_EQ(info->classId, QUuid::fromRfc4122(QByteArray::fromHex("B7E68A911308F840A1821B9DA8F14BD8")));
    ASSERT_NE(info->menuPath, nullptr);
    EXPECT_EQ(*info->menuPath, QStringLiteral("&Help[/]&About"));
    ASSERT_NE(info->title, nullptr);
    EXPECT_EQ(*info->title, QStringLiteral("Help"));
    EXPECT_EQ(info->shortcut, nullptr);
    EXPECT_EQ(info->menuGroup, 500);
    EXPECT_EQ(info->menuOrder, 200);
    EXPECT_EQ(info->flags, 0x0001);
    // The record goes back to the add-on that allocated it and must not be read afterwards.
    EXPECT_EQ(addOn->GP_releaseInformation(info), 0);
    // Entries count from 1 and there is one, so 0 and 2 are the nearest invalid numbers on either
    // side.
    for (const int entry : {0, 2})
    {
        EXPECT_EQ(addOn->GP_inforamtion(entry, &status), nullptr);
        EXPECT_EQ(status, static_cast<int>(0x80000008u));
        EXPECT_EQ(addOn->GP_create(entry, &status), nullptr);
        EXPECT_EQ(status, static_cast<int>(0x80000008u));
    }
    // The new object starts with one reference and QueryInterface adds a second, so the releases
    // return 1 and then 0; addOn must not be used after that.
    void* out = nullptr;
    EXPECT_EQ(addOn->QueryInterface(IID_IGenericEditorPluginInterface, &out), 0);
    EXPECT_EQ(addOn->Release(), 1u);
    EXPECT_EQ(addOn->Release(), 0u);
}

// One host type with what the box must show in it. The name becomes the test's suffix, so it may
// hold only letters, digits and underscores.
struct HostCase
{
    const char* name;
    VSTHostType::HostType host;
    const char* version;
    bool notice;
    const char* background;
};

class AboutTexts : public ::testing::TestWithParam<HostCase>
{
};

TEST_P(AboutTexts, VersionNoticeAndBackgroundFollowTheHost)
{
    const HostCase& c = GetParam();
    Editor editor;
    MemAPIHolder api;
    api->hostType = c.host;
    auto* addOn = new aboutAddOn;
    // GP_initialize ignores the memory API and keeps the services. The box gets the API from
    // EX_postInitialize below, and its texts are set only then.
    addOn->GP_initialize(api.api, &editor.services);
    int status = -1;
    // The box is also a child of hostWindow. Being declared after editor, it is destroyed first,
    // even when an ASSERT returns early, and leaves its parent, so it is not deleted twice.
    std::unique_ptr<QWidget> widget(addOn->GP_create(1, &status));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(status, 0);
    // The parent is the window around the main widget, not the main widget that the services name.
    EXPECT_EQ(widget->parentWidget(), &editor.hostWindow);
    EXPECT_TRUE(widget->testAttribute(Qt::WA_DeleteOnClose));
    IEditorExtensions* face = addOn->GP_extension(widget.get(), &status);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->EX_postInitialize(api.api), 0);
    auto* box = static_cast<aboutIEditorExtensions*>(widget.get());
    EXPECT_EQ(box->size(), QSize(1014, 655));
    EXPECT_EQ(box->labelVersion->text(), QString::fromLatin1(c.version));
    EXPECT_EQ(box->labelPlugInInfo->text().isEmpty(), !c.notice);
    EXPECT_FALSE(box->labelCopyright->text().isEmpty());
    EXPECT_EQ(box->aboutBackground->backgroundPixmap().toImage(), imageOf(c.background));
    widget.reset();
    addOn->Release();
}

// In the standalone case "VST" is cut from "Editor VST" and the blank before it stays, so "Ver."
// follows after one blank. The other two hosts expect the same result because initialize() only
// tells standalone from the rest; they keep the background set by the form.
INSTANTIATE_TEST_SUITE_P(Hosts, AboutTexts,
                         ::testing::Values(HostCase{"Standalone", VSTHostType::kStandaloneHost,
                                                    "Tarnlow A / Tarnlow B Editor Ver.1.6.6", false,
                                                    ":/img/frul_vst_standalone_bak_about.png"},
                                           HostCase{"DAW", VSTHostType::kDAWHost,
                                                    "Tarnlow A / Tarnlow B Editor VST Ver.1.6.6", true,
                                                    ":/img/frul_bak_about.png"},
                                           HostCase{"OtherHost", VSTHostType::kOtherHost,
                                                    "Tarnlow A / Tarnlow B Editor VST Ver.1.6.6", true,
                                                    ":/img/frul_bak_about.png"}),
                         [](const ::testing::TestParamInfo<HostCase>& info) { return info.param.name; });

TEST(AboutBox, WithoutAProductMemoryAPIOnlyTheCopyrightShows)
{
    aboutIEditorExtensions box(nullptr, nullptr);
    // The box lives on the stack, so closing it must not delete it.
    box.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(box.EX_postInitialize(nullptr), 0);
    EXPECT_FALSE(box.labelCopyright->text().isEmpty());
    EXPECT_TRUE(box.labelVersion->text().isEmpty());
    EXPECT_TRUE(box.labelPlugInInfo->text().isEmpty());
    EXPECT_EQ(box.aboutBackground->backgroundPixmap().toImage(), imageOf(":/img/frul_bak_about.png"));
    EXPECT_EQ(box.EX_execute(), static_cast<int>(0x80000001u));
    // Any non-null start value will do: it is never dereferenced and only lets the null check
    // below prove that EX_module cleared it.
    IGenericEditorPluginInterface* module = reinterpret_cast<IGenericEditorPluginInterface*>(&box);
    EXPECT_EQ(box.EX_module(&module), static_cast<int>(0x80000008u));
    EXPECT_EQ(module, nullptr);
}

// While the box shows, keys typed into the other editor windows do nothing (clicks still reach them), their
// enabled actions are off and the menu bar is locked; Escape closes the box, gives everything back (an action
// that was off before stays off) and the box deletes itself. The box cancels neither compare nor library.
TEST(AboutBox, IsModalWhileShownAndEscapeGivesTheEditorBack)
{
    Editor editor;
    MemAPIHolder api;
    // The QPointer turns null when the box deletes itself, which is how the test sees the
    // deletion.
    QPointer<aboutIEditorExtensions> box = new aboutIEditorExtensions(&editor.hostWindow, &editor.services);
    box->EX_postInitialize(api.api);
    // The lock is taken in showEvent, and a child widget gets that event only once its parent is
    // visible, so the host window is shown first.
    editor.hostWindow.show();
    box->show();

    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // sendEvent runs the box's event filter before it returns, so the counters can be read without
    // spinning the event loop.
    QApplication::sendEvent(editor.other, &press);
    QApplication::sendEvent(editor.other, &release);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(editor.other, &click);
    EXPECT_EQ(editor.other->keyPresses, 0);
    EXPECT_EQ(editor.other->mousePresses, 1);
    EXPECT_FALSE(editor.enabledAction->isEnabled());
    EXPECT_EQ(api->menuBarLocks(), 1);
    EXPECT_TRUE(api->events("cancel").empty());

    // A second show changes nothing.
    box->show();
    // The lock is counted while the hide unlocks once, so a second lock here would leave the menu
    // bar locked for good.
    EXPECT_EQ(api->menuBarLocks(), 1);

    QAction* escape = shortcutAction(box.data(), QStringLiteral("Escape"));
    ASSERT_NE(escape, nullptr);
    // Triggering the action directly keeps the test independent of which window has the keyboard
    // focus.
    escape->trigger();
    // The close undoes the lock at once in hideEvent, but the deletion is a posted event and needs
    // this flush.
    flushEvents();
    EXPECT_TRUE(box.isNull());
    EXPECT_EQ(api->menuBarLocks(), 0);
    // One call shows that the release ran once, although hideEvent calls close() again and the
    // destructor calls endShow() again; both find the shown flag already cleared.
    EXPECT_EQ(api->events("hideInformation").size(), 1u);
    EXPECT_TRUE(editor.enabledAction->isEnabled());
    EXPECT_FALSE(editor.disabledAction->isEnabled());
    QKeyEvent later(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    QApplication::sendEvent(editor.other, &later);
    // The count goes from 0 to 1: the earlier press was swallowed, and the filter is gone now.
    EXPECT_EQ(editor.other->keyPresses, 1);
}

TEST(AboutBox, TheCloseButtonClosesAndAHideWithoutShowDoesNothing)
{
    Editor editor;
    MemAPIHolder api;
    QPointer<aboutIEditorExtensions> box = new aboutIEditorExtensions(&editor.hostWindow, &editor.services);
    box->EX_postInitialize(api.api);
    // Sent before any show, so hideEvent returns before it reaches close(), and the box must
    // survive the flush.
    QHideEvent hide;
    QApplication::sendEvent(box.data(), &hide);
    flushEvents();
    ASSERT_FALSE(box.isNull());
    editor.hostWindow.show();
    box->show();
    box->closeButton->click();
    flushEvents();
    EXPECT_TRUE(box.isNull());
    EXPECT_EQ(api->menuBarLocks(), 0);
}

TEST(AboutBox, WithoutTheMainWidgetItShowsWithoutBlockingAnything)
{
    Editor editor;
    // Makes the lookup of the main widget fail. The box then counts as shown but never as having
    // locked the editor.
    editor.services.fail = true;
    MemAPIHolder api;
    QPointer<aboutIEditorExtensions> box = new aboutIEditorExtensions(&editor.hostWindow, &editor.services);
    box->EX_postInitialize(api.api);
    editor.hostWindow.show();
    box->show();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(editor.other, &press);
    EXPECT_EQ(editor.other->keyPresses, 1);
    EXPECT_TRUE(editor.enabledAction->isEnabled());
    EXPECT_EQ(api->menuBarLocks(), 0);
    box->close();
    flushEvents();
    EXPECT_TRUE(box.isNull());
    // Checks the recorded calls as well as the count, since a lock followed by an unlock would
    // also end at 0.
    EXPECT_TRUE(api->events("lockMenuBar").empty());
}

// A box destroyed while it shows (the host tears the view down) still gives the menu bar back.
TEST(AboutBox, DestroyedWhileShownItUnlocksTheMenuBar)
{
    Editor editor;
    MemAPIHolder api;
    auto* box = new aboutIEditorExtensions(&editor.hostWindow, &editor.services);
    box->EX_postInitialize(api.api);
    editor.hostWindow.show();
    box->show();
    EXPECT_EQ(api->menuBarLocks(), 1);
    // Main and other still exist here, so the destructor's endShow() can reach the event filter
    // and the disabled action.
    delete box;
    EXPECT_EQ(api->menuBarLocks(), 0);
    EXPECT_TRUE(editor.enabledAction->isEnabled());
}

TEST(AboutAddOnLibrary, ExportsOnlyTheFactoryWhoseBoxCastsToTheHostsInterface)
{
    QLibrary library(QStringLiteral(FILE_ABOUT_ADDON_STAGE "/libvst_tarnlow_about_addon.so"));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    auto factory = reinterpret_cast<R7QFactoryFunction>(library.resolve(kAddOnFactorySymbol));
    ASSERT_NE(factory, nullptr);
    // The mangled name of aboutAddOn::guid, a symbol without the default visibility that the
    // factory is given, so the lookup has to fail.
    EXPECT_EQ(library.resolve("_ZN10aboutAddOn4guidE"), nullptr);
    IGenericEditorPluginInterface* addOn = factory();
    ASSERT_NE(addOn, nullptr);
    MemAPIHolder api;
    // Null services leave the box without a parent, so the unique_ptr below is its only owner.
    addOn->GP_initialize(api.api, nullptr);
    std::unique_ptr<QWidget> box(addOn->GP_create(1, nullptr));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), nullptr);
    IEditorExtensions* face = addOn->GP_extension(box.get(), nullptr);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->EX_postInitialize(api.api), 0);
    box.reset();
    // The factory hands out one reference, and neither creating the box nor asking for its
    // interface may leave another behind.
    EXPECT_EQ(addOn->Release(), 0u);
}

} // namespace AboutAddOnTest
