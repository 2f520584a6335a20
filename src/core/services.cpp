/*
 * Builds the default addresses and then overlays any [Services] keys that the profile holds.
 */
#include "core/services.h"

#include "core/inifile.h"

namespace verbolo {

ServicesConfig::ServicesConfig()
{
    const QString local = QStringLiteral("127.0.0.1:%1").arg(DefaultServicePort);
    textService = {QStringLiteral("http://%1/sd/BabelFishService.wsdl").arg(local),
                   QStringLiteral("http://%1/vx_engine/wsdl.vep?translate.wsdl").arg(local),
                   QStringLiteral("http://%1/sd/2001/BabelFishService.wsdl").arg(local)};
    // Site entries are a bare host:port with no scheme, unlike the text service and home page
    // addresses.
    for (QString& s : site)
        s = local;
    homePage = QStringLiteral("http://%1/").arg(local);
    supportMail = QStringLiteral("support@verbolo.example");
    infoMail = QStringLiteral("info@verbolo.example");
    browserDevTools = QStringLiteral("http://127.0.0.1:9222");
}

ServicesConfig ServicesConfig::fromIni(const IniFile& ini)
{
    ServicesConfig c;
    const QString s = QStringLiteral("Services");
    // Keys are numbered from 1 while the arrays start at 0, so TextService1 fills textService[0]
    // and Site7 fills site[6]. A missing key keeps the default that is passed in.
    for (int i = 0; i < 3; ++i)
        c.textService[i] = ini.readString(s, QStringLiteral("TextService%1").arg(i + 1), c.textService[i]);
    for (int i = 0; i < 7; ++i)
        c.site[i] = ini.readString(s, QStringLiteral("Site%1").arg(i + 1), c.site[i]);
    c.homePage = ini.readString(s, QStringLiteral("HomePage"), c.homePage);
    c.supportMail = ini.readString(s, QStringLiteral("SupportMail"), c.supportMail);
    c.infoMail = ini.readString(s, QStringLiteral("InfoMail"), c.infoMail);
    c.browserDevTools = ini.readString(s, QStringLiteral("BrowserDevTools"), c.browserDevTools);
    // These three keys have empty defaults, so an absent key leaves them empty.
    c.browserKind = ini.readString(s, QStringLiteral("BrowserKind"), c.browserKind);
    c.browserProfile = ini.readString(s, QStringLiteral("BrowserProfile"), c.browserProfile);
    c.browserCommand = ini.readString(s, QStringLiteral("BrowserCommand"), c.browserCommand);
    return c;
}

} // namespace verbolo
