/*
 * Builds the server part of the engines window: a list of the remote servers named in the
 * service's settings file, buttons to test or remove the chosen one, and a box to type a new
 * server to test or add. reload reads the list again from the file each time. servers_ holds the
 * settings behind each row in the same order, so a row's index picks its entry. Tests run through
 * one ServerProbe whose finished signal lands in showProbe, and the url and kind of the last test
 * are kept for its message. Adding and removing load the file, edit it, check that it still reads
 * as engine settings, save it, then emit written and reload.
 */
#include "ui/history/serverspanel.h"

#include "core/inifile.h"
#include "core/languages.h"
#include "ui/captions/addedcaptions.h"

#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace verbolo {

using service::EngineKind;
using service::EngineSettings;
using service::ProbeOutcome;
using service::ProbeResult;

namespace {

// What a list of servers shows of a key.
const QString MaskedKey = QStringLiteral("••••••••");
// How many directions a test names before it says "…".
constexpr int DirectionsNamed = 8;

QString KindName(EngineKind kind)
{
    // Any kind other than Apy is named LibreTranslate; the kind box offers only these two.
    return kind == EngineKind::Apy ? QStringLiteral("APy") : QStringLiteral("LibreTranslate");
}

QString Shown(const QUrl& url)
{
    // User name, password and a trailing slash are left out of any address shown.
    return url.toString(QUrl::RemoveUserInfo | QUrl::StripTrailingSlash);
}

// The caption of each outcome of a test.
const char* OutcomeKey(ProbeOutcome outcome)
{
    switch (outcome) {
    case ProbeOutcome::Offers: return "ProbeOffers";
    case ProbeOutcome::OffersNothing: return "ProbeOffersNothing";
    case ProbeOutcome::Refused: return "ProbeRefused";
    case ProbeOutcome::TimedOut: return "ProbeTimedOut";
    case ProbeOutcome::Unreachable: return "ProbeUnreachable";
    case ProbeOutcome::NotThatKind: return "ProbeNotThatKind";
    case ProbeOutcome::BadKey: return "ProbeBadKey";
    case ProbeOutcome::TranslationFailed: return "ProbeTranslationFailed";
    }
    // An outcome outside the switch falls back to the unreachable caption.
    return "ProbeUnreachable";
}

} // namespace

ServersPanel::ServersPanel(QString configPath, QWidget* parent) : QWidget(parent), configPath_(std::move(configPath))
{
    listLabel_ = new QLabel(this);
    listLabel_->setObjectName(QStringLiteral("ServersLabel"));
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("ServersList"));
    list_->setRootIsDecorated(false);
    // Four columns: name, kind, address and key. Only the address column stretches; the others fit
    // their contents after each reload.
    list_->setColumnCount(4);
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    listLabel_->setBuddy(list_);
    testSelected_ = new QPushButton(this);
    testSelected_->setObjectName(QStringLiteral("ServerTestSelected"));
    remove_ = new QPushButton(this);
    remove_->setObjectName(QStringLiteral("ServerRemove"));

    addBox_ = new QGroupBox(this);
    addBox_->setObjectName(QStringLiteral("AddServerBox"));
    kind_ = new QComboBox(addBox_);
    kind_->setObjectName(QStringLiteral("ServerKind"));
    kind_->addItem(KindName(EngineKind::LibreTranslate), int(EngineKind::LibreTranslate));
    kind_->addItem(KindName(EngineKind::Apy), int(EngineKind::Apy));
    address_ = new QLineEdit(addBox_);
    address_->setObjectName(QStringLiteral("ServerAddress"));
    address_->setPlaceholderText(QStringLiteral("http://127.0.0.1:5000"));
    key_ = new QLineEdit(addBox_);
    key_->setObjectName(QStringLiteral("ServerApiKey"));
    key_->setEchoMode(QLineEdit::Password);
    testNew_ = new QPushButton(addBox_);
    testNew_->setObjectName(QStringLiteral("ServerTest"));
    add_ = new QPushButton(addBox_);
    add_->setObjectName(QStringLiteral("ServerAdd"));
    auto* kindLabel = new QLabel(addBox_);
    kindLabel->setObjectName(QStringLiteral("ServerKindLabel"));
    kindLabel->setBuddy(kind_);
    auto* addressLabel = new QLabel(addBox_);
    addressLabel->setObjectName(QStringLiteral("ServerAddressLabel"));
    addressLabel->setBuddy(address_);
    auto* keyLabel = new QLabel(addBox_);
    keyLabel->setObjectName(QStringLiteral("ServerKeyLabel"));
    keyLabel->setBuddy(key_);

    result_ = new QLabel(this);
    result_->setObjectName(QStringLiteral("ServerResult"));
    result_->setWordWrap(true);
    result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    result_->setTextFormat(Qt::PlainText);

    auto* form = new QFormLayout;
    form->addRow(kindLabel, kind_);
    form->addRow(addressLabel, address_);
    form->addRow(keyLabel, key_);
    auto* addButtons = new QHBoxLayout;
    addButtons->addStretch(1);
    addButtons->addWidget(testNew_);
    addButtons->addWidget(add_);
    auto* boxLayout = new QVBoxLayout(addBox_);
    boxLayout->addLayout(form);
    boxLayout->addLayout(addButtons);

    auto* listButtons = new QHBoxLayout;
    listButtons->addStretch(1);
    listButtons->addWidget(testSelected_);
    listButtons->addWidget(remove_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(listLabel_);
    layout->addWidget(list_, 1);
    layout->addLayout(listButtons);
    layout->addWidget(addBox_);
    layout->addWidget(result_);

    connect(add_, &QPushButton::clicked, this, &ServersPanel::addServer);
    connect(remove_, &QPushButton::clicked, this, &ServersPanel::removeServer);
    connect(testNew_, &QPushButton::clicked, this, &ServersPanel::testNew);
    connect(testSelected_, &QPushButton::clicked, this, &ServersPanel::testSelected);
    connect(&probe_, &service::ServerProbe::finished, this, &ServersPanel::showProbe);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &ServersPanel::updateButtons);
    connect(address_, &QLineEdit::textChanged, this, &ServersPanel::updateButtons);
    // Only a LibreTranslate server takes a key here.
    connect(kind_, &QComboBox::currentIndexChanged, this, [this] {
        key_->setEnabled(EngineKind(kind_->currentData().toInt()) == EngineKind::LibreTranslate);
        updateButtons();
    });
    // Sets every caption and reads the file for the first time.
    applyLanguage(language_);
}

QString ServersPanel::text(const char* key) const
{
    return AddedText(key, language_);
}

void ServersPanel::applyLanguage(InterfaceLanguageId language)
{
    language_ = language;
    ApplyAddedCaptions(this, language);
    addBox_->setTitle(text("AddServerBox"));
    // The column titles come as one caption split at each '|'.
    list_->setHeaderLabels(text("ServersColumns").split(u'|'));
    // The list's accessible name is the label's caption without its '&', its colon and outer
    // spaces, e.g. "&Servers:" gives "Servers".
    list_->setAccessibleName(text("ServersLabel").remove(u'&').remove(u':').trimmed());
    say(QString());
    reload();
}

void ServersPanel::say(const QString& line)
{
    result_->setText(line);
}

void ServersPanel::reload()
{
    list_->clear();
    servers_.clear();
    IniFile ini;
    QString error;
    QList<EngineSettings> engines;
    // A file that cannot be read or parsed is reported in the result line; the loop below lists
    // whatever engines holds.
    if (!ini.load(configPath_, &error) || !service::ReadEngineSettings(ini, &engines, &error))
        say(text("ConfigUnreadable").arg(configPath_, error));
    for (const EngineSettings& e : std::as_const(engines)) {
        // Apertium entries are left out of both servers_ and the list, which keeps each row's
        // index equal to its index in servers_.
        if (e.kind == EngineKind::Apertium)
            continue;
        servers_ << e;
        new QTreeWidgetItem(list_, {e.name, KindName(e.kind), Shown(e.remote.url),
                                    e.remote.apiKey.isEmpty() ? text("ServerNoKey") : MaskedKey});
    }
    // Column 2, the address, stretches with the header and is not resized.
    for (int c = 0; c < list_->columnCount(); ++c) {
        if (c != 2)
            list_->resizeColumnToContents(c);
    }
    updateButtons();
}

void ServersPanel::updateButtons()
{
    const bool chosen = !list_->selectedItems().isEmpty();
    testSelected_->setEnabled(chosen);
    remove_->setEnabled(chosen);
    // An address of only spaces counts as none.
    const bool typed = !address_->text().trimmed().isEmpty();
    testNew_->setEnabled(typed);
    add_->setEnabled(typed);
}

void ServersPanel::test(EngineKind kind, const QUrl& url, const QString& apiKey)
{
    // Kept for showProbe, which names the server and the kind tested; a second test overwrites
    // them.
    probed_ = url;
    probedKind_ = kind;
    say(text("ProbeAsking").arg(Shown(url)));
    probe_.probe(kind, url, apiKey);
}

QUrl ServersPanel::typedUrl()
{
    // An address typed without its scheme is an http address.
    const QString typed = address_->text().trimmed();
    const QUrl url(typed.contains(QLatin1String("://")) ? typed : QStringLiteral("http://") + typed, QUrl::StrictMode);
    // Only http and https with a host pass. A failure says so and returns an empty url, which the
    // callers take as a signal to stop.
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty()) {
        say(text("ServerBadAddress"));
        return {};
    }
    return url;
}

void ServersPanel::testNew()
{
    const QUrl url = typedUrl();
    if (url.isEmpty())
        return;
    const auto kind = EngineKind(kind_->currentData().toInt());
    // Only a LibreTranslate test sends the typed key; APy gets none even if the box still holds
    // text.
    test(kind, url, kind == EngineKind::LibreTranslate ? key_->text().trimmed() : QString());
}

void ServersPanel::testSelected()
{
    const QList<QTreeWidgetItem*> chosen = list_->selectedItems();
    if (chosen.isEmpty())
        return;
    // Rows and servers_ share one order, so the row index picks the entry, key and all.
    const EngineSettings& s = servers_.at(list_->indexOfTopLevelItem(chosen.front()));
    test(s.kind, s.remote.url, s.remote.apiKey);
}

void ServersPanel::showProbe(const ProbeResult& result)
{
    const QString where = Shown(probed_);
    QString line = text(OutcomeKey(result.outcome));
    switch (result.outcome) {
    case ProbeOutcome::Offers: {
        QStringList named;
        // At most DirectionsNamed directions are named, each as two language names, then "…" when
        // there are more. For 12 directions, the first 8 are named, then "…", with 12 as the
        // count.
        for (const QString& d : result.directions.mid(0, DirectionsNamed))
            named << QStringLiteral("%1 → %2").arg(CodeToName(d.left(2)), CodeToName(d.mid(3)));
        if (result.directions.size() > DirectionsNamed)
            named << QStringLiteral("…");
        line = line.arg(where).arg(result.directions.size()).arg(named.join(QStringLiteral(", ")));
        break;
    }
    case ProbeOutcome::TimedOut:
        // The timeout is shown in seconds, e.g. 7500 ms shows as 7.5.
        line = line.arg(where).arg(probe_.timeoutMs() / 1000.0);
        break;
    case ProbeOutcome::NotThatKind:
        line = line.arg(where, KindName(probedKind_));
        break;
    default:
        line = line.arg(where);
        break;
    }
    // The detail follows every outcome but success, in brackets.
    if (!result.detail.isEmpty() && result.outcome != ProbeOutcome::Offers)
        line += QStringLiteral(" (%1)").arg(result.detail);
    say(line);
}

bool ServersPanel::save(IniFile& ini, bool holdsKey)
{
    QList<EngineSettings> check;
    QString error;
    // The edited file is parsed first, so a file the service could not read back is never written.
    if (!service::ReadEngineSettings(ini, &check, &error)) {
        say(text("ConfigUnwritable").arg(error));
        return false;
    }
    // A file that holds a key is for its owner alone; the whole file that
    // replaces it keeps what the old one had.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (holdsKey && QFile::exists(configPath_))
        QFile::setPermissions(configPath_, ownerOnly);
    if (!ini.save(configPath_, &error)) {
        say(text("ConfigUnwritable").arg(error));
        return false;
    }
    if (holdsKey)
        QFile::setPermissions(configPath_, ownerOnly);
    emit written();
    return true;
}

void ServersPanel::addServer()
{
    const QUrl url = typedUrl();
    if (url.isEmpty())
        return;
    IniFile ini;
    QString error;
    if (!ini.load(configPath_, &error)) {
        say(text("ConfigUnreadable").arg(configPath_, error));
        return;
    }
    const auto kind = EngineKind(kind_->currentData().toInt());
    const QString key = kind == EngineKind::LibreTranslate ? key_->text().trimmed() : QString();
    // The name AddServerSettings returns is the one the added message shows.
    const QString name = service::AddServerSettings(&ini, kind, url.toString(), key);
    bool holdsKey = false;
    QList<EngineSettings> all;
    // The file is kept for its owner when any server in it has a key, not just the new one. If
    // parsing fails here, holdsKey stays false and save reports the failure.
    if (service::ReadEngineSettings(ini, &all, &error)) {
        for (const EngineSettings& e : std::as_const(all))
            holdsKey = holdsKey || !e.remote.apiKey.isEmpty();
    }
    if (!save(ini, holdsKey))
        return;
    // The typed address and key are cleared only after a save that worked, so a failed add leaves
    // them in place to try again.
    address_->clear();
    key_->clear();
    reload();
    say(text("ServerAdded").arg(Shown(url), name));
}

void ServersPanel::removeServer()
{
    const QList<QTreeWidgetItem*> chosen = list_->selectedItems();
    if (chosen.isEmpty())
        return;
    // The name comes from servers_ rather than the shown row, since the file is edited by name.
    const QString name = servers_.at(list_->indexOfTopLevelItem(chosen.front())).name;
    IniFile ini;
    QString error;
    if (!ini.load(configPath_, &error)) {
        say(text("ConfigUnreadable").arg(configPath_, error));
        return;
    }
    service::RemoveEngineSettings(&ini, name);
    // Removal leaves the file's permissions as they are.
    if (!save(ini, false))
        return;
    reload();
    say(text("ServerRemoved").arg(name));
}

} // namespace verbolo
