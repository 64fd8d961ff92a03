#pragma once
// The editor widgets of the three wahs: each builds its effect, storage, panel and core on its wrapper from
// its own tables, and turns the instrument's meter readings (0 .. 7 of the LED's eight steps, 8 and more
// full) into the LED's level.

#include "effectframeworkqt/JR7QParameterStorage.h"
#include "effectframeworkqt/PvxEditor.h"
#include "pvxwah/WahEditor.h"

struct PvxWahTables;

class JPVX_WahStorage : public JR7QParameterStorage
{
public:
    JPVX_WahStorage();
    ~JPVX_WahStorage() override;
};

// What the three wah widgets share: the effect, storage, panel and core built from the kind's tables and the
// widget's lists, and the LED's level from a meter reading: (v + 0.5) x 0.125, held between 0 and 1.
class PvxWahEditor : public PvxEditor
{
    Q_OBJECT

public:
    ~PvxWahEditor() override;

    float R7QMeterToKVPMeter(int level) override;

protected:
    PvxWahEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, EAssignBlock block,
                 PvxWahKind kind, const PvxWahTables& tables, const KVP_R7QIndexInfo* indexList,
                 const KVP_R7QBitmapInfo* bitmapList);
};

class PvxWahTouchEditor : public PvxWahEditor
{
    Q_OBJECT

public:
    PvxWahTouchEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, EAssignBlock block);

    static const KVP_R7QIndexInfo kIndexInfoList[];
    static const KVP_R7QBitmapInfo kBitmapInfoList[];
};

class PvxWahAutoEditor : public PvxWahEditor
{
    Q_OBJECT

public:
    PvxWahAutoEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, EAssignBlock block);

    static const KVP_R7QIndexInfo kIndexInfoList[];
    static const KVP_R7QBitmapInfo kBitmapInfoList[];
};

class PvxWahPedalEditor : public PvxWahEditor
{
    Q_OBJECT

public:
    PvxWahPedalEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, EAssignBlock block);

    static const KVP_R7QIndexInfo kIndexInfoList[];
    static const KVP_R7QBitmapInfo kBitmapInfoList[];
};

// The LED's level of a meter reading: (v + 0.5) x 0.125, held between 0 and 1.
float PvxWahMeterLevel(int level);
