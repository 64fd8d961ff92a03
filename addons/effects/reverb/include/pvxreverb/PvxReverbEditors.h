#pragma once
// The editor widgets of the room and hall reverbs: each builds its effect, storage, panel and core on its
// wrapper from its own tables. Effect indices 0 .. 8 are device slots 0 .. 8; "Graph Select" (9) is the
// editor's own. There is no meter.

#include "effectframeworkqt/JR7QParameterStorage.h"
#include "effectframeworkqt/PvxEditor.h"
#include "pvxreverb/ReverbEditor.h"

class JPVX_ReverbStorage : public JR7QParameterStorage
{
public:
    JPVX_ReverbStorage();
    ~JPVX_ReverbStorage() override;
};

class PvxReverbRoomEditor : public PvxEditor
{
    Q_OBJECT

public:
    PvxReverbRoomEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, EAssignBlock block);
    ~PvxReverbRoomEditor() override;

    static const KVP_R7QIndexInfo kIndexInfoList[];
    static const KVP_R7QBitmapInfo kBitmapInfoList[];
};

class PvxReverbHallEditor : public PvxEditor
{
    Q_OBJECT

public:
    PvxReverbHallEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, EAssignBlock block);
    ~PvxReverbHallEditor() override;

    static const KVP_R7QIndexInfo kIndexInfoList[];
    static const KVP_R7QBitmapInfo kBitmapInfoList[];
};
