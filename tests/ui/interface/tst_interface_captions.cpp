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
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLineEdit>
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

// The toolbar as the user sees it: no caption under the smallest readable type
// (the desktop's, or the application's own when that is smaller); each caption
// whole, or (unless WHOLE) its start and an ellipsis with the whole caption as
// accessible name and tool tip; the buttons in a row clear of each other and
// of the language lists, which show their longest entry whole.
void checkToolbar(TfrmMain& w, bool whole)
{
    QList<QWidget*> row;
    for (CaptionButton* b : Panel1(&w)->findChildren<CaptionButton*>()) {
        if (!b->isVisible())
            continue;
        row << b;
        const QString caption = QString(b->text()).remove(QLatin1Char('&'));
        const QFont readable = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
        const int smallest = qMin(QFontInfo(QApplication::font(b)).pixelSize(),
                                  qRound(readable.pointSizeF() * b->logicalDpiY() / 72.0));
        QVERIFY2(QFontInfo(b->font()).pixelSize() >= smallest, qPrintable(caption));
        const QString shown = b->shownCaption();
        QVERIFY2(QFontMetricsF(b->font()).horizontalAdvance(shown) <= b->width() - CaptionMargin, qPrintable(caption));
        if (shown == caption)
            continue;
        QVERIFY2(!whole, qPrintable(caption + " shown as " + shown));
        QVERIFY2(shown.endsWith(QChar(0x2026)) && caption.startsWith(shown.chopped(1)), qPrintable(shown));
        QCOMPARE(b->accessibleName(), caption);
        QCOMPARE(b->toolTip(), caption);
    }
    std::sort(row.begin(), row.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    for (int i = 1; i < row.size(); ++i)
        QVERIFY2(row[i]->x() >= row[i - 1]->geometry().right(), qPrintable(row[i]->objectName()));
    // The format buttons move along with the buttons before them.
    QVERIFY(BoldBtn(&w)->x() > FontBtn(&w)->geometry().right());
    QCOMPARE(SpeedButton1(&w)->x() - BoldBtn(&w)->x(), 354 - 285);
    QVERIFY(CB1(&w)->x() > row.last()->geometry().right());
    for (QComboBox* list : {CB1(&w), CB2(&w)}) {
        for (int i = 0; i < list->count(); ++i)
            QVERIFY2(list->fontMetrics().horizontalAdvance(list->itemText(i)) + 4 <= list->lineEdit()->width(),
                     qPrintable(list->itemText(i)));
    }
}

// The web view's address row: the server box shows its entry whole in the
// window's own type, the Change button its caption; nothing overlaps.
void checkAddressRow(TfrmMain& w)
{
    QComboBox* server = CBServer(&w);
    QCOMPARE(QFontInfo(server->font()).pixelSize(), QFontInfo(QApplication::font(server)).pixelSize());
    for (int i = 0; i < server->count(); ++i)
        QVERIFY2(server->fontMetrics().horizontalAdvance(server->itemText(i)) + 4 <= server->lineEdit()->width(),
                 qPrintable(server->itemText(i)));
    QVERIFY(ChangeBtn(&w)->width() >= ChangeBtn(&w)->sizeHint().width());
    const QList<QWidget*> row = {LblAddress(&w), URLs(&w), ReTranBtn(&w), server, LblMode(&w), ChangeBtn(&w)};
    for (int i = 1; i < row.size(); ++i)
        QVERIFY2(row[i]->x() > row[i - 1]->geometry().right(), qPrintable(row[i]->objectName()));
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
        // In the window's first width captions show whole or cut, never in a
        // type too small to read; a wider window widens their buttons.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        checkToolbar(*w, false);
        if (QTest::currentTestFailed())
            return;
        checkAddressRow(*w);
        if (QTest::currentTestFailed())
            return;
        w->resize(1100, w->height());
        checkToolbar(*w, true);
        if (QTest::currentTestFailed())
            return;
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
