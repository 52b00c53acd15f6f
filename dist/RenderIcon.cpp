// rovav-render-icon SVG OUT.png SIZE: the program icon as a square PNG, for
// the icon theme's fixed-size folders. Run at build time (offscreen).

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    bool ok = false;
    const int size = args.size() == 4 ? args[3].toInt(&ok) : 0;
    if (!ok || size < 8 || size > 1024) {
        err << "usage: rovav-render-icon SVG OUT.png SIZE (8..1024)\n";
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        err << "rovav-render-icon: cannot read " << args[1] << "\n";
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
    }
    if (!image.save(args[2], "PNG")) {
        err << "rovav-render-icon: cannot write " << args[2] << "\n";
        return 1;
    }
    return 0;
}
