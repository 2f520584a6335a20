#pragma once
// The servers part of the Translation Engines window: the APy and
// LibreTranslate servers that VerboloService's settings file names, and how
// to add, test and remove one. Adding and removing write the file (every
// other line as it was, replaced whole, owner-only while it holds a key);
// the service takes the change by itself. An API key is typed masked, stored
// as the file stores it, and only ever shown masked afterwards. Test asks
// the server what it offers and says so, or why it cannot be used, in the
// program's own words.

#include "service/engines/engineconfig.h"
#include "service/engines/serverprobe.h"
#include "ui/captions/interfacelanguages.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace verbolo {

class ServersPanel : public QWidget {
    Q_OBJECT
public:
    ServersPanel(QString configPath, QWidget* parent);
    void applyLanguage(InterfaceLanguageId language);
    // Reads the file again and lists its servers.
    void reload();
    QString configPath() const { return configPath_; }
    service::ServerProbe& probe() { return probe_; }

signals:
    // The file was written: the service's engines are about to change.
    void written();

private:
    void addServer();
    void removeServer();
    // The address typed; an empty one, and a message that says so, when it
    // is no http or https address.
    QUrl typedUrl();
    void testNew();
    void testSelected();
    void test(service::EngineKind kind, const QUrl& url, const QString& apiKey);
    void showProbe(const service::ProbeResult& result);
    bool save(IniFile& ini, bool holdsKey);
    void say(const QString& text);
    void updateButtons();
    QString text(const char* key) const;

    QString configPath_;
    InterfaceLanguageId language_ = InterfaceLanguageId::English;
    QList<service::EngineSettings> servers_;
    service::ServerProbe probe_;
    QUrl probed_;
    service::EngineKind probedKind_ = service::EngineKind::Apy;
    QLabel* listLabel_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QPushButton* testSelected_ = nullptr;
    QPushButton* remove_ = nullptr;
    QGroupBox* addBox_ = nullptr;
    QComboBox* kind_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* key_ = nullptr;
    QPushButton* testNew_ = nullptr;
    QPushButton* add_ = nullptr;
    QLabel* result_ = nullptr;
};

} // namespace verbolo
