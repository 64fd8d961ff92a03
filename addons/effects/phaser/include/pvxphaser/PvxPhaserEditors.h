#pragma once
// The editor widgets of the stereo and the mono phaser: each builds its effect, storage, panel and core on
// its wrapper from its own tables. Neither has a meter.

#include "effectframeworkqt/JR7QParameterStorage.h"
#include "effectframeworkqt/PvxEditor.h"
#include "pvxphaser/PhaserEditor.h"

class JPVX_PhaserStorage : public JR7QParameterStorage
{
public:
    JPVX_PhaserStorage();
    ~JPVX_PhaserStorage() override;
};

class PvxPhaserStereoEditor : public PvxEditor
{
    Q_OBJECT

public:
    PvxPhaserStereoEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, EAssignBlock block);
    ~PvxPhaserStereoEditor() override;

    static const KVP_R7QIndexInfo kIndexInfoList[];
    static const KVP_R7QBitmapInfo kBitmapInfoList[];
};

class PvxPhaserMonoEditor : public PvxEditor
{
    Q_OBJECT

public:
    PvxPhaserMonoEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, EAssignBlock block);
    ~PvxPhaserMonoEditor() override;

    static const KVP_R7QIndexInfo kIndexInfoList[];
    static const KVP_R7QBitmapInfo kBitmapInfoList[];
};
