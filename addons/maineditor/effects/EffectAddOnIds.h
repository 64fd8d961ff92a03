#pragma once

#include <QUuid>

// The class ids of the effect add-ons with modelled editors, as their information records carry them, and
// the numbers of their editor entries. The 16 bytes of a class id are those of its written form in text
// order (QUuid::toRfc4122); the host compares all of them.
namespace EffectAddOnIds
{

inline QUuid flanger()
{
    return QUuid(QStringLiteral("{0642D776-AA2E-4A3A-95D3-9F619A81186E}"));
}
inline QUuid phaserMono()
{
    return QUuid(QStringLiteral("{0B6364F7-5001-444B-A9DD-8CC020E12A3B}"));
}
inline QUuid phaserStereo()
{
    return QUuid(QStringLiteral("{D577377B-3003-49BB-B0EC-5C01694FBDA7}"));
}
inline QUuid comp376()
{
    return QUuid(QStringLiteral("{571AC43B-F1E4-483F-B516-3DBB619A467F}"));
}
inline QUuid wahAuto()
{
    return QUuid(QStringLiteral("{92CFD0B7-155C-4524-8EBC-0384BCA441A8}"));
}
inline QUuid wahTouch()
{
    return QUuid(QStringLiteral("{6FF672DD-60B1-4C8C-90DB-BB79C1A33738}"));
}
inline QUuid wahPedal()
{
    return QUuid(QStringLiteral("{6F3D7A35-134B-4086-93BA-5FB9E9C0B658}"));
}
inline QUuid eq501()
{
    return QUuid(QStringLiteral("{6CF6426E-4B07-453C-AF0D-F36444049E2F}"));
}
inline QUuid reverbHall()
{
    return QUuid(QStringLiteral("{B0C4803F-A6D3-4503-B7ED-5EA18B21EA4A}"));
}
inline QUuid reverbRoom()
{
    return QUuid(QStringLiteral("{FE6DE772-986C-4181-AEC5-9773AA39EA08}"));
}

// Editor entries of the flanger and phaser add-ons: 1 part insertion, 2 chorus block, 3 audio-input
// insertion. The reverb add-ons have one, the reverb block. The compressor: 1 part insertion, 2 audio-input
// insertion, 3 master effect.
constexpr int kPartInsertionEditor = 1;
constexpr int kChorusEditor = 2;
constexpr int kAudioInputInsertionEditor = 3;
constexpr int kReverbEditor = 1;
constexpr int kCompPartInsertionEditor = 1;
constexpr int kCompAudioInputInsertionEditor = 2;
constexpr int kMasterEditor = 3;

} // namespace EffectAddOnIds
