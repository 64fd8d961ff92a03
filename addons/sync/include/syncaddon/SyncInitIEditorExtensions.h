#pragma once
// SyncInitIEditorExtensions<T>: the window the host receives for every dialog of the sync and setup add-on.
// It gives the dialog class T (a QFrame with its form, a pure virtual memapi(), initialize() and terminate())
// the host's IEditorExtensions face, hands it the memory API, and adds what all the add-on's dialogs share:
//
//  - showing the dialog locks the editor: the other editor windows of the main widget lose their enabled
//    actions and their key input (the dialog filters their key presses and releases), the host's menu bar is
//    locked (a counted lock), notes from the instrument are no longer shown, compare mode and the library
//    panel are cancelled;
//  - hiding it undoes all of that, ends the dialog (T::terminate) and closes it; show and hide strictly
//    alternate, so a hide without a show does nothing at all;
//  - destroying a dialog of entries 1, 2 and 6 hands its choices to the add-on that made it, unless the
//  add-on
//    has ended before (it then tells the dialog to forget it).
//
// GUI thread only. The memory API is the host's, bound by EX_postInitialize before the dialog shows; the
// client services and the add-on are not owned.

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHideEvent>
#include <QLayout>
#include <QList>
#include <QPointer>
#include <QShowEvent>
#include <QVariant>
#include <QWidget>

#include "memapi/AddOnInterface.h"
#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"
#include "syncaddon/SyncInitAddOn.h"

template <class T>
class SyncInitIEditorExtensions final : public T, public IEditorExtensions, public SyncInitAddOnClient
{
public:
    // T's constructor builds the dialog under the parent. addOn is given for the dialogs whose choices the
    // add-on keeps (entries 1, 2 and 6), null for the others.
    SyncInitIEditorExtensions(QWidget* parent, IClientServices* services, SyncInitAddOn* addOn = nullptr)
        : T(parent), addOn(addOn), clientServices(services)
    {
    }

    ~SyncInitIEditorExtensions() override
    {
        // A dialog destroyed while it shows gets no hide event of its own (Qt hides it as a plain widget):
        // the editor is released here, or the menu bar would stay locked and the other windows' actions off.
        if (shown)
        {
            shown = false;
            release();
            T::terminate();
        }
        if (addOn)
        {
            addOn->saveState(static_cast<IEditorExtensions*>(this));
            addOn->dialogGone(this);
        }
    }

    R7QIMemAPI* memapi() override { return memApi; }

    int ppd_save(QVariant*) override { return SyncInitStatus::kOk; }
    int ppd_load(const QVariant*) override { return SyncInitStatus::kOk; }

    // Fixes the size, takes the memory API, lets the dialog read the model, then binds the memory proxies of
    // the dialog and of everything under it.
    int EX_postInitialize(IMemAPI* api) override
    {
        this->setFixedSize(this->width(), this->height());
        if (QLayout* layout = this->layout())
            layout->setSizeConstraint(QLayout::SetFixedSize);
        memApi = dynamic_cast<R7QIMemAPI*>(api);
        if (!memApi)
            return SyncInitStatus::kOk;
        T::initialize();
        (void)memApi->MAPI_assignServer(static_cast<QObject*>(static_cast<QWidget*>(this)), -1, -1, -1);
        return SyncInitStatus::kOk;
    }

    int EX_execute() override { return SyncInitStatus::kNotImplemented; }

    int EX_module(IGenericEditorPluginInterface** out) override
    {
        if (out)
            *out = nullptr;
        return SyncInitStatus::kFailure;
    }

    void forgetAddOn() override { addOn = nullptr; }

    // Key presses and releases meant for the other editor windows are swallowed while the dialog shows.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            return true;
        return T::eventFilter(watched, event);
    }

    bool isShowLocked() const { return shown; }

protected:
    void showEvent(QShowEvent* event) override
    {
        T::showEvent(event);
        if (shown)
            return;
        shown = true;
        QWidget* main = mainWidget();
        if (!main)
        {
            if (memApi)
            {
                (void)memApi->MAPI_cancelCompare();
                (void)memApi->MAPI_cancelLibrary();
            }
            return;
        }
        if (memApi)
            (void)memApi->MAPI_stopRecieveNoteOn(true);
        if (QApplication::focusWidget())
            this->setFocus(Qt::OtherFocusReason);
        for (QWidget* window : editorWindows(main))
        {
            window->installEventFilter(this);
            for (QAction* action : window->actions())
            {
                if (!action->isEnabled())
                    continue;
                action->setEnabled(false);
                disabledActions.append(QPointer<QAction>(action));
            }
        }
        editorLocked = true;
        if (memApi)
        {
            (void)memApi->MAPI_lockMenuBar(true);
            (void)memApi->MAPI_cancelCompare();
            (void)memApi->MAPI_cancelLibrary();
        }
    }

    void hideEvent(QHideEvent* event) override
    {
        T::hideEvent(event);
        if (!shown)
            return;
        shown = false;
        release();
        T::terminate();
        this->close();
    }

private:
    // Undoes the show lock: the editor windows' keys and actions, the information display, the menu bar, the
    // focus and note reception. What the show locked is undone even when the main widget has gone since (the
    // view torn down first), so the memory API's menu-bar count and note reception come back.
    void release()
    {
        QWidget* main = mainWidget();
        if (main)
            for (QWidget* window : editorWindows(main))
                window->removeEventFilter(this);
        for (const QPointer<QAction>& action : disabledActions)
            if (action)
                action->setEnabled(true);
        disabledActions.clear();
        if (!editorLocked)
            return;
        editorLocked = false;
        if (memApi)
        {
            (void)memApi->MAPI_hideInformation();
            (void)memApi->MAPI_lockMenuBar(false);
        }
        if (main)
            main->setFocus(Qt::OtherFocusReason);
        if (memApi)
            (void)memApi->MAPI_stopRecieveNoteOn(false);
    }

    QWidget* mainWidget() const
    {
        QWidget* main = nullptr;
        if (!clientServices || clientServices->CS_mainWidget(&main) != SyncInitStatus::kOk)
            return nullptr;
        return main;
    }

    // The editor windows of the add-ons: the main widget's direct child widgets with an IEditorExtensions
    // face, this dialog left out.
    QList<QWidget*> editorWindows(QWidget* main) const
    {
        QList<QWidget*> windows;
        for (QObject* child : main->children())
        {
            auto* widget = qobject_cast<QWidget*>(child);
            if (widget && widget != this && dynamic_cast<IEditorExtensions*>(widget))
                windows.append(widget);
        }
        return windows;
    }

    R7QIMemAPI* memApi = nullptr;
    SyncInitAddOn* addOn;
    IClientServices* clientServices;
    bool shown = false;
    QList<QPointer<QAction>> disabledActions;
    // The show found the main widget and locked the editor.
    bool editorLocked = false;
};
