/*
 * Builds an observer form on a settings file of the test's own in a temporary folder, with every
 * message box answered Ok and its text kept in messages. The hook is set before the form exists
 * and removed only after the form is destroyed, so boxes raised while it is built or torn down are
 * gathered too.
 */
#include "observeron.h"

#include "common/appmessages.h"

#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace verbolo;
using namespace verbolo::observer;

ObserverOn::ObserverOn(const QString& services)
{
    QFile ini(dir.filePath(QStringLiteral("Verbolo.ini")));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[Services]\n" + services.toUtf8());
    ini.close();
    SetMessageHook([this](const MessageRequest& r) {
        messages.append(r.text);
        return QMessageBox::Ok;
    });
    ObserverEnvironment env;
    env.settingsPath = ini.fileName();
    form = std::make_unique<TForm1>(env);
    form->show();
}

ObserverOn::~ObserverOn()
{
    form.reset();
    SetMessageHook({});
}

int ObserverOn::rowOf(const QString& url) const
{
    // Column 2 holds the address and column 1 the title; the first matching row wins.
    for (int r = 0; r < form->ListView1->rowCount(); ++r)
        if (form->ListView1->item(r, 2)->text() == url)
            return r;
    return -1;
}

QString ObserverOn::titleAt(int row) const
{
    return row < 0 ? QString() : form->ListView1->item(row, 1)->text();
}

void ObserverOn::click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

QByteArray ObserverOn::first() const
{
    return messages.isEmpty() ? QByteArray() : messages.first().toLocal8Bit();
}

QStringList entryUrls(const TShellWindowObserver& o)
{
    QStringList out;
    for (const auto& e : o.Windows())
        out << QStringLiteral("%1 %2").arg(e->Number).arg(e->URL);
    return out;
}
