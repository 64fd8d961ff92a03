// widgets_gallery: draws every widget of the widget library offscreen in each of its states, one PNG per
// widget and state, into the folder given as the argument (default "gallery"), and lists the files it wrote.
#include <QDir>
#include <QTextStream>

#include "Gallery.h"
#include "platform/appserver/AppServer.h"

int main(int argc, char** argv)
{
    CAppServer* server = CAppServer::Instance();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    const QStringList written = widget_bench::renderGallery(folder);
    QTextStream out(stdout);
    for (const QString& file : written)
        out << QDir(folder).filePath(file) << '\n';
    out << written.size() << " pictures in " << QDir(folder).absolutePath() << '\n';
    out.flush();
    server->release();
    return written.isEmpty() ? 1 : 0;
}
