#pragma once
// The correction updaters: leaves that depend on others are kept in line on the live models, whoever wrote
// the first leaf. The core model server makes them together and switches them in groups. Each names the
// leaves it acts on, so that the arrays it watches pass it by for every other leaf.

#include "cma/cma_export.h"
#include "message/TriggerUpdater.h"

namespace CMA
{

class CoreModel;
class GeneralStateManagementTool;
class GroupIdManagementTool;
class MultiParameterModel;
class VoiceParameterModelMap;

// "Voice Category (Main)" of a part voice: the sub-category is written again (and lowered where it no longer
// fits), without notice.
class CMA_EXPORT VoiceCommonCorrectUpdater : public WatchingUpdater<unsigned char>
{
public:
    VoiceCommonCorrectUpdater(VoiceParameterModelMap& voices, unsigned short voiceCount);
    void exec(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
    const ModelSrv::LeafSet* reactsTo() const override { return &leaves_; }

private:
    ModelSrv::LeafSet leaves_;
};

// An element's "EQ Type": the EQ settings of the type's preset row, each through its range rule. It hears of
// that leaf only.
class CMA_EXPORT VoiceElementCorrectUpdater : public WatchingUpdater<unsigned char>
{
public:
    VoiceElementCorrectUpdater(VoiceParameterModelMap& voices, unsigned short voiceCount);
    void exec(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
    const ModelSrv::LeafSet* reactsTo() const override { return &leaves_; }

private:
    ModelSrv::LeafSet leaves_;
};

// "Performance Category 1(Main)": the sub-category written again without notice.
class CMA_EXPORT MultiCommonCorrectUpdater : public WatchingUpdater<unsigned char>
{
public:
    explicit MultiCommonCorrectUpdater(MultiParameterModel& multi);
    void exec(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
    const ModelSrv::LeafSet* reactsTo() const override { return &leaves_; }

private:
    ModelSrv::LeafSet leaves_;
};

// A multi part's "Part Mode", "Reverb Send" and "Chorus Send" handed to the first updater of the part voice's
// common array (its send updater) under group id 40, without changing the voice. In Performance the sends
// follow with their value scaled by the common send (value x common / 127).
class CMA_EXPORT MultiPartCorrectUpdater : public WatchingUpdater<unsigned char>
{
public:
    MultiPartCorrectUpdater(MultiParameterModel& multi, VoiceParameterModelMap& voices,
                            GeneralStateManagementTool& state, GroupIdManagementTool& groupId);
    void exec(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
    const ModelSrv::LeafSet* reactsTo() const override { return &leaves_; }

private:
    ModelSrv::LeafSet leaves_;
    MultiParameterModel& multi_;
    VoiceParameterModelMap& voices_;
    GeneralStateManagementTool& state_;
    GroupIdManagementTool& groupId_;
};

// "EQ Low Shape" set to peak raises an "EQ Low Frequency" below 10 to 10, without notice (the multi's and the
// system's master EQ).
class CMA_EXPORT MasterEqCorrectUpdater : public WatchingUpdater<unsigned char>
{
public:
    explicit MasterEqCorrectUpdater(CoreModel& core);
    void exec(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
    const ModelSrv::LeafSet* reactsTo() const override { return &leaves_; }

private:
    ModelSrv::LeafSet leaves_;
};

// The performance creator's voice banks: a program past the new bank's last is lowered to it, without notice.
class CMA_EXPORT SysSystemCorrectUpdater : public WatchingUpdater<unsigned char>
{
public:
    explicit SysSystemCorrectUpdater(ModelSrv::ModelParameters<unsigned char>& system);
    void exec(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
    const ModelSrv::LeafSet* reactsTo() const override { return &leaves_; }

private:
    ModelSrv::LeafSet leaves_;
};

// A "Program Number" of the additional voice, multi, performance or master node is mirrored into its
// "Current Number" (with notice).
class CMA_EXPORT AddCurrentNumberCorrectUpdater : public WatchingUpdater<unsigned char>
{
public:
    AddCurrentNumberCorrectUpdater(ModelSrv::ModelParameters<unsigned char>& node, unsigned short program,
                                   unsigned short current);
    void exec(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
    const ModelSrv::LeafSet* reactsTo() const override { return &leaves_; }

private:
    ModelSrv::LeafSet leaves_;
    unsigned short program_;
    unsigned short current_;
};

// The four of them, under their own names.
class CMA_EXPORT AddVoiceCorrectUpdater : public AddCurrentNumberCorrectUpdater
{
public:
    explicit AddVoiceCorrectUpdater(ModelSrv::ModelParameters<unsigned char>& voice)
        : AddCurrentNumberCorrectUpdater(voice, 2, 3)
    {
    }
};
class CMA_EXPORT AddMultiCorrectUpdater : public AddCurrentNumberCorrectUpdater
{
public:
    explicit AddMultiCorrectUpdater(ModelSrv::ModelParameters<unsigned char>& multi)
        : AddCurrentNumberCorrectUpdater(multi, 0, 1)
    {
    }
};
class CMA_EXPORT AddPerfCorrectUpdater : public AddCurrentNumberCorrectUpdater
{
public:
    explicit AddPerfCorrectUpdater(ModelSrv::ModelParameters<unsigned char>& performance)
        : AddCurrentNumberCorrectUpdater(performance, 2, 3)
    {
    }
};
class CMA_EXPORT AddMasterCorrectUpdater : public AddCurrentNumberCorrectUpdater
{
public:
    explicit AddMasterCorrectUpdater(ModelSrv::ModelParameters<unsigned char>& master)
        : AddCurrentNumberCorrectUpdater(master, 0, 1)
    {
    }
};

} // namespace CMA
