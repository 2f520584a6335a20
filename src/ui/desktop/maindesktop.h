#pragma once
// MainDesktop joins the main window to the desktop parts (src/desktop): it
// is the DesktopHost they see (the window's languages, text service and
// interface language, a translator of their own over the window's service
// addresses and proxy), keeps the [Desktop] settings, adds "Speak" to the
// panes' context menu, and keeps Verbolo in the tray on close when the user
// asked for that. Closing the window otherwise ends the program, as always.

#include "desktop/desktophost.h"

#include <QObject>
#include <QString>

#include <memory>

namespace verbolo {

class DesktopIntegration;
class LocalServiceStarter;
class TextServices;
class TfrmMain;

class MainDesktop : public QObject, public DesktopHost {
    Q_OBJECT
public:
    // SETTINGSPATH: the Verbolo.ini the window reads ([Desktop] is read from
    // and written to it). STARTER: starts the local service; null: its own.
    MainDesktop(TfrmMain& window, const QString& settingsPath, LocalServiceStarter* starter = nullptr);
    ~MainDesktop() override;

    // The bus door, the global shortcut and the tray icon. False when the
    // bus door could not be registered (the rest still starts).
    bool start();

    DesktopIntegration& integration() const { return *integration_; }
    // Ends the program as the tray's Quit does: the window closes (writing
    // its settings), whatever Keep In Tray says.
    void quit();

    // DesktopHost
    QString sourceLanguage() const override;
    QString targetLanguage() const override;
    TextServer textServer() const override;
    QString recognise(const QString& text) const override;
    TextTranslator& translator() override;
    DesktopTexts texts() const override;
    void showMainWindow() override;
    void openInPanes(const QString& source, const QString& translation, const QString& from,
                     const QString& to) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void saveSettings();
    void speakPane();

    TfrmMain& window_;
    QString settingsPath_;
    LocalServiceStarter* starter_;
    std::unique_ptr<LocalServiceStarter> ownStarter_;
    std::unique_ptr<TextTranslator> translator_;
    std::unique_ptr<DesktopIntegration> integration_;
    bool quitting_ = false;
};

} // namespace verbolo
