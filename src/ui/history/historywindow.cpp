/*
 * Builds the non-modal history dialog and keeps its list in step with the store through refresh.
 * refresh rebuilds the list for the search text, keeps the chosen entry if it is still listed, and
 * shows any fault or the keeping-off note. Typing, a newly recorded translation and every edit of
 * the keep settings all lead to a refresh. Each list item carries its entry id in Qt::UserRole,
 * which the buttons use to read, remove or put back that entry.
 */
#include "ui/history/historywindow.h"

#include "common/appmessages.h"
#include "core/languages.h"
#include "ui/captions/addedcaptions.h"
#include "ui/history/historykeeper.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

namespace verbolo {

namespace {

// How many entries the list shows at most; the search reaches the rest.
constexpr int kListed = 500;

// Flattens TEXT for a list line or tooltip. Line and paragraph breaks become spaces, runs of white
// space collapse, and text longer than LENGTH is cut with an ellipsis. With LENGTH 80, a
// 100-character text shows 80 characters and "…".
QString oneLine(QString text, int length)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    text = text.simplified();
    if (text.size() > length)
        text = text.left(length) + QStringLiteral("…");
    return text;
}

} // namespace

HistoryWindow::HistoryWindow(HistoryKeeper& keeper, QWidget* parent) : QDialog(parent), keeper_(keeper)
{
    setObjectName(QStringLiteral("HistoryForm"));
    setWindowTitle(QStringLiteral("History"));
    setModal(false);
    resize(640, 480);

    auto* searchLabel = new QLabel(QStringLiteral("&Search:"), this);
    searchLabel->setObjectName(QStringLiteral("HistorySearchLabel"));
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("HistorySearch"));
    search_->setClearButtonEnabled(true);
    searchLabel->setBuddy(search_);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(search_, 1);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("HistoryList"));
    list_->setAccessibleName(QStringLiteral("Kept translations"));
    preview_ = new QPlainTextEdit(this);
    preview_->setObjectName(QStringLiteral("HistoryPreview"));
    preview_->setReadOnly(true);
    preview_->setAccessibleName(QStringLiteral("Chosen translation"));
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(list_);
    split->addWidget(preview_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("HistoryNote"));
    note_->setWordWrap(true);
    note_->hide();

    keep_ = new QCheckBox(QStringLiteral("&Keep translations, at most"), this);
    keep_->setObjectName(QStringLiteral("HistoryKeep"));
    size_ = new QSpinBox(this);
    size_->setObjectName(QStringLiteral("HistorySize"));
    // The range keeps the limit at least 1.
    size_->setRange(1, 1000000);
    size_->setAccessibleName(QStringLiteral("Most translations kept"));
    keep_->setChecked(keeper_.settings().keep);
    size_->setValue(keeper_.settings().limit());
    auto* keepRow = new QHBoxLayout;
    keepRow->addWidget(keep_);
    keepRow->addWidget(size_);
    keepRow->addStretch(1);

    use_ = new QPushButton(QStringLiteral("&Put Back"), this);
    use_->setObjectName(QStringLiteral("HistoryUse"));
    delete_ = new QPushButton(QStringLiteral("&Delete"), this);
    delete_->setObjectName(QStringLiteral("HistoryDelete"));
    auto* clear = new QPushButton(QStringLiteral("Clear &All"), this);
    clear->setObjectName(QStringLiteral("HistoryClear"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("HistoryClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(use_);
    buttons->addWidget(delete_);
    buttons->addWidget(clear);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(split, 1);
    layout->addWidget(note_);
    layout->addLayout(keepRow);
    layout->addLayout(buttons);

    searchTimer_.setSingleShot(true);
    searchTimer_.setInterval(120);
    // Each keystroke restarts the 120 ms timer, so typing a word quickly gives one search, 120 ms
    // after the last key.
    connect(search_, &QLineEdit::textChanged, &searchTimer_, qOverload<>(&QTimer::start));
    connect(&searchTimer_, &QTimer::timeout, this, &HistoryWindow::refresh);
    connect(list_, &QListWidget::currentRowChanged, this, &HistoryWindow::showChosen);
    connect(list_, &QListWidget::itemActivated, this, &HistoryWindow::putBackChosen);
    connect(use_, &QPushButton::clicked, this, &HistoryWindow::putBackChosen);
    connect(delete_, &QPushButton::clicked, this, &HistoryWindow::deleteChosen);
    connect(clear, &QPushButton::clicked, this, &HistoryWindow::clearAll);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(keep_, &QCheckBox::toggled, this, &HistoryWindow::settingsEdited);
    // Both controls write the settings at once; there is no OK button to wait for.
    connect(size_, &QSpinBox::valueChanged, this, &HistoryWindow::settingsEdited);
    connect(&keeper_, &HistoryKeeper::recorded, this, &HistoryWindow::refresh);

    refresh();
}

void HistoryWindow::applyLanguage(InterfaceLanguageId language)
{
    language_ = language;
    ApplyAddedCaptions(this, language);
    refresh();
}

void HistoryWindow::refresh()
{
    // A pending search is dropped, since this read already uses the current text.
    searchTimer_.stop();
    // The chosen id is taken before the clear so the same entry can be chosen again if it is still
    // listed.
    const qint64 chosen = chosenId();
    list_->clear();
    QList<HistoryEntry> entries;
    HistoryStore* store = keeper_.store();
    QString fault;
    // A store that cannot open leaves the list empty and shows the keeper's fault text; a failed
    // listing shows the store's error.
    if (!store)
        fault = keeper_.faultText();
    else if (!store->list(search_->text(), kListed, &entries))
        fault = store->error();
    for (const HistoryEntry& e : entries) {
        const QString line = QStringLiteral("%1   %2 → %3   %4")
                                 .arg(QLocale().toString(e.time, QLocale::ShortFormat), CodeToName(e.sourceLanguage),
                                      CodeToName(e.targetLanguage), oneLine(e.sourceText, 80));
        auto* item = new QListWidgetItem(line, list_);
        item->setData(Qt::UserRole, e.id);
        item->setToolTip(oneLine(e.resultText, 200));
        if (e.id == chosen)
            list_->setCurrentItem(item);
    }
    // When the chosen entry is gone or none was chosen, the top line is chosen. That also fills
    // the preview through currentRowChanged.
    if (!list_->currentItem() && list_->count() > 0)
        list_->setCurrentRow(0);
    if (list_->count() == 0)
        preview_->clear();
    // A fault outranks the note that keeping is off, and the note shows only when there is
    // something to say.
    if (fault.isEmpty() && !keeper_.settings().keep)
        fault = AddedText("HistoryOff", language_);
    note_->setText(fault);
    note_->setVisible(!fault.isEmpty());
    use_->setEnabled(list_->count() > 0);
    delete_->setEnabled(list_->count() > 0);
}

QList<qint64> HistoryWindow::listedIds() const
{
    QList<qint64> ids;
    for (int i = 0; i < list_->count(); ++i)
        ids << list_->item(i)->data(Qt::UserRole).toLongLong();
    return ids;
}

qint64 HistoryWindow::chosenId() const
{
    const QListWidgetItem* item = list_->currentItem();
    // Zero means no choice; the callers treat id 0 as nothing chosen.
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

void HistoryWindow::showChosen()
{
    const qint64 id = chosenId();
    HistoryStore* store = keeper_.store();
    HistoryEntry e;
    // Any failure just empties the preview, with no error box, since this runs on every move
    // through the list.
    if (!id || !store || !store->entry(id, &e)) {
        preview_->clear();
        return;
    }
    preview_->setPlainText(QStringLiteral("%1 → %2   %3   %4\n\n%5\n\n%6")
                               .arg(CodeToName(e.sourceLanguage), CodeToName(e.targetLanguage), e.engine,
                                    QLocale().toString(e.time, QLocale::LongFormat), e.sourceText, e.resultText));
}

void HistoryWindow::putBackChosen()
{
    const qint64 id = chosenId();
    HistoryStore* store = keeper_.store();
    HistoryEntry e;
    if (!id || !store)
        return;
    // A failed read shows the store's error and reads the list again.
    if (!store->entry(id, &e)) {
        ShowError(this, store->error());
        refresh();
        return;
    }
    emit putBack(e);
}

void HistoryWindow::deleteChosen()
{
    const qint64 id = chosenId();
    HistoryStore* store = keeper_.store();
    if (!id || !store)
        return;
    // The row is taken before the refresh so the entry that moves up into the deleted one's place
    // is chosen next. On the last row the choice goes to the new last row: deleting row 4 of 5
    // leaves 4 rows and chooses row 3.
    const int row = list_->currentRow();
    if (!store->remove(id))
        ShowError(this, store->error());
    refresh();
    if (list_->count() > 0)
        list_->setCurrentRow(qMin(row, list_->count() - 1));
}

void HistoryWindow::clearAll()
{
    HistoryStore* store = keeper_.store();
    // An empty list, even one emptied by the search, skips both the question and the clear.
    if (!store || list_->count() == 0)
        return;
    if (!AskYesNo(this, windowTitle(), AddedText("HistoryClearQuestion", language_)))
        return;
    if (!store->clear())
        ShowError(this, store->error());
    refresh();
}

void HistoryWindow::settingsEdited()
{
    HistorySettings s = keeper_.settings();
    s.keep = keep_->isChecked();
    // The size is saved even while keeping is off, so the limit stays when keeping is turned back
    // on.
    s.size = size_->value();
    keeper_.setSettings(s);
    size_->setEnabled(s.keep);
    refresh();
}

} // namespace verbolo
