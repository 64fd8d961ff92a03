#pragma once

#include <QObject>

#include "modelservice/modelservice_export.h"
#include "utilities/DocuSaveLoad.h"

class ModelServiceIMemAPI;
class TMemProxy;

// The companion object of the memory API over model trees. It lives on the GUI thread and carries the memory
// API's signals: updateRequest, raised on any thread, after which its own updateCommit slot commits the
// batched updates on the GUI thread (called through the application server's queue); and the requests to show
// and hide a widget's information display. It mixes in the document mixin with document hooks that do
// nothing; the editor's own QObject replaces them.
//
// Made on another thread it moves itself to the application's thread at once and also posts a move request
// to the GUI thread's dispatcher (moveToQAppThread). The memory API is not owned; the memory API's terminate
// deletes the companion.
class MODELSERVICE_EXPORT ModelServiceQObject : public QObject, public NS_Utilities::TDocuSaveLoad
{
    Q_OBJECT

public:
    explicit ModelServiceQObject(ModelServiceIMemAPI* api);
    ~ModelServiceQObject() override;

    QString DSL_moduleName() const override;
    int DSL_newSession() override;
    int DSL_saveViaStream(QDataStream& stream, int type) override;
    int DSL_loadViaStream(QDataStream& stream, int type) override;
    void DSL_eraseCurrentDocument(int type) override;
    void DSL_updateDocumentStatus(QString& path) override;
    const char* DSL_hostAppName() const override;

    // Runs on the GUI thread: moves a ModelServiceQObject to the application's thread.
    static void moveToQAppThread(QObject* object);

    ModelServiceIMemAPI* memAPI() const { return m_api; }

signals:
    void updateRequest();
    void showInformation(TMemProxy* proxy);
    void hideInformation(TMemProxy* proxy);
    void hideInformation();

protected slots:
    void updateCommit();

private:
    ModelServiceIMemAPI* m_api;
};
