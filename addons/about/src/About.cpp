#include "aboutaddon/About.h"

#include <QAction>
#include <QKeySequence>
#include <QPixmap>

#include "r7q/R7QIMemAPI.h"
#include "utilities/FontAdjust.h"
#include "widgets/Captions.h"
#include "widgets/DeviceFonts.h"
#include "widgets/ProductFonts.h"

namespace About_cpp
{
constexpr const char* kProductName = "Tarnlow A / Tarnlow B Editor VST";
constexpr const char* kVersion = "1.6.6";
} // namespace About_cpp

about::about(QWidget* parent) : QFrame(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setupUi(this);
    NS_Utilities::adjustFont(this);
    // The device font's seven unsmoothed pixels are a bitmap face on the instrument; the stand-in's outlines
    // lose strokes at that size ("Editor" reads "Edicor"), and its condensed letters run together in a long
    // line ("Copyright" reads "Copyngnt"), so the box's three lines take the stand-in's normal-width face at
    // the largest size their 11-pixel boxes hold, fitted to whole pixels and smoothed: on the box's white
    // plate the grey letters keep their shapes only so.
    QFont lines(NS_Widgets::productTextStandIn());
    lines.setPixelSize(10);
    lines.setStyleStrategy(QFont::PreferAntialias);
    lines = NS_Widgets::drawnDeviceFont(lines);
    for (CExpress* label : {labelVersion, labelCopyright, labelPlugInInfo})
        label->setFont(lines);
    NS_Widgets::CCaptionLayer::install(this);
    installShortcut("Escape", SLOT(close()));
}

about::~about() = default;

void about::installShortcut(const char* keys, const char* slot)
{
    auto* action = new QAction(this);
    action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
    connect(action, SIGNAL(triggered()), this, slot);
    addAction(action);
}

QString about::copyrightText()
{
    return QStringLiteral("Copyright (C) 2026 Korvel. All rights reserved.");
}

QString about::plugInNoticeText()
{
    return QStringLiteral("VST is a trademark of its owner.");
}

QString about::versionText(bool standalone)
{
    using namespace About_cpp;
    QString name = QString::fromLatin1(kProductName);
    if (standalone)
        // The standalone program is no plug-in: the word goes, the blank before it stays.
        return name.remove(QStringLiteral("VST"), Qt::CaseSensitive) + QStringLiteral("Ver.") +
               QString::fromLatin1(kVersion);
    return name + QStringLiteral(" Ver.") + QString::fromLatin1(kVersion);
}

void about::initialize()
{
    labelCopyright->setText(copyrightText());
    R7QIMemAPI* api = memapi();
    if (!api)
        return;
    if (api->MAPI_getVSTHostType() == VSTHostType::kStandaloneHost)
    {
        aboutBackground->setBackgroundPixmap(
            QPixmap(QStringLiteral(":/img/frul_vst_standalone_bak_about.png")));
        labelPlugInInfo->setText(QString());
        labelVersion->setText(versionText(true));
    }
    else
    {
        labelVersion->setText(versionText(false));
        labelPlugInInfo->setText(plugInNoticeText());
    }
}
