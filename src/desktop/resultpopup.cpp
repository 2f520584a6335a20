/*
 * Builds and fills the result popup. The constructor lays out the language line, a scrolling
 * plain-text label, a hidden note and three buttons whose clicks are forwarded as signals.
 * setResult and setMessage replace the content and refit the text area through fitText; popUpAt
 * then sizes the frame to that content and places it on the pointer's screen. The stored source,
 * translation and language codes back the getters until the next setResult or setMessage.
 */
#include "desktop/resultpopup.h"

#include "desktop/popupplacement.h"
#include "core/languages.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace verbolo {

namespace {

QString LanguageLabel(const QString& code)
{
    // The list name for the ten languages, the code itself for any other.
    return CodeToName(code);
}

} // namespace

ResultPopup::ResultPopup(QWidget* parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ResultPopup"));
    setAccessibleName(QStringLiteral("Verbolo"));
    setFrameShape(QFrame::StyledPanel);
    // Closing only hides the frame, so its children and stored result survive until the next
    // popUpAt.
    setAttribute(Qt::WA_DeleteOnClose, false);

    languages_ = new QLabel(this);
    languages_->setObjectName(QStringLiteral("PopupLanguages"));
    QFont small = languages_->font();
    small.setBold(true);
    languages_->setFont(small);

    // No parent here: setWidget below hands the label to the scroll area, which then owns it.
    text_ = new QLabel;
    text_->setObjectName(QStringLiteral("PopupText"));
    text_->setWordWrap(true);
    text_->setTextFormat(Qt::PlainText);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(text_);
    // A resizable widget keeps the label as wide as the viewport, so word wrap follows the width
    // fitText sets; with the horizontal bar off, long lines wrap instead of scrolling sideways.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("PopupNote"));
    note_->setWordWrap(true);
    note_->hide();

    copy_ = new QPushButton(this);
    copy_->setObjectName(QStringLiteral("PopupCopy"));
    speak_ = new QPushButton(this);
    speak_->setObjectName(QStringLiteral("PopupSpeak"));
    open_ = new QPushButton(this);
    open_->setObjectName(QStringLiteral("PopupOpen"));
    connect(copy_, &QPushButton::clicked, this, &ResultPopup::copyClicked);
    connect(speak_, &QPushButton::clicked, this, &ResultPopup::speakClicked);
    connect(open_, &QPushButton::clicked, this, &ResultPopup::openClicked);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(copy_);
    buttons->addWidget(speak_);
    buttons->addWidget(open_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);
    layout->addWidget(languages_);
    layout->addWidget(scroll_, 1);
    layout->addWidget(note_);
    layout->addLayout(buttons);

    setTexts(DesktopTexts());
}

void ResultPopup::setTexts(const DesktopTexts& texts)
{
    copy_->setText(texts.copy);
    speak_->setText(texts.speak);
    open_->setText(texts.openInVerbolo);
}

void ResultPopup::setResult(const QString& source, const QString& translation, const QString& from,
                            const QString& to)
{
    source_ = source;
    translation_ = translation;
    from_ = from;
    to_ = to;
    // The line reads the label of FROM, an arrow, then the label of TO.
    languages_->setText(LanguageLabel(from) + QStringLiteral(" \u2192 ") + LanguageLabel(to));
    languages_->show();
    text_->setText(translation);
    copy_->setEnabled(true);
    speak_->setEnabled(true);
    open_->setEnabled(true);
    setNote(QString());
    fitText();
}

void ResultPopup::setMessage(const QString& text)
{
    source_.clear();
    translation_.clear();
    languages_->hide();
    text_->setText(text);
    // Disabled because there is no translation for Copy, Speak or Open to act on.
    copy_->setEnabled(false);
    speak_->setEnabled(false);
    open_->setEnabled(false);
    setNote(QString());
    fitText();
}

void ResultPopup::setNote(const QString& text)
{
    note_->setText(text);
    note_->setVisible(!text.isEmpty());
    // A hidden popup is not resized here; popUpAt calls adjustSize before it shows.
    if (isVisible())
        adjustSize();
}

void ResultPopup::fitText()
{
    // The text wraps at MaxTextWidth and scrolls beyond MaxTextHeight.
    const QFontMetrics metrics(text_->font());
    // The 100000 height only keeps the measuring box from cutting wrapped lines, so bounds holds
    // the full text height.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, MaxTextWidth, 100000),
                                              Qt::TextWordWrap | Qt::AlignLeft, text_->text());
    // Four pixels of slack on the measure: a 120-wide text gives 124, raised to 200, and a
    // 440-wide one gives 444. For height, a text 600 high gives 320 and, since 604 exceeds 320,
    // the scroll bar's width is added so the bar does not cover the text.
    const int width = std::clamp(bounds.width() + 4, 200, MaxTextWidth + 4);
    const int height = std::min(bounds.height() + 4, MaxTextHeight);
    const int bar = bounds.height() + 4 > MaxTextHeight ? scroll_->verticalScrollBar()->sizeHint().width() : 0;
    scroll_->setFixedSize(width + bar, height);
}

void ResultPopup::popUpAt(const QPoint& pointer)
{
    // Sizes the frame first, so size() below matches the content being placed.
    adjustSize();
    const QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, the area is just the popup's own rectangle at the pointer.
    const QRect area = screen ? screen->availableGeometry() : QRect(pointer, size());
    move(PopupPosition(area, pointer, size()));
    show();
    raise();
}

} // namespace verbolo
