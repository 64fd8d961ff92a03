/*
 * Stands in for the component host and the parameter names, so that effect panels can run without
 * real add-ons. Making an Offline empties the one shared host and attaches it to a new memory API;
 * a panel's request for an editor then runs through the installed entries and is recorded. The
 * order at the end matters: editors first, then the memory API, then pending events, and the
 * application server last.
 */
#include "EffectTestKit.h"

#include <QPalette>

#include "PageHarness.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QQObject.h"

namespace EffectTestKit
{

FixtureEditor::FixtureEditor(const QUuid& id, int sub, QSize size) : classId(id), subId(sub)
{
    setObjectName(QStringLiteral("fixture %1 %2").arg(id.toString(QUuid::WithoutBraces)).arg(sub));
    resize(size);
    // A solid fill, so that renders show where the editor sits.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(40, 90, 160));
    setPalette(colours);
}

FixtureEffectHost& FixtureEffectHost::instance()
{
    // Never destroyed: memory APIs of the whole program may keep it.
    static auto* host = new FixtureEffectHost;
    return *host;
}

void FixtureEffectHost::reset()
{
    // An editor already deleted elsewhere reads as null here, and deleting null does nothing.
    for (const QPointer<QWidget>& editor : made)
        delete editor.data();
    addOns.clear();
    opens.clear();
    reparents.clear();
    made.clear();
    m_single.clear();
    mainWidget = nullptr;
    useMainWidget = false;
}

void FixtureEffectHost::install(const QUuid& classId, QList<int> subIds, QSize size, bool singleEditor)
{
    addOns.push_back({classId, std::move(subIds), size, singleEditor});
}

void FixtureEffectHost::attach(IMemAPI* api)
{
    // An index other than the two MIDI proxies only hands over the client services.
    (void)api->MAPI_associate(nullptr, nullptr, 99, this);
}

int FixtureEffectHost::CS_openEditor(const QUuid& classId, int subId, QWidget** widget, const QRect*, bool)
{
    if (!widget)
        return kFailed;
    *widget = nullptr;
    // Recorded before the checks that follow, so opens also counts requests that are then refused.
    opens.push_back({classId, subId});
    if (useMainWidget && !(mainWidget && mainWidget->isVisible()))
        return kFailed;
    for (const AddOn& addOn : addOns)
    {
        if (addOn.classId != classId || !addOn.subIds.contains(subId))
            continue;
        const auto key = std::make_pair(classId.toString(), subId);
        // The stored pointer turns null when its editor is deleted, so the next request makes a
        // new one and overwrites the entry.
        if (addOn.singleEditor && m_single.value(key))
        {
            *widget = m_single.value(key);
            return 0;
        }
        auto* editor = new FixtureEditor(classId, subId, addOn.size);
        made.append(editor);
        if (addOn.singleEditor)
            m_single.insert(key, editor);
        editor->show();
        *widget = editor;
        return 0;
    }
    return kFailed;
}

int FixtureEffectHost::CS_reparent(QWidget* widget, QWidget* parent, const QPoint& position, bool show)
{
    if (!widget)
        return kFailed;
    reparents.push_back({widget, parent, position, show});
    // Clearing the window type bits makes the editor a child inside the panel and not a window of
    // its own. setParent() also hides it, hence the separate show below.
    widget->setParent(parent, widget->windowFlags() & ~Qt::WindowType_Mask);
    widget->move(position);
    if (show)
        widget->show();
    return 0;
}

int FixtureEffectHost::CS_mainWidget(QWidget** widget)
{
    if (!widget)
        return kFailed;
    *widget = mainWidget;
    return mainWidget ? 0 : kFailed;
}

int NamesMemAPI::MAPI_getParamName(short element, short param, short channel, QString& name, bool* flag) const
{
    // Checked first, so a parameter in both lists counts as lacking.
    if (lacking.contains({element, param}))
    {
        name.clear();
        if (flag)
            *flag = false;
        return kSuccess;
    }
    const auto found = chosen.constFind({element, param});
    if (found != chosen.constEnd())
    {
        name = found.value();
        if (flag)
            *flag = true;
        return kSuccess;
    }
    return R7QIMemAPI::MAPI_getParamName(element, param, channel, name, flag);
}

Offline::Offline()
{
    server = CAppServer::Instance();
    api = new NamesMemAPI;
    if (R7QQObject* editor = api->editorObject())
        editor->setShowDialogs(false);
    FixtureEffectHost::instance().reset();
    FixtureEffectHost::instance().attach(api);
}

Offline::~Offline()
{
    FixtureEffectHost::instance().reset();
    api->Release();
    PagesTestSupport::settle();
    if (server)
        server->release();
}

void write(PagesTestSupport::SpyMemAPI* api, const QString& address, int value)
{
    const PageKit::Resolved at = PageKit::resolve(api, address, 0, 0);
    if (at.ok())
        api->write(at.element, at.param, at.channel, value);
    // Runs the events, so that panels have seen the change when this returns.
    PagesTestSupport::settle();
}

} // namespace EffectTestKit
