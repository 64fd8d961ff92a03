// skingen: draws every skin image of the manifest and writes the PNGs and their resource collection.
//   skingen <manifest.json> <output folder>
// The same manifest gives byte-identical files on every run.

#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

#include "SkinRecipes.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: skingen <manifest.json> <output folder>\n");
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
    QList<NS_SkinGen::SkinEntry> entries;
    QString error;
    if (!NS_SkinGen::readManifest(manifest.readAll(), entries, error) ||
        !NS_SkinGen::writeSkins(entries, QString::fromLocal8Bit(argv[2]), error))
    {
        std::fprintf(stderr, "skingen: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
