#include "aboutaddon/AboutAddOn.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QString>

#include "memapi/HostInterfaces.h"
#include "memapi/IMemAPI.h"
#include "r7q/R7QIMemAPI.h"

namespace AboutAddOn_cpp
{
constexpr const char* kTranslateContext = "aboutAddOn";
constexpr const char* kMenuHelp = QT_TRANSLATE_NOOP("aboutAddOn", "&Help");
constexpr const char* kMenuItemAbout = QT_TRANSLATE_NOOP("aboutAddOn", "&About");
constexpr std::uint16_t kMenuGroup = 500;
constexpr std::uint16_t kMenuOrder = 200;

QWidget* dialogParentOf(IClientServices* services)
{
    QWidget* main = nullptr;
    if (!services || services->CS_mainWidget(&main) != AboutStatus::kOk || !main)
        return nullptr;
    return main->parentWidget();
}
} // namespace AboutAddOn_cpp

J_GUID aboutAddOn::guid(0xB7E68A91, 0x1308, 0xF840, 0xA1, 0x82, 0x1B, 0x9D, 0xA8, 0xF1, 0x4B, 0xD8);

aboutAddOn::aboutAddOn()
    : PlatformCom::TComObjectCore(nullptr, &NonDelegatingQueryInterface, CFUUIDBytes{}, false)
{
}

aboutAddOn::~aboutAddOn() = default;

HRESULT aboutAddOn::QueryInterface(CFUUIDBytes iid, void** out)
{
    return queryInterface(this, iid, out);
}

ULONG aboutAddOn::AddRef()
{
    return addRef();
}

ULONG aboutAddOn::Release()
{
    return release([this] { delete this; });
}

HRESULT aboutAddOn::NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out)
{
    return answerInterface(self, iid, out, {IID_IGenericEditorPluginInterface});
}

int aboutAddOn::GP_initialize(IMemAPI*, IClientServices* services)
{
    m_services = services;
    return AboutStatus::kOk;
}

int aboutAddOn::GP_terminate()
{
    return AboutStatus::kOk;
}

int aboutAddOn::GP_uiEvent(unsigned int)
{
    return AboutStatus::kOk;
}

int aboutAddOn::GP_editorCount(int* status)
{
    if (status)
        *status = AboutStatus::kOk;
    return 1;
}

TGP_Information* aboutAddOn::GP_inforamtion(int entry, int* status)
{
    using namespace AboutAddOn_cpp;
    if (entry != 1)
    {
        if (status)
            *status = AboutStatus::kFailure;
        return nullptr;
    }
    auto* info = new TGP_Information;
    info->classId = QUuid(guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
                          guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    info->title = new QString(QStringLiteral("Help"));
    info->menuPath =
        new QString(QCoreApplication::translate(kTranslateContext, kMenuHelp) + QStringLiteral("[/]") +
                    QCoreApplication::translate(kTranslateContext, kMenuItemAbout));
    info->menuGroup = kMenuGroup;
    info->menuOrder = kMenuOrder;
    info->flags = TGP_Information::kReuse;
    if (status)
        *status = AboutStatus::kOk;
    return info;
}

int aboutAddOn::GP_releaseInformation(TGP_Information* record)
{
    if (!record)
        return AboutStatus::kFailure;
    delete record;
    return AboutStatus::kOk;
}

QWidget* aboutAddOn::GP_create(int entry, int* status)
{
    if (entry != 1)
    {
        if (status)
            *status = AboutStatus::kFailure;
        return nullptr;
    }
    auto* box = new aboutIEditorExtensions(AboutAddOn_cpp::dialogParentOf(m_services), m_services);
    if (status)
        *status = AboutStatus::kOk;
    return box;
}

IEditorExtensions* aboutAddOn::GP_extension(QWidget* widget, int* status)
{
    if (status)
        *status = AboutStatus::kOk;
    return widget ? dynamic_cast<IEditorExtensions*>(widget) : nullptr;
}

aboutIEditorExtensions::aboutIEditorExtensions(QWidget* parent, IClientServices* services)
    : about(parent), m_services(services)
{
}

aboutIEditorExtensions::~aboutIEditorExtensions()
{
    // A box destroyed while shown gets no hide event of its own: the editor is released here, or the menu bar
    // would stay locked and the other windows' actions off.
    if (m_shown)
    {
        m_shown = false;
        release();
    }
}

bool aboutIEditorExtensions::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        return true;
    return about::eventFilter(watched, event);
}

int aboutIEditorExtensions::ppd_save(QVariant*)
{
    return AboutStatus::kOk;
}

int aboutIEditorExtensions::ppd_load(const QVariant*)
{
    return AboutStatus::kOk;
}

int aboutIEditorExtensions::EX_postInitialize(IMemAPI* memApi)
{
    setFixedSize(width(), height());
    if (QLayout* box = layout())
        box->setSizeConstraint(QLayout::SetFixedSize);
    m_memApi = dynamic_cast<R7QIMemAPI*>(memApi);
    initialize();
    return AboutStatus::kOk;
}

int aboutIEditorExtensions::EX_execute()
{
    return AboutStatus::kNotImplemented;
}

int aboutIEditorExtensions::EX_module(IGenericEditorPluginInterface** addOn)
{
    if (addOn)
        *addOn = nullptr;
    return AboutStatus::kFailure;
}

QWidget* aboutIEditorExtensions::mainWidget() const
{
    QWidget* main = nullptr;
    if (!m_services || m_services->CS_mainWidget(&main) != AboutStatus::kOk)
        return nullptr;
    return main;
}

QList<QWidget*> aboutIEditorExtensions::editorWindows(QWidget* main) const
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

void aboutIEditorExtensions::showEvent(QShowEvent* event)
{
    about::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    QWidget* main = mainWidget();
    if (!main)
        return;
    activateWindow();
    setFocus(Qt::OtherFocusReason);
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
    m_locked = true;
    if (m_memApi)
        (void)m_memApi->MAPI_lockMenuBar(true);
}

void aboutIEditorExtensions::hideEvent(QHideEvent* event)
{
    about::hideEvent(event);
    if (!m_shown)
        return;
    m_shown = false;
    release();
    close();
}

void aboutIEditorExtensions::release()
{
    QWidget* main = mainWidget();
    if (main)
        for (QWidget* window : editorWindows(main))
            window->removeEventFilter(this);
    for (const QPointer<QAction>& action : m_disabledActions)
        if (action)
            action->setEnabled(true);
    m_disabledActions.clear();
    if (!m_locked)
        return;
    m_locked = false;
    if (m_memApi)
    {
        (void)m_memApi->MAPI_hideInformation();
        (void)m_memApi->MAPI_lockMenuBar(false);
    }
    if (main)
        main->setFocus(Qt::OtherFocusReason);
}
