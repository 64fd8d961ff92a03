#pragma once
// ImportStoreIEditorExtensions<T>: the window the host receives for every dialog of the import and store
// add-on. It gives the dialog class T (a QFrame with its form, a const virtual memapi() and initialize())
// the host's IEditorExtensions face, hands it the memory API, and makes it modal towards the editor:
//
//  - the first show locks the editor: the other editor windows of the main widget lose their enabled
//    actions and their key input (this window filters their key presses and releases; mouse input still
//    reaches them), the host's menu bar is locked (a counted lock), compare mode and the library panel end;
//  - the next hide undoes all of it and closes the window, which then deletes itself; a hide without a
//    show does nothing.
//
// GUI thread only. The memory API is the host's, bound by EX_postInitialize; the client services are not
// owned.

#include <QAction>
#include <QEvent>
#include <QHideEvent>
#include <QLayout>
#include <QList>
#include <QPointer>
#include <QShowEvent>
#include <QVariant>
#include <QWidget>

#include "importstore/ImportStoreAddOn.h"
#include "memapi/AddOnInterface.h"
#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"

template <class T> class ImportStoreIEditorExtensions final : public T, public IEditorExtensions
{
public:
    ImportStoreIEditorExtensions(QWidget* parent, IClientServices* services)
        : T(parent), clientServices(services)
    {
    }

    ~ImportStoreIEditorExtensions() override
    {
        // A window destroyed while it shows gets no hide event of its own: the editor is released here, or
        // the menu bar would stay locked and the other windows' actions off.
        if (shown)
        {
            shown = false;
            release();
        }
    }

    R7QIMemAPI* memapi() const override { return memApi; }

    int ppd_save(QVariant*) override { return ImportStoreStatus::kOk; }
    int ppd_load(const QVariant*) override { return ImportStoreStatus::kOk; }

    int EX_postInitialize(IMemAPI* api) override
    {
        this->setFixedSize(this->width(), this->height());
        if (QLayout* layout = this->layout())
            layout->setSizeConstraint(QLayout::SetFixedSize);
        memApi = dynamic_cast<R7QIMemAPI*>(api);
        T::initialize();
        if (memApi)
            (void)memApi->MAPI_assignServer(static_cast<QObject*>(static_cast<QWidget*>(this)), -1, -1, -1);
        return ImportStoreStatus::kOk;
    }

    int EX_execute() override { return ImportStoreStatus::kNotImplemented; }

    int EX_module(IGenericEditorPluginInterface** out) override
    {
        if (out)
            *out = nullptr;
        return ImportStoreStatus::kFailure;
    }

    // Key presses and releases meant for the other editor windows are swallowed while the window shows.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            return true;
        return T::eventFilter(watched, event);
    }

    bool isShowLocked() const { return shown; }
    int disabledActionCount() const { return static_cast<int>(disabledActions.size()); }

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
        this->activateWindow();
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
        this->close();
    }

private:
    // Undoes the show lock. What the show locked is undone even when the main widget has gone since, so the
    // memory API's menu-bar count comes back.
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
    }

    QWidget* mainWidget() const
    {
        QWidget* main = nullptr;
        if (!clientServices || clientServices->CS_mainWidget(&main) != ImportStoreStatus::kOk)
            return nullptr;
        return main;
    }

    // The main widget's direct child widgets with an IEditorExtensions face, this window left out.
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
    IClientServices* clientServices;
    bool shown = false;
    bool editorLocked = false;
    QList<QPointer<QAction>> disabledActions;
};
