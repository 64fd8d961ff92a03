// skingen: draws every skin image of the manifest and writes the PNGs and their resource collection.
//   skingen <manifest.json> <output folder> [<device font strike.bdf>...]
// The strikes given are loaded first: the display pictures draw their words in them. The same manifest and
// strikes give byte-identical files on every run.

#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

#include "SkinRecipes.h"

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr,
                     "usage: skingen <manifest.json> <output folder> [<device font strike.bdf>...]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QFile manifest(QString::fromLocal8Bit(argv[1]));
    if (!manifest.open(QIODevice::ReadOnly))
    {
        std::fprintf(stderr, "skingen: cannot read %s\n", argv[1]);
        return 1;
    }
    QStringList strikes;
    for (int arg = 3; arg < argc; ++arg)
        strikes << QString::fromLocal8Bit(argv[arg]);
    QList<NS_SkinGen::SkinEntry> entries;
    QString error;
    if (!NS_SkinGen::loadDeviceStrikes(strikes, error) ||
        !NS_SkinGen::readManifest(manifest.readAll(), entries, error) ||
        !NS_SkinGen::writeSkins(entries, QString::fromLocal8Bit(argv[2]), error))
    {
        std::fprintf(stderr, "skingen: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
