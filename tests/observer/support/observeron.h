#pragma once
// The Observer's window for tests that drive it against a real browser: the
// window on settings of the test's own whose [Services] section is given,
// shown, with the message boxes it would open gathered instead; and the
// observer's entries written as "number address", as tests compare them.

#include "observer/observerform.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class QPushButton;

struct ObserverOn {
    QTemporaryDir dir;
    QStringList messages;
    std::unique_ptr<verbolo::observer::TForm1> form;

    explicit ObserverOn(const QString& services);
    ~ObserverOn();

    // The row showing URL, or -1.
    int rowOf(const QString& url) const;
    QString titleAt(int row) const;
    void click(QPushButton* button);
    // The first box's text, for a failure message.
    QByteArray first() const;
};

QStringList entryUrls(const verbolo::observer::TShellWindowObserver& o);
