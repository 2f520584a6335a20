#pragma once
// Addresses of everything outside the program: the three text services, the
// seven page translation sites, the home page and mail addresses, and the
// desktop browser that the Observer watches. They come from the [Services]
// section of Verbolo.ini, which the program reads and never writes; every key
// has a default that points at VerboloService on this machine.

#include <QString>
#include <array>

namespace verbolo {

class IniFile;

struct ServicesConfig {
    static constexpr int DefaultServicePort = 8711;

    // Whole description addresses of TextServer 1, 2 and 3.
    std::array<QString, 3> textService;
    // Host, or host:port, of page translation sites 1 to 7 (index 0 is site 1).
    std::array<QString, 7> site;
    QString homePage;
    QString supportMail;
    QString infoMail;
    QString browserDevTools;  // remote address of the watched browser
    QString browserKind;      // "chromium", "firefox", or empty: told by its answer
    QString browserProfile;   // profile folder, "default", or empty: one of our own
    QString browserCommand;   // command that starts such a browser; empty: made from the above

    ServicesConfig();  // the defaults
    static ServicesConfig fromIni(const IniFile& ini);

    QString textServiceUrl(int textServer) const { return textService.at(textServer - 1); }
    QString siteHost(int webServer) const { return site.at(webServer - 1); }
};

} // namespace verbolo
