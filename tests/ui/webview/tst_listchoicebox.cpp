// The server box reports a choice only when an entry is picked from its list,
// driven here by real mouse clicks and key presses.
#include "ui/webview/listchoicebox.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace verbolo;

namespace {
// Each value is one row of the data table below, and the switch in the test drives it with real
// mouse clicks and key presses.
enum class Input { ClickInAndOut, TypeMatchingAndLeave, TypeOtherCaseAndEnter, PickWithMouse, PickWithKeys };
}
// Registers the enum so that QTest::addColumn<Input> and QFETCH can carry it in a QVariant.
Q_DECLARE_METATYPE(Input)

class TestListChoiceBox : public QObject {
    Q_OBJECT
private slots:
    void onlyListChoicesCount_data()
    {
        QTest::addColumn<Input>("input");
        // The index entryChosen must report. With -1, the signal must not be emitted at all.
        QTest::addColumn<int>("chosen");   // -1: nothing chosen
        QTest::newRow("click into the edit part, then elsewhere") << Input::ClickInAndOut << -1;
        QTest::newRow("type an entry's text and leave") << Input::TypeMatchingAndLeave << -1;
        QTest::newRow("type it in other case and press Enter") << Input::TypeOtherCaseAndEnter << -1;
        QTest::newRow("pick an entry with the mouse") << Input::PickWithMouse << 2;
        // Alt+Down opens the list on the current entry 0, Down moves to 1 and Return picks it, so
        // 1 is reported.
        QTest::newRow("pick an entry with the keys") << Input::PickWithKeys << 1;
    }
    void onlyListChoicesCount()
    {
        QFETCH(Input, input);
        QFETCH(int, chosen);
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* box = new ListChoiceBox(&window);
        box->addItems({"Server  1", "Server  2", "Server  3"});
        box->setCurrentIndex(0);
        // The current index stays 0, so the key row starts its Down from entry 0.
        box->setEditText("Server  2");   // written by a rule, not chosen
        // Gives the focus a real place to go, so that leaving the edit part is a true focus
        // change.
        auto* other = new QLineEdit(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window must be active for clicks to give keyboard focus; the hasFocus waits depend
        // on it.
        window.activateWindow();
        // Made after the setup, so setCurrentIndex and setEditText above are not counted.
        QSignalSpy spy(box, &ListChoiceBox::entryChosen);
        QLineEdit* edit = box->lineEdit();

        switch (input) {
        case Input::ClickInAndOut:
            QTest::mouseClick(edit, Qt::LeftButton);
            QTRY_VERIFY(edit->hasFocus());
            QTest::mouseClick(other, Qt::LeftButton);
            QTRY_VERIFY(other->hasFocus());
            break;
        case Input::TypeMatchingAndLeave:
            QTest::mouseClick(edit, Qt::LeftButton);
            // Selecting all first makes the typed text replace "Server  2" instead of being
            // appended to it.
            edit->selectAll();
            QTest::keyClicks(edit, "Server  3");
            QTest::mouseClick(other, Qt::LeftButton);
            QTRY_VERIFY(other->hasFocus());
            break;
        case Input::TypeOtherCaseAndEnter:
            QTest::mouseClick(edit, Qt::LeftButton);
            edit->selectAll();
            QTest::keyClicks(edit, "server  2");
            QTest::keyClick(edit, Qt::Key_Return);
            break;
        case Input::PickWithMouse: {
            box->showPopup();
            QAbstractItemView* list = box->view();
            QTRY_VERIFY(list->isVisible());
            const QRect item = list->visualRect(list->model()->index(2, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
            break;
        }
        case Input::PickWithKeys:
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);   // opens the list
            QTRY_VERIFY(box->view()->isVisible());
            QTest::keyClick(box->view(), Qt::Key_Down);
            QTest::keyClick(box->view(), Qt::Key_Return);
            break;
        }
        // Gives a late or queued signal time to arrive, so an emission in a no-choice row is still
        // caught.
        QTest::qWait(50);
        if (chosen < 0) {
            QCOMPARE(spy.count(), 0);
        } else {
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.at(0).at(0).toInt(), chosen);
            QCOMPARE(box->currentText(), box->itemText(chosen));
        }
    }
};

QTEST_MAIN(TestListChoiceBox)
#include "tst_listchoicebox.moc"
