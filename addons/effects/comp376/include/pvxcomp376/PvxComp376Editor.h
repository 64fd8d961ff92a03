#pragma once
// The editor widget of the compressor 376: it builds the effect, storage, panel and core on its wrapper,
// turns the instrument's meter readings (0 .. 30 over the meter, 31 and more full) into meter levels, and
// restarts the meter when the instrument reports a change of the "Meter" ("VU"/"GR") setting.

#include "effectframeworkqt/JR7QParameterStorage.h"
#include "effectframeworkqt/PvxEditor.h"
#include "pvxcomp376/Comp376Editor.h"

class JPVX_Comp376Storage : public JR7QParameterStorage
{
public:
    JPVX_Comp376Storage();
    ~JPVX_Comp376Storage() override;
};

class PvxComp376Editor : public PvxEditor
{
    Q_OBJECT

public:
    PvxComp376Editor(QWidget* parent, const char* name, Qt::WindowFlags flags, EAssignBlock block);
    ~PvxComp376Editor() override;
    // (v + 0.5) x 1/31 in single precision, held between 0 and 1.
    float R7QMeterToKVPMeter(int level) override;
    // PvxEditor's, then startMeter() when the slot is that of "Meter".
    void parameterChanged(int slot, int value) override;

    static const KVP_R7QIndexInfo kIndexInfoList[];
    static const KVP_R7QBitmapInfo kBitmapInfoList[];
};
