// screen-grab FILE.png
// Saves the whole screen of $DISPLAY as a PNG. Exit status 0 when saved, 1 when
// the screen could not be read or the file not written, 2 on bad arguments.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "usage: screen-grab FILE.png\n");
        return 2;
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
    const QPixmap shot = screen->grabWindow(0);
    if (shot.isNull()) {
        std::fprintf(stderr, "screen-grab: the screen could not be read\n");
        return 1;
    }
    if (!shot.toImage().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "screen-grab: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
