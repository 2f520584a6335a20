#pragma once
// The translation run's view of the panes part: the source pane read and
// selected, the translation appended to the target pane, the piece field, the
// busy cursor and the message boxes. Status texts go to a function the
// translate command gives it.

#include "core/translationrun.h"

#include <QPointer>

#include <functional>

class QWidget;

namespace verbolo {

class PaneEditor;

class PaneTranslationHost : public TranslationHost {
public:
    PaneTranslationHost(PaneEditor* panes, QWidget* window, std::function<void(const QString&)> status);
    ~PaneTranslationHost() override;

    bool sourceModified() const override;
    QString sourceText() const override;
    int sourceLength() const override;
    QChar sourceCharAt(int position) const override;
    void selectSource(int start, int length) override;
    QString selectedSourceText() const override;
    void appendTargetLine(const QString& text) override;
    void appendTargetText(const QString& text) override;
    void setPieceText(const QString& text) override;
    void setStatus(const QString& text) override;
    void setBusyCursor(bool busy) override;
    void processMessages() override;
    void focusTarget() override;
    void showMessage(const QString& text, const QString& title) override;
    void showError(const QString& text) override;

private:
    QPointer<PaneEditor> panes_;   // gone when the window closes during the run
    QPointer<QWidget> window_;
    std::function<void(const QString&)> status_;
    bool busy_ = false;
};

} // namespace verbolo
