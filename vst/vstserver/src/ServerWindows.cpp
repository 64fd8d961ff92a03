/*
 * Tells callers whether the main editor's window is open, by which they choose between a visible
 * and a silent transfer.
 */
#include "ServerWindows.h"

#include <QUuid>
#include <QWidget>

#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"

namespace VstServer
{

bool isMainEditorDisplayed(R7QIMemAPI* api)
{
    static const QUuid kMainEditor(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));
    IClientServices* services = api ? api->MAPI_cs() : nullptr;
    if (!services)
        return false;
    // The call's own result is not used: a window left null means closed.
    QWidget* window = nullptr;
    services->CS_isEditorOpened(kMainEditor, 1, &window);
    return window != nullptr;
}

} // namespace VstServer
