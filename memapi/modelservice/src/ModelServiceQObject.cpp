#include "modelservice/ModelServiceQObject.h"

#include <QCoreApplication>
#include <QThread>

#include "modelservice/ModelServiceIMemAPI.h"
#include "platform/appserver/AppServer.h"
#include "utilities/Helpers.h"

namespace model_service_q_object
{
constexpr const char* kEditorName = "Tarnlow A / Tarnlow B Editor";
} // namespace model_service_q_object
using model_service_q_object::kEditorName;

ModelServiceQObject::ModelServiceQObject(ModelServiceIMemAPI* api) : QObject(nullptr), m_api(api)
{
    if (!NS_Utilities::mainThreadRunning())
    {
        // An object can only be pushed from its own thread: move now, so that the queued commit connection
        // never targets a thread without an event loop; the posted request then finds it there already.
        if (QCoreApplication* app = QCoreApplication::instance())
            moveToThread(app->thread());
        (void)CAppServer::postMarshallEvent(new TMarshallEvent(this, &ModelServiceQObject::moveToQAppThread));
    }
    // The request may come from any thread; the commit runs later on this (the GUI) thread, through the
    // application server's queue.
    CAppServer::connectToGuiThread(this, &ModelServiceQObject::updateRequest, this,
                                   &ModelServiceQObject::updateCommit);
}

ModelServiceQObject::~ModelServiceQObject()
{
    m_api = nullptr;
}

QString ModelServiceQObject::DSL_moduleName() const
{
    return QString::fromLatin1(kEditorName);
}

int ModelServiceQObject::DSL_newSession()
{
    return 0;
}

int ModelServiceQObject::DSL_saveViaStream(QDataStream&, int)
{
    return 0;
}

int ModelServiceQObject::DSL_loadViaStream(QDataStream&, int)
{
    return 0;
}

void ModelServiceQObject::DSL_eraseCurrentDocument(int) {}

void ModelServiceQObject::DSL_updateDocumentStatus(QString&) {}

const char* ModelServiceQObject::DSL_hostAppName() const
{
    return kEditorName;
}

void ModelServiceQObject::moveToQAppThread(QObject* object)
{
    auto* companion = qobject_cast<ModelServiceQObject*>(object);
    QCoreApplication* app = QCoreApplication::instance();
    if (companion && app && companion->thread() != app->thread())
        companion->moveToThread(app->thread());
}

void ModelServiceQObject::updateCommit()
{
    if (m_api)
        m_api->updateCommit();
}
