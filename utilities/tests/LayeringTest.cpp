/*
 * Checks how layers are shown, folded, listed in a menu and remembered as a default. LayeredWindow
 * plays the editor window: it keeps a folded flag for each layer and creates the CLayerHandler
 * through which the tests act on it. The handler changes the window, and the tests read the
 * window's state or a refilled menu back. Bit i of a mask stands for layer i and is set when that
 * layer is shown. The DefaultLayering tests use real settings files, so their windows have
 * different set names to keep stored defaults apart.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

#include "utilities/Layering.h"

namespace layering_test
{

namespace
{

// A window with named layers, each shown or folded.
class LayeredWindow final : public QWidget, public layerBase
{
public:
    // Members are initialised in the order of their declaration, so m_folded can take its size
    // from m_names after the names have moved there; the parameter is spent by then. Every layer
    // starts shown. layerSetName becomes the first part of the settings key, as in
    // "StoredSet/Preferences/LayerDefault".
    explicit LayeredWindow(std::vector<const char*> names, const char* setName = "TestSet")
        : m_names(std::move(names)), m_folded(m_names.size(), false), handler(new CLayerHandler(this))
    {
        layerSetName = QString::fromLatin1(setName);
    }

    // Answers null for an index outside the names, so a caller can count up from 0 until the null.
    // The index is a reference but stays unchanged here.
    const char* layerName(int& index) override
    {
        return index >= 0 && index < static_cast<int>(m_names.size()) ? m_names[static_cast<size_t>(index)]
                                                                      : nullptr;
    }
    bool layerFolded(int index) override { return m_folded.at(static_cast<size_t>(index)); }
    void setLayerFolded(int index, bool folded) override { m_folded.at(static_cast<size_t>(index)) = folded; }
    void setLayerMask(unsigned int mask) override
    {
        ++maskCalls;
        // A set bit means shown, hence the negation. i % 32 keeps the shift within 32 bits, so
        // layer 32 follows bit 0 together with layer 0.
        for (size_t i = 0; i < m_folded.size(); ++i)
            m_folded[i] = !(mask & (1u << (i % 32)));
    }
    unsigned int layerMask() override
    {
        unsigned int mask = 0;
        // Layers that share a bit are joined by OR: bit 0 is set if layer 0 or layer 32 is shown.
        for (size_t i = 0; i < m_folded.size(); ++i)
            if (!m_folded[i])
                mask |= 1u << (i % 32);
        return mask;
    }
    CLayerHandler* layerHandler() override { return handler; }

    int maskCalls = 0;

private:
    std::vector<const char*> m_names;
    std::vector<bool> m_folded;

public:
    CLayerHandler* handler;
};

QStringList texts(const QMenu& menu)
{
    QStringList list;
    for (QAction* action : menu.actions())
        list.append(action->isSeparator() ? QStringLiteral("--") : action->text());
    return list;
}

// Show All, Fold All and the separator are not checkable and drop out, so entry n of the result
// belongs to layer n.
std::vector<bool> checks(const QMenu& menu)
{
    std::vector<bool> list;
    for (QAction* action : menu.actions())
        if (action->isCheckable())
            list.push_back(action->isChecked());
    return list;
}

TEST(LayerMenu, ListsEveryLayerWithItsStateAndDashesForUnderscores)
{
    LayeredWindow window({"Edit_Panel", "Mixer", "Key_Board_Zone"});
    window.setLayerFolded(1, true);
    QMenu menu;
    EXPECT_TRUE(window.handler->populateLayerMenu(&menu, &window));
    EXPECT_EQ(texts(menu), QStringList({"Show All", "Fold All", "--", "Show Edit-Panel", "Show Mixer",
                                        "Show Key-Board-Zone"}));
    EXPECT_EQ(checks(menu), (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(menu.actions()[0]->isEnabled());
    EXPECT_TRUE(menu.actions()[1]->isEnabled());

    // Filling again replaces the entries.
    EXPECT_TRUE(window.handler->populateLayerMenu(&menu, &window));
    EXPECT_EQ(menu.actions().size(), 6);
}

TEST(LayerMenu, ASetWithoutLayersDisablesShowAllAndFoldAll)
{
    LayeredWindow window({});
    QMenu menu;
    EXPECT_FALSE(window.handler->populateLayerMenu(&menu, &window));
    EXPECT_EQ(texts(menu), QStringList({"Show All", "Fold All", "--"}));
    EXPECT_FALSE(menu.actions()[0]->isEnabled());
    EXPECT_FALSE(menu.actions()[1]->isEnabled());

    // Without layers no menu is run, so the call returns at once instead of waiting for a choice.
    EXPECT_FALSE(window.handler->executeLayerMenu(&window, QPoint(0, 0)));
    // A null window still empties the menu of its three earlier entries.
    EXPECT_FALSE(window.handler->populateLayerMenu(&menu, nullptr));
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_FALSE(window.handler->populateLayerMenu(nullptr, &window));
}

TEST(LayerMenu, EntriesSwitchTheLayersOfTheHandlersWindow)
{
    LayeredWindow window({"A", "B", "C"});
    CLayerHandler& handler = *window.handler;
    EXPECT_EQ(handler.getCurrentLayerBase(), static_cast<layerBase*>(&window));

    handler.changeLayer(1);
    EXPECT_TRUE(window.layerFolded(1));
    handler.changeLayer(1);
    EXPECT_FALSE(window.layerFolded(1));

    QMenu menu;
    handler.populateLayerMenu(&menu, &window);
    // Layer entries start at index 3, behind Show All, Fold All and the separator, so index 4 is
    // layer 1.
    menu.actions()[4]->trigger(); // "Show B"
    EXPECT_TRUE(window.layerFolded(1));
    // Filling replaces the entries, so the menu is filled again to show the new state and its
    // actions are fetched anew each time.
    handler.populateLayerMenu(&menu, &window);
    EXPECT_EQ(checks(menu), (std::vector<bool>{true, false, true}));

    menu.actions()[1]->trigger(); // "Fold All"
    handler.populateLayerMenu(&menu, &window);
    EXPECT_EQ(checks(menu), (std::vector<bool>{false, false, false}));
    menu.actions()[0]->trigger(); // "Show All"
    handler.populateLayerMenu(&menu, &window);
    EXPECT_EQ(checks(menu), (std::vector<bool>{true, true, true}));

    handler.setBitMask(&window, 0b101);
    EXPECT_EQ(handler.getBitMask(&window), 0b101u);
    EXPECT_EQ(handler.getBitMask(nullptr), 0u);
    handler.setBitMask(nullptr, 0);
}

// A plain QWidget is no layerBase, so the handler has no window to act on: the calls must pass
// without effect, and storeDefault reports false.
TEST(LayerMenu, AHandlerWithoutALayeredParentDoesNothing)
{
    QWidget plain;
    CLayerHandler handler(&plain);
    EXPECT_EQ(handler.getCurrentLayerBase(), nullptr);
    handler.changeLayer(0);
    handler.showAll();
    handler.foldAll();
    EXPECT_FALSE(handler.storeDefault());
}

TEST(LayerMenu, FindLayerLooksAtTheObjectAndItsAncestors)
{
    LayeredWindow window({"A"});
    // The window is two parents above inner, so the search has to climb past an ordinary widget.
    auto* inner = new QWidget(new QWidget(&window));
    EXPECT_EQ(CLayerHandler::findLayer(inner), static_cast<layerBase*>(&window));
    EXPECT_EQ(CLayerHandler::findLayer(&window), static_cast<layerBase*>(&window));
    QWidget outside;
    EXPECT_EQ(CLayerHandler::findLayer(&outside), nullptr);
    EXPECT_EQ(CLayerHandler::findLayer(nullptr), nullptr);
    EXPECT_EQ(window.layerCount(), 1);
    EXPECT_EQ(window.layerWidget(0), nullptr);
}

// Closes the menu the filter runs as soon as it is shown.
void closeThePopupWhenShown(QString* shownTexts)
{
    // The filter does not return until its menu closes, so the closing is queued beforehand and
    // runs inside the menu's own event loop. The string pointed to must live until then.
    QTimer::singleShot(0,
                       [shownTexts]
                       {
                           if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                           {
                               *shownTexts = texts(*menu).join(QLatin1Char('|'));
                               menu->close();
                           }
                       });
}

TEST(LayerMenu, TheContextMenuOfALayeredWindowIsTheLayerMenu)
{
    LayeredWindow window({"Edit_Panel"});
    auto* inner = new QWidget(&window);
    window.show();
    inner->installEventFilter(window.handler);

    QString shown;
    closeThePopupWhenShown(&shown);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(11, 11));
    EXPECT_TRUE(window.handler->eventFilter(inner, &event));
    EXPECT_EQ(shown, QStringLiteral("Show All|Fold All|--|Show Edit-Panel"));

    QEvent other(QEvent::Enter);
    EXPECT_FALSE(window.handler->eventFilter(inner, &other));

    LayeredWindow empty({});
    QContextMenuEvent onEmpty(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(11, 11));
    EXPECT_FALSE(empty.handler->eventFilter(&empty, &onEmpty));
    QWidget outside;
    // The lookup starts at the object that got the event, not at the handler's own window, and
    // outside has no layered ancestor.
    EXPECT_FALSE(window.handler->eventFilter(&outside, &event));
}

TEST(LayerData, NamesLayersAndSetsTheBitsOfThoseShown)
{
    CLayerData data;
    std::vector<std::unique_ptr<QWidget>> widgets;
    for (int i = 0; i < 33; ++i)
    {
        widgets.push_back(std::make_unique<QWidget>());
        // A layer added without a name takes its widget's object name, so each widget gets a
        // distinct one.
        widgets.back()->setObjectName(QStringLiteral("layer%1").arg(i));
    }
    data.appendUILayer(widgets[0].get(), false, "Edit_Panel");
    data.appendUILayer(widgets[1].get(), true, nullptr);
    // A null widget takes no place. If it did, names[32] below would be "layer31" and the last
    // widget would land on bit 1 instead of bit 0.
    data.appendUILayer(nullptr, true, "ignored");
    for (int i = 2; i < 32; ++i)
        data.appendUILayer(widgets[static_cast<size_t>(i)].get(), false, nullptr);
    EXPECT_EQ(data.initialMask, 0b10u);
    data.appendUILayer(widgets[32].get(), true, nullptr); // the 33rd shares bit 0 with the first
    EXPECT_EQ(data.initialMask, 0b11u);
    EXPECT_EQ(data.widgets.size(), 33);
    EXPECT_EQ(data.names[0], QStringLiteral("Edit_Panel"));
    EXPECT_EQ(data.names[1], QStringLiteral("layer1"));
    EXPECT_EQ(data.names[32], QStringLiteral("layer32"));
}

// The organisation and application names must equal those the handler uses, or the tests would
// look at another settings file than the one it writes.
std::unique_ptr<QSettings> userSettings()
{
    return std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("Korvel"),
                                       QStringLiteral("Drubel Editor Component"));
}

TEST(DefaultLayering, IsStoredInTheUsersSettingsAndRestored)
{
    LayeredWindow window({"A", "B", "C"}, "StoredSet");
    window.setLayerMask(0b110);
    EXPECT_TRUE(window.handler->storeDefault());
    // A different mask is set in between, so that 0b110 can only come back from the stored
    // default.
    window.setLayerMask(0b001);

    window.handler->applyDefaultLayering(&window);
    EXPECT_EQ(window.layerMask(), 0b110u);
    EXPECT_EQ(userSettings()->value(QStringLiteral("StoredSet/Preferences/LayerDefault")).toUInt(), 0b110u);
    const QString settingsFile = userSettings()->fileName();
    EXPECT_TRUE(QFileInfo::exists(settingsFile));
    EXPECT_TRUE(settingsFile.startsWith(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))))
        << settingsFile.toStdString();

    // Showing all three layers gives 0b111, and setDefault stores it in place of the earlier
    // 0b110.
    window.handler->showAll();
    window.handler->setDefault();
    window.setLayerMask(0);
    window.handler->applyDefaultLayering(&window);
    EXPECT_EQ(window.layerMask(), 0b111u);

    LayeredWindow never({"A"}, "NeverStoredSet");
    never.setLayerMask(0);
    // The mask is already 0, so its value could not tell an applied 0 from no call at all; the
    // call count can.
    const int callsBefore = never.maskCalls;
    never.handler->applyDefaultLayering(&never);
    EXPECT_EQ(never.maskCalls, callsBefore);
    window.handler->applyDefaultLayering(nullptr);
}

TEST(DefaultLayering, AFailedWriteIsReportedAsFailure)
{
    const QString file = userSettings()->fileName();
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file)); // a folder where the settings file belongs cannot be written
    LayeredWindow window({"A"}, "UnwritableSet");
    EXPECT_FALSE(window.handler->storeDefault());
    // The folder has to go, or no later test could write the settings file.
    QDir(file).removeRecursively();
}

TEST(DefaultLayering, TheMachinesSettingsAreReadWhenTheUserHasNone)
{
    QTemporaryDir system;
    ASSERT_TRUE(system.isValid());
    // setPath affects only QSettings objects created afterwards, so it comes before the writer
    // below and before the handler reads.
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, system.path());
    {
        QSettings machine(QSettings::SystemScope, QStringLiteral("Korvel"),
                          QStringLiteral("Drubel Editor Component"));
        machine.setValue(QStringLiteral("MachineSet/Preferences/LayerDefault"), 2);
        machine.sync();
        ASSERT_EQ(machine.status(), QSettings::NoError);
    }
    // Both layers start shown, which is 0b11, so the 0b10 expected below can only come from the
    // stored 2.
    LayeredWindow window({"A", "B"}, "MachineSet");
    window.handler->applyDefaultLayering(&window);
    // Puts back Qt's own system path before the temporary folder is deleted.
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope,
                       QLibraryInfo::path(QLibraryInfo::SettingsPath));
    EXPECT_EQ(window.layerMask(), 0b10u);
}

} // namespace

} // namespace layering_test
