#pragma once

#include <QHash>
#include <QString>

#include <string>
#include <vector>

#include "memapi/ParamInfo.h"
#include "modelservice/ModelServiceIMemAPI.h"

class CAppServer;

namespace widget_bench
{

// The memory API of the name tests: the memory API over model trees itself (parsing, binding and its string
// operations), over an assistant whose string leaves are a table of its own instead of a model tree. It
// records every name written and every undo step.
//
// Names are added with addName ("kName/<name>" at element, param, channel 0); a name's leaf is its index in
// the table. Made and used on the GUI thread.
class NameMemAPI : public ModelServiceIMemAPI
{
public:
    NameMemAPI();
    ~NameMemAPI() override;

    // A string parameter "00kName/<name>" at (element, param) on channel 0, holding text.
    void addName(const QString& name, short element, short param, const QString& text);
    // The stored text, and setting it without a notification.
    QString text(short element, short param) const;
    void setText(short element, short param, const QString& text);
    // Tells the parameter's observers that it changed, on the GUI thread.
    void notify(short element, short param);

    // The texts written through MAPI_setStringParam, in order, and the undo steps (copy records).
    std::vector<QString> writes;
    std::vector<std::vector<TParamInfo>> undoSteps;

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    int MAPI_incDecMode() const override { return 0; }
    int MAPI_save4undo(TMemProxy* proxy) override;

private:
    friend class NameAssistant;
    std::vector<std::string> m_texts;
    QHash<quint32, int> m_leafOf;
    CAppServer* m_server = nullptr;
};

} // namespace widget_bench
