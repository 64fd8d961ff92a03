#pragma once
// EditorWindowBinding<T, kRules>: the window the host receives for a dialog of the editor's own add-ons. It
// gives the dialog class T (a QFrame with its form and initialize(); terminate() too when the rules end the
// dialog on hide) the host's IEditorExtensions face, hands it the memory API, and makes it modal towards the
// editor while it shows:
//
//  - the first show locks the editor: the other editor windows of the main widget lose their enabled actions
//    and their key input (this window filters their key presses and releases; mouse input still reaches
//    them), the host's menu bar is locked (a counted lock); by the rules also compare mode and the library
//    panel end and notes from the instrument are no longer shown. Without a main widget only compare mode and
//    the library panel end (by the rules);
//  - the next hide undoes all of it, ends the dialog (by the rules) and closes the window, which then deletes
//    itself; a hide without a show does nothing;
//  - a window destroyed while it shows gets no hide event of its own: the destructor undoes the lock then.
//
// Each add-on names its binding (a template alias or a thin subclass) and gives T's memapi() from
// boundMemApi(). GUI thread only. The memory API is the host's, bound by EX_postInitialize; the client
// services are not owned.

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
#include "memapi/EditorAddOn.h"
#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/AutoAdjustMessageBox.h"

// What sets one add-on's windows apart.
struct EditorWindowRules
{
    // Compare mode and the library panel end when the window shows.
    bool cancelModes = true;
    // Notes from the instrument are not shown while the window shows.
    bool muteNotes = false;
    // The show activates the window and takes the focus; else it takes the focus only when the application
    // has a focus widget.
    bool activate = true;
    // After initialize() the memory proxies of the window and of everything under it are bound.
    bool bindProxies = true;
    // initialize() (and the binding) only with a product memory API.
    bool needsMemApi = false;
    // The hide (or the destruction while shown) ends the dialog with T::terminate().
    bool terminateOnHide = false;
};

template <class T, EditorWindowRules kRules> class EditorWindowBinding : public T, public IEditorExtensions
{
public:
    EditorWindowBinding(QWidget* parent, IClientServices* services) : T(parent), m_services(services)
    {
        // While it shows it takes the keys, even with the menu bar locked (a host that holds keys until the
        // editor's bar is enabled hands them on to it).
        this->setProperty(NS_Utilities::kEditorDialogProperty, true);
    }

    ~EditorWindowBinding() override { endShow(); }

    int ppd_save(QVariant*) override { return EditorAddOnStatus::kOk; }
    int ppd_load(const QVariant*) override { return EditorAddOnStatus::kOk; }

    // Fixes the size, takes the memory API, lets the dialog read the model, then binds the memory proxies.
    int EX_postInitialize(IMemAPI* api) override
    {
        this->setFixedSize(this->width(), this->height());
        if (QLayout* layout = this->layout())
            layout->setSizeConstraint(QLayout::SetFixedSize);
        m_memApi = dynamic_cast<R7QIMemAPI*>(api);
        if (kRules.needsMemApi && !m_memApi)
            return EditorAddOnStatus::kOk;
        T::initialize();
        if (kRules.bindProxies && m_memApi)
            (void)m_memApi->MAPI_assignServer(static_cast<QObject*>(static_cast<QWidget*>(this)), -1, -1, -1);
        return EditorAddOnStatus::kOk;
    }

    int EX_execute() override { return EditorAddOnStatus::kNotImplemented; }

    int EX_module(IGenericEditorPluginInterface** out) override
    {
        if (out)
            *out = nullptr;
        return EditorAddOnStatus::kFailure;
    }

    // Key presses and releases meant for the other editor windows are swallowed while the window shows.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            return true;
        return T::eventFilter(watched, event);
    }

    bool isShowLocked() const { return m_shown; }
    int disabledActionCount() const { return static_cast<int>(m_disabledActions.size()); }

protected:
    // The memory API bound by EX_postInitialize (null before, or when it is not the product's).
    R7QIMemAPI* boundMemApi() const { return m_memApi; }

    // What a hide does before the window closes, for a destructor that must run it before its own work:
    // undoes the show lock and ends the dialog (by the rules) when the window shows, else nothing.
    void endShow()
    {
        if (!m_shown)
            return;
        m_shown = false;
        release();
        if constexpr (kRules.terminateOnHide)
            T::terminate();
    }

    void showEvent(QShowEvent* event) override
    {
        T::showEvent(event);
        if (m_shown)
            return;
        m_shown = true;
        QWidget* main = mainWidget();
        if (!main)
        {
            cancelModes();
            return;
        }
        if (kRules.muteNotes && m_memApi)
            (void)m_memApi->MAPI_stopRecieveNoteOn(true);
        if (kRules.activate)
        {
            this->activateWindow();
            this->setFocus(Qt::OtherFocusReason);
        }
        else if (QApplication::focusWidget())
            this->setFocus(Qt::OtherFocusReason);
        for (QWidget* window : editorWindows(main))
        {
            window->installEventFilter(this);
            for (QAction* action : window->actions())
            {
                if (!action->isEnabled())
                    continue;
                action->setEnabled(false);
                m_disabledActions.append(QPointer<QAction>(action));
            }
        }
        m_editorLocked = true;
        if (m_memApi)
            (void)m_memApi->MAPI_lockMenuBar(true);
        cancelModes();
    }

    void hideEvent(QHideEvent* event) override
    {
        T::hideEvent(event);
        if (!m_shown)
            return;
        endShow();
        this->close();
    }

private:
    void cancelModes()
    {
        if (!kRules.cancelModes || !m_memApi)
            return;
        (void)m_memApi->MAPI_cancelCompare();
        (void)m_memApi->MAPI_cancelLibrary();
    }

    // Undoes the show lock: the editor windows' keys and actions, the information display, the menu bar, the
    // focus and note reception. What the show locked is undone even when the main widget has gone since (the
    // view torn down first), so the memory API's menu-bar count and note reception come back.
    void release()
    {
        QWidget* main = mainWidget();
        if (main)
            for (QWidget* window : editorWindows(main))
                window->removeEventFilter(this);
        for (const QPointer<QAction>& action : m_disabledActions)
            if (action)
                action->setEnabled(true);
        m_disabledActions.clear();
        if (!m_editorLocked)
            return;
        m_editorLocked = false;
        if (m_memApi)
        {
            (void)m_memApi->MAPI_hideInformation();
            (void)m_memApi->MAPI_lockMenuBar(false);
        }
        if (main)
            main->setFocus(Qt::OtherFocusReason);
        if (kRules.muteNotes && m_memApi)
            (void)m_memApi->MAPI_stopRecieveNoteOn(false);
    }

    QWidget* mainWidget() const
    {
        QWidget* main = nullptr;
        if (!m_services || m_services->CS_mainWidget(&main) != EditorAddOnStatus::kOk)
            return nullptr;
        return main;
    }

    // The editor windows of the add-ons: the main widget's direct child widgets with an IEditorExtensions
    // face, this window left out.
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

    IClientServices* m_services;
    R7QIMemAPI* m_memApi = nullptr;
    bool m_shown = false;
    // The show found the main widget and locked the editor (what the hide or the destructor undoes).
    bool m_editorLocked = false;
    QList<QPointer<QAction>> m_disabledActions;
};
