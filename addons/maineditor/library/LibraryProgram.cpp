/*
 * Switches a library panel between its two lists and rebuilds the one that shows. Both selector
 * buttons report to viewToggled, which passes just the switch-on to updateListView; that rewires
 * the form if the view changed, has the subclass fill the list, then applies the search text and
 * the favourites filter. initialize makes the first wiring and starts the notifier that drives the
 * refresh button.
 */
#include "library/LibraryProgram.h"

#include "library/LibraryList.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/EditorAddresses.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"

namespace LibraryProgramDetail
{
using EditorAddresses::kOnlineValue;
} // namespace LibraryProgramDetail

LibraryProgram::LibraryProgram(QWidget* parent, MainEditorIEditorExtensions* mainEditor)
    : LibrarySuperClass(parent, mainEditor)
{
    // A switch toggles both radio buttons; the list is built once, for the one switched on.
    connect(buttonCategory, SIGNAL(toggled(bool)), this, SLOT(viewToggled(bool)));
    connect(buttonBank, SIGNAL(toggled(bool)), this, SLOT(viewToggled(bool)));
    connect(buttonRefresh, SIGNAL(clicked()), this, SLOT(refreshList()));
}

LibraryProgram::~LibraryProgram() = default;

void LibraryProgram::initialize(R7QIMemAPI* api)
{
    if (categoryList)
        categoryList->clearItem();
    if (bankList)
        bankList->clearItem();
    // The list is wired here but not filled; its rows come with the first updateListView.
    view = 1;
    listView = categoryList;
    connectListView();
    LibrarySuperClass::initialize(api);
    if (api)
        onlineNotifier = CSimpleNotifier::Create(*api, this, QStringLiteral("00kEditorState/kOnline"), 0,
                                                 SLOT(updateOnlineState(int)), onlineNotifier, nullptr);
}

void LibraryProgram::updateListView()
{
    setUpdatesEnabled(false);
    // With neither button checked the result is 0: the old list is unwired and no other takes its
    // place.
    const int wanted = buttonBank->isChecked() ? 2 : buttonCategory->isChecked() ? 1 : 0;
    if (wanted != view)
    {
        // disconnectListView works on listView, so it has to run before listView is replaced;
        // otherwise the old list would stay visible and wired.
        disconnectListView();
        view = wanted;
        listView = view == 1 ? categoryList : view == 2 ? bankList : nullptr;
        connectListView();
    }
    // Before initialize no list is wired: nothing to build yet.
    if (view == 2 && bankList)
    {
        createBankList();
        bankList->search(searchWord->text());
        bankList->narrowChecked(buttonFavorite->isChecked());
    }
    else if (view == 1 && categoryList)
    {
        createCategoryList();
        categoryList->search(searchWord->text());
        categoryList->narrowChecked(buttonFavorite->isChecked());
    }
    setUpdatesEnabled(true);
}

void LibraryProgram::viewToggled(bool on)
{
    if (on)
        updateListView();
}

void LibraryProgram::doCategory()
{
    buttonCategory->click();
}

void LibraryProgram::doBank()
{
    buttonBank->click();
}

void LibraryProgram::saveState(KeepState& state) const
{
    state.view = view;
}

void LibraryProgram::loadState(const KeepState& state)
{
    // A button that is already checked emits no toggled, so loading the view shown rebuilds
    // nothing.
    if (state.view == 2)
        buttonBank->setChecked(true);
    else if (state.view == 1)
        buttonCategory->setChecked(true);
}

void LibraryProgram::updateOnlineState(int value)
{
    online = value == LibraryProgramDetail::kOnlineValue;
    buttonRefresh->setVisible(online);
}
