#pragma once
// A stand-in for the editor widget around one effect panel: it joins effect and panel as their wrapper
// (without a memory API every edit goes straight into the effect), finds the panel's images by the effect's
// resource table, and drives the panel's idle, input and drawing as the widget does, into an off-screen
// image.

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

#include "effectframework/JEffect.h"
#include "effectframework/JGuiEditor.h"
#include "effectframeworkqt/JR7QBackEnds.h"
#include "pvxwah/WahEditor.h"

namespace effect_panel_bench
{

class PanelBench : public JEffectWrapper, public JEditorWrapper
{
public:
    PanelBench();
    ~PanelBench() override;

    bool KVP_SetEditorProperty(long id, const void* data) override;
    bool KVP_GetEditorProperty(long id, void* data) override;
    void KVP_ParameterInfoChanged(long) override {}
    void KVP_GetTimeInfo(KVP_TimeInfo& info) override { info = KVP_TimeInfo{}; }
    bool KVP_SetEffectProperty(long id, const void* data) override;
    bool KVP_GetEffectProperty(long id, void* data) override;
    void KVP_SetEffectParameter(long index, float value) override;
    void KVP_SetSize(long, long) override {}
    void KVP_DoIdleStuff() override {}
    JBitmapImp* KVP_CreateBitmapImp(long id) override;
    JMatrixMenuImp* KVP_CreateMatrixMenuImp() override { return nullptr; }
    JTextEditImp* KVP_CreateTextEditImp() override { return nullptr; }

    // Sets an effect parameter in the effect's own units, as a value from the instrument would.
    void setJLib(long index, float value);
    // One idle pass and one update pass into the panel's image, which is answered.
    QImage render();
    // A press, drag and release of the left button at panel points.
    void click(const JPoint& at);
    void idle();

    JEffect* effect = nullptr;
    JParameterStorageBase* storage = nullptr;
    JGuiEditor* editor = nullptr;
    std::map<long, const char*> images;
    std::vector<std::pair<long, float>> edits; // what the panel set, in order

private:
    void event(const JPoint& at, long buttons, const std::function<void(JEvent&)>& call);

    QWidget widget;
    QElapsedTimer clock;
    std::unique_ptr<JR7QOnscreenCanvasImp> screen;
    unsigned long time = 1000;
};

std::unique_ptr<PanelBench> makeWah(PvxWahKind kind);
std::unique_ptr<PanelBench> makeComp376();

} // namespace effect_panel_bench
