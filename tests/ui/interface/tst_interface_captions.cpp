// The interface languages of the main window: each Interface entry relabels
// every control of its column and leaves the cells it does not set, the check
// marks follow the choice, and start-up applies the stored name exactly.

#include "core/inifile.h"
#include "ui/captions/captionfit.h"
#include "ui/captions/captiontable.h"
#include "ui/captions/controltext.h"
#include "ui/mainwindow.h"
#include "windowcontrols/windowcontrols.h"
#include "common/appmessages.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QFontMetricsF>
#include <QTest>
#include <QToolButton>

using namespace verbolo;
using namespace verbolo::controls;

namespace {

const QStringList kEntries = {"English1", "French1", "Spanish1", "German1", "Italian1",
                              "Portuguese1", "Korean1", "Japanese1", "Chinese1"};

QString checkedEntry(TfrmMain& w)
{
    QStringList checked;
    for (const QString& name : kEntries)
        if (w.findChild<QAction*>(name)->isChecked())
            checked << name;
    return checked.join(QLatin1Char(','));
}

// Every captioned control's current text, by control name.
QHash<QString, QString> captions(TfrmMain& w)
{
    QHash<QString, QString> out;
    for (const CaptionRow& row : MainCaptionTable()) {
        const QString name = QString::fromLatin1(row.control);
        out[name] = name == QLatin1String(WindowCaptionKey) ? w.windowTitle() : ControlText(&w, name);
    }
    return out;
}

// The texts that no language changes: the context menu, the Interface
// entries, the language lists and the status line.
QStringList untouched(TfrmMain& w)
{
    QStringList out;
    for (QAction* a : PopMenu(&w)->actions())
        out << a->text();
    for (QAction* a : Screen1(&w)->actions())
        out << a->text();
    for (int i = 0; i < CB1(&w)->count(); ++i)
        out << CB1(&w)->itemText(i) << CB2(&w)->itemText(i);
    out << w.StatusText();
    return out;
}

} // namespace

class TestInterfaceCaptions : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString ini_;

    std::unique_ptr<TfrmMain> makeWindow(const QByteArray& iniText, const QString& install = "0409")
    {
        QFile f(ini_);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the test settings file");
        f.write(iniText);
        f.close();
        MainWindowEnvironment env;
        env.settingsPath = ini_;
        env.installLanguage = install;
        return std::make_unique<TfrmMain>(env);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        ini_ = dir_.filePath("Verbolo.ini");
        SetMessageHook([](const MessageRequest& r) {
            qWarning("unexpected message: %s", qPrintable(r.text));
            return QMessageBox::Ok;
        });
    }

    void tableShape()
    {
        // Every column sets every row, except French, which leaves exactly the
        // translation and time-out entries of the Preference menu.
        QStringList frenchUnset;
        for (const CaptionRow& row : MainCaptionTable()) {
            for (int c = 0; c < InterfaceLanguageCount; ++c) {
                const char* cell = row.cells[c];
                if (!cell) {
                    QCOMPARE(c, int(InterfaceLanguageId::French));
                    frenchUnset << row.control;
                } else {
                    QVERIFY2(*cell, row.control);
                }
            }
        }
        QCOMPARE(frenchUnset, QStringList({"ranslate2", "Network1"}));
        QCOMPARE(int(MainCaptionTable().size()), 53);
    }

    void everyControlExists()
    {
        auto w = makeWindow("");
        for (const CaptionRow& row : MainCaptionTable()) {
            const QString name = QString::fromLatin1(row.control);
            if (name != QLatin1String(WindowCaptionKey))
                QVERIFY2(!ControlText(w.get(), name).isNull(), row.control);
        }
    }

    void switchLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("stored");
        QTest::newRow("English") << int(InterfaceLanguageId::English) << "English1" << "English";
        QTest::newRow("French") << int(InterfaceLanguageId::French) << "French1" << "French";
        QTest::newRow("Spanish") << int(InterfaceLanguageId::Spanish) << "Spanish1" << "Spanish";
        QTest::newRow("German") << int(InterfaceLanguageId::German) << "German1" << "German";
        QTest::newRow("Italian") << int(InterfaceLanguageId::Italian) << "Italian1" << "Italian";
        QTest::newRow("Portuguese") << int(InterfaceLanguageId::Portuguese) << "Portuguese1" << "Portuguese";
        QTest::newRow("Japanese") << int(InterfaceLanguageId::Japanese) << "Japanese1" << "Japanese";
        QTest::newRow("Chinese") << int(InterfaceLanguageId::Chinese) << "Chinese1" << "Chinois";
    }

    void switchLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, entry);
        QFETCH(QString, stored);
        auto w = makeWindow("");
        // Start from German, so that "not set" cells show German texts.
        German1(w)->trigger();
        const auto before = captions(*w);
        const QStringList fixed = untouched(*w);

        w->findChild<QAction*>(entry)->trigger();

        QCOMPARE(w->interfaceLanguage(), stored);
        QCOMPARE(checkedEntry(*w), entry);
        const auto after = captions(*w);
        for (const CaptionRow& row : MainCaptionTable()) {
            const char* cell = row.cells[language];
            const QString expected = cell ? QString::fromUtf8(cell) : before.value(row.control);
            QCOMPARE(after.value(row.control), expected);
        }
        QCOMPARE(w->windowTitle(), QStringLiteral("Verbolo 3.20"));
        QCOMPARE(ApplicationTitle(), QStringLiteral("Verbolo 3.20"));
        QCOMPARE(untouched(*w), fixed);
        // Each toolbar caption fits its fixed-width button instead of being cut.
        for (QToolButton* b : Panel1(w)->findChildren<QToolButton*>()) {
            if (b->toolButtonStyle() != Qt::ToolButtonTextUnderIcon)
                continue;
            const QString shown = QString(b->text()).remove(QLatin1Char('&'));
            QVERIFY2(QFontMetricsF(b->font()).horizontalAdvance(shown) <= b->width() - CaptionMargin,
                     qPrintable(b->objectName() + ": " + shown));
        }
        // The address label is as wide as its new text.
        QVERIFY(LblAddress(w)->width() >= LblAddress(w)->sizeHint().width());
        // A menu's entry in the menu bar carries the menu's title.
        QCOMPARE(Edit1(w)->menuAction()->text(), CaptionOf("Edit1", InterfaceLanguageId(language)));
    }

    void mendedCells()
    {
        auto w = makeWindow("");
        French1(w)->trigger();
        QCOMPARE(HomeBtn(w)->text(), QStringLiteral("Accueil"));
        Italian1(w)->trigger();
        QCOMPARE(Edit1(w)->title(), QStringLiteral("&Modifica"));
    }

    void frenchKeepsPreferenceEntries()
    {
        // English first renames the server entry; French then leaves both.
        auto w = makeWindow("");
        English1(w)->trigger();
        French1(w)->trigger();
        QCOMPARE(ranslate2(w)->text(), QStringLiteral("Translation Settings"));
        QCOMPARE(Network1(w)->text(), QStringLiteral("Timeout Settings"));
        QCOMPARE(Preference1(w)->title(), QStringLiteral("&Préférences"));
    }

    void startUp_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("install");
        QTest::addColumn<QString>("language");   // InterfaceLanguage after start
        QTest::addColumn<QString>("checked");    // the entry with the mark
        QTest::addColumn<QString>("network");    // Preference menu, server entry
        QTest::addColumn<QString>("fileMenu");
        QTest::addColumn<QString>("appTitle");

        QTest::newRow("French from the file")
            << QByteArray("[Interface]\nLanguage=French\n") << "0409" << "French" << "French1"
            << "Server Settings" << "&Fichier" << "Verbolo 3.20";
        QTest::newRow("Chinois from the file")
            << QByteArray("[Interface]\nLanguage=Chinois\n") << "0409" << "Chinois" << "Chinese1"
            << QString::fromUtf8("网络超时设置(&T)") << QString::fromUtf8("文件(&F)") << "Verbolo 3.20";
        QTest::newRow("Chinese system")
            << QByteArray("[Interface]\nLanguage=English\n") << "0804" << "Chinois" << "Chinese1"
            << QString::fromUtf8("网络超时设置(&T)") << QString::fromUtf8("文件(&F)") << "Verbolo 3.20";
        QTest::newRow("install language 040C, no file")
            << QByteArray() << "040C" << "French" << "French1" << "Server Settings" << "&Fichier" << "Verbolo 3.20";
        QTest::newRow("english spelt in lower case")
            << QByteArray("[Interface]\nLanguage=french\n") << "040C" << "french" << "English1"
            << "Server Settings" << "&File" << "Verbolo  3.20";
        QTest::newRow("Korean")
            << QByteArray("[Interface]\nLanguage=Korean\n") << "0409" << "Korean" << "English1"
            << "Server Settings" << "&File" << "Verbolo  3.20";
        QTest::newRow("English")
            << QByteArray("[Interface]\nLanguage=English\n") << "0409" << "English" << "English1"
            << "Timeout Settings" << "&File" << "Verbolo 3.20";
    }

    void startUp()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, install);
        QFETCH(QString, language);
        QFETCH(QString, checked);
        QFETCH(QString, network);
        QFETCH(QString, fileMenu);
        QFETCH(QString, appTitle);
        QFile::remove(ini_);
        auto w = makeWindow(ini, install);
        QCOMPARE(w->interfaceLanguage(), language);
        QCOMPARE(checkedEntry(*w), checked);
        QCOMPARE(Network1(w)->text(), network);
        QCOMPARE(ranslate2(w)->text(), language == QLatin1String("Chinois")
                                           ? QString::fromUtf8("翻译环境设置(&E)")
                                           : QStringLiteral("Translation Settings"));
        QCOMPARE(N1(w)->title(), fileMenu);
        QCOMPARE(w->windowTitle(), QStringLiteral("Verbolo 3.20"));
        QCOMPARE(ApplicationTitle(), appTitle);

        // The name goes back into the file unchanged at close.
        w->close();
        IniFile saved;
        QVERIFY(saved.load(ini_));
        QCOMPARE(saved.readString("Interface", "Language", "?"), language);
    }

    void applyInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("applied");
        for (const char* n : {"English", "French", "Spanish", "German", "Italian", "Portuguese", "Japanese", "Chinois"})
            QTest::newRow(n) << QString::fromLatin1(n) << true;
        for (const char* n : {"Korean", "french", "Chinese", "", " English"})
            QTest::newRow(qPrintable(QStringLiteral("[%1]").arg(n))) << QString::fromLatin1(n) << false;
    }

    void applyInterfaceLanguage()
    {
        QFETCH(QString, name);
        QFETCH(bool, applied);
        auto w = makeWindow("[Interface]\nLanguage=Korean\n");
        w->setInterfaceLanguage(name);
        QCOMPARE(w->ApplyInterfaceLanguage(name), applied);
        QCOMPARE(w->interfaceLanguage(), name);
        if (!applied)
            QCOMPARE(N1(w)->title(), QStringLiteral("&File"));
    }
};

QTEST_MAIN(TestInterfaceCaptions)
#include "tst_interface_captions.moc"
