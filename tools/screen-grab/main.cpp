// screen-grab FILE.png [--crop X,Y,W,H] [--width N]
// Saves the screen of $DISPLAY as a PNG, optionally cut to a rectangle and
// scaled to a width. Exit status 0 when saved, 1 when the screen could not be
// read or the file not written, 2 on bad arguments.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: screen-grab FILE.png [--crop X,Y,W,H] [--width N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0)
        return Usage();
    QRect crop;
    int width = 0;
    for (int i = 2; i < argc; ++i) {
        const QString option = QString::fromLocal8Bit(argv[i]);
        if (i + 1 >= argc)
            return Usage();
        const QString value = QString::fromLocal8Bit(argv[++i]);
        bool ok = true;
        if (option == "--crop") {
            const QStringList parts = value.split(',');
            if (parts.size() != 4)
                return Usage();
            int n[4];
            for (int k = 0; k < 4 && ok; ++k)
                n[k] = parts[k].toInt(&ok);
            crop = QRect(n[0], n[1], n[2], n[3]);
        } else if (option == "--width") {
            width = value.toInt(&ok);
        } else {
            return Usage();
        }
        if (!ok)
            return Usage();
    }
    // Only an X display has a root window to read.
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "screen-grab: DISPLAY is not set\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        std::fprintf(stderr, "screen-grab: no screen\n");
        return 1;
    }
    QImage shot = screen->grabWindow(0).toImage();
    if (shot.isNull()) {
        std::fprintf(stderr, "screen-grab: the screen could not be read\n");
        return 1;
    }
    if (crop.isValid())
        shot = shot.copy(crop.intersected(shot.rect()));
    if (width > 0 && width < shot.width())
        shot = shot.scaledToWidth(width, Qt::SmoothTransformation);
    if (!shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "screen-grab: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
