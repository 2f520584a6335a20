// libFuzzer entry for the DevTools readers: target list, browser socket,
// command answers and the browser command splitter.
#include "observer/devtoolstargets.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QList<verbolo::TDevToolsTarget> pages;
    if (verbolo::ParseTargetList(bytes, &pages)) {
        for (const auto& p : pages)
            if (p.id.isEmpty())
                std::abort();
    } else if (!pages.isEmpty()) {
        std::abort();
    }
    const QString path = verbolo::ParseBrowserSocketPath(bytes);
    if (!path.isEmpty() && !path.startsWith(QLatin1String("/devtools/browser/")))
        std::abort();
    // Whatever the browser names, a socket stays on the configured host.
    const QUrl socket = verbolo::DevToolsSocketUrl(QUrl(QStringLiteral("http://127.0.0.1:9222")),
                                                   verbolo::PageSocketPath(QString::fromUtf8(bytes)));
    if (socket.host() != QLatin1String("127.0.0.1") || socket.port() != 9222)
        std::abort();
    QJsonObject result;
    QString error;
    verbolo::ParseCommandAnswer(bytes, 1, &result, &error);
    const QStringList words = verbolo::SplitBrowserCommand(QString::fromUtf8(bytes), QStringLiteral("/h"));
    for (const QString& w : words)
        if (w.contains(QLatin1Char('"')))
            std::abort();
    return 0;
}
