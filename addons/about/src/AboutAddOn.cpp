/*
 * Answers the host's two requests to the about add-on: a menu record for its single entry, and a
 * new about box for that entry. Both check the entry number first and write a status only when
 * given a pointer for it. The services kept by GP_initialize supply the box's parent, so that call
 * comes before GP_create.
 */
#include "aboutaddon/AboutAddOn.h"

#include <QCoreApplication>

namespace AboutAddOn_cpp
{
// Has to match the context literal in the marks below, or the lookup finds no translation.
constexpr const char* kTranslateContext = "aboutAddOn";

constexpr EditorAddOnMenuItem kMenuItem = {QT_TRANSLATE_NOOP("aboutAddOn", "&Help"),
                                           QT_TRANSLATE_NOOP("aboutAddOn", "&About"),
                                           nullptr,
                                           500,
                                           200,
                                           TGP_Information::kReuse};
} // namespace AboutAddOn_cpp

J_GUID aboutAddOn::guid(0xB7E68A91, 0x1308, 0xF840, 0xA1, 0x82, 0x1B, 0x9D, 0xA8, 0xF1, 0x4B, 0xD8);

aboutAddOn::aboutAddOn() = default;

aboutAddOn::~aboutAddOn() = default;

int aboutAddOn::GP_initialize(IMemAPI*, IClientServices* services)
{
    m_services = services;
    return AboutStatus::kOk;
}

TGP_Information* aboutAddOn::GP_inforamtion(int entry, int* status)
{
    if (!checkEntry(entry, status))
        return nullptr;
    TGP_Information* info = EditorAddOnRecords::newEntryRecord(guid, "Help");
    EditorAddOnRecords::setMenuItem(*info, AboutAddOn_cpp::kTranslateContext, AboutAddOn_cpp::kMenuItem);
    if (status)
        *status = AboutStatus::kOk;
    return info;
}

QWidget* aboutAddOn::GP_create(int entry, int* status)
{
    if (!checkEntry(entry, status))
        return nullptr;
    // Without services, as before GP_initialize, the box has no parent and its caller must delete
    // it.
    auto* box = new aboutIEditorExtensions(EditorAddOnRecords::dialogParentOf(m_services), m_services);
    if (status)
        *status = AboutStatus::kOk;
    return box;
}

aboutIEditorExtensions::aboutIEditorExtensions(QWidget* parent, IClientServices* services)
    : EditorWindowBinding<about, kAboutWindowRules>(parent, services)
{
}

aboutIEditorExtensions::~aboutIEditorExtensions() = default;
