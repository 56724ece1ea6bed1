// velmor_guide_pdf <guide.md> <guide.pdf>: prints the user guide's text as
// the PDF that Help > User Guide opens. Run at build time; it needs no
// display (QT_QPA_PLATFORM=offscreen).
#include "tools/UserGuide.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: velmor_guide_pdf <guide.md> <guide.pdf>\n");
        return 2;
    }
    QFile source(args[1]);
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Cannot open \"%s\".\n", qPrintable(args[1]));
        return 1;
    }
    const QString error = guide::WriteGuidePdf(QString::fromUtf8(source.readAll()), args[2]);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
