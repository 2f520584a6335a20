// Qt's own texts (message box buttons, standard dialogs) follow the
// system's locale once the program has installed Qt's translations.
#include "common/systemlanguage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTranslator>
#include <QtTest>

using namespace verbolo;

class TestSystemLanguage : public QObject {
    Q_OBJECT
private slots:
    // The expected texts are Qt's own translations of the Yes and Cancel buttons. The & marks the
    // mnemonic, which the Japanese and Chinese texts put in parentheses after the word. The en_GB
    // row expects the untranslated texts.
    void buttonsFollowTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("French") << "fr_FR" << "&Oui" << "Annuler";
        QTest::newRow("Spanish") << "es_ES" << QString::fromUtf8("&Sí") << "Cancelar";
        QTest::newRow("German") << "de_DE" << "&Ja" << "Abbrechen";
        QTest::newRow("Italian") << "it_IT" << QString::fromUtf8("&Sì") << "Annulla";
        QTest::newRow("Portuguese") << "pt_PT" << "&Sim" << "Cancelar";
        QTest::newRow("Brazilian") << "pt_BR" << "&Sim" << "Cancelar";
        QTest::newRow("Japanese") << "ja_JP" << QString::fromUtf8("はい(&Y)") << QString::fromUtf8("キャンセル");
        QTest::newRow("Chinese") << "zh_CN" << QString::fromUtf8("是(&Y)") << QString::fromUtf8("取消");
        QTest::newRow("English") << "en_GB" << "&Yes" << "Cancel";
    }
    void buttonsFollowTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, yes);
        QFETCH(QString, cancel);
        // The translators that were installed come back as a list, so this row can remove exactly
        // those afterwards.
        const QList<QTranslator*> installed = InstallQtTranslations(qApp, QLocale(locale));
        QMessageBox box(QMessageBox::NoIcon, "t", "x", QMessageBox::Yes | QMessageBox::Cancel);
        const QString shownYes = box.button(QMessageBox::Yes)->text();
        const QString shownCancel = box.button(QMessageBox::Cancel)->text();
        // The translators are removed and deleted before the comparisons. A failing QCOMPARE
        // returns early, and this order keeps one row's language from leaking into the next.
        for (QTranslator* t : installed) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        QCOMPARE(shownYes, yes);
        QCOMPARE(shownCancel, cancel);
    }
};

// QTEST_MAIN rather than the GUI-less form, because a QMessageBox needs a widget application.
QTEST_MAIN(TestSystemLanguage)
#include "tst_systemlanguage.moc"
