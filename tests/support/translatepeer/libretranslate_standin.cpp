// The LibreTranslate stand-in as a program of its own, for trying Verbolo
// and VerboloService by hand: it listens on a free port of 127.0.0.1, names
// its address on the first line, and answers until it is ended.
// Usage: libretranslate_standin [API-KEY]
#include "libretranslatepeer.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    LibreTranslatePeer peer;
    if (!peer.start()) {
        std::fprintf(stderr, "libretranslate_standin: cannot listen on 127.0.0.1\n");
        return 1;
    }
    if (argc > 1)
        peer.setApiKey(QString::fromLocal8Bit(argv[1]));
    std::printf("%s\n", qPrintable(peer.url()));
    std::fflush(stdout);
    return app.exec();
}
