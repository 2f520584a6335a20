// The translation run against a scripted window and a scripted service.
#include "core/soap/soaperror.h"
#include "core/soap/texttranslator.h"
#include "core/translationrun.h"

#include <QtTest>

using namespace verbolo;

namespace {

// Stands in for the service. It records each call as "server pair text" and returns the pair
// followed by the text in parentheses, for example "2 fr_en Bonjour" returns "fr_en(Bonjour)".
struct ScriptedTranslator : TextTranslator {
    QStringList calls;        // "server pair text"
    // The call is recorded before the check, so the failing call is counted too. With failAt at 0
    // no call fails, since the count is at least 1 by the time it is compared.
    int failAt = 0;           // 1-based call that throws a fault
    QString TranslateText(int server, const QString& pair, const QString& text) override
    {
        // arg(server) fills %1 first. arg(pair, text) then fills %2 and %3 in one pass, so percent
        // signs inside the text are not expanded again.
        calls << QStringLiteral("%1 %2 %3").arg(server).arg(pair, text);
        if (calls.size() == failAt)
            throw SoapError(SoapError::Fault, QStringLiteral("Service busy"));
        return pair + QLatin1Char('(') + text + QLatin1Char(')');
    }
};

// Stands in for the window. It keeps the source and target texts and the selection, and logs every
// status, message, error and target event so the tests can compare them in order.
struct ScriptedHost : TranslationHost {
    bool modified = true;
    QString source, target, piece;
    // A start of -1 means the run never selected anything.
    int selStart = -1, selLength = 0;
    QStringList statuses, messages, errors, events;
    bool busy = false;
    // Counts every busy-cursor change, so a count of 0 shows that the run never set the cursor at
    // all.
    int busyChanges = 0;
    bool focused = false;

    bool sourceModified() const override { return modified; }
    QString sourceText() const override { return source; }
    int sourceLength() const override { return int(source.size()); }
    QChar sourceCharAt(int p) const override { return source.at(p); }
    // Clamps the length to the end of the source. For example, with 350 characters, start 300 and
    // length 150, the stored length is 50.
    void selectSource(int start, int length) override { selStart = start; selLength = qMin<int>(length, source.size() - start); }
    QString selectedSourceText() const override { return source.mid(selStart, selLength); }
    // A newline goes only between lines: an empty target gets the line with no leading break.
    // "before" plus "x" gives "before\nx".
    void appendTargetLine(const QString& t) override { target += (target.isEmpty() ? QString() : QStringLiteral("\n")) + t; events << "line"; }
    void appendTargetText(const QString& t) override { target += t; events << "append"; }
    void setPieceText(const QString& t) override { piece = t; }
    void setStatus(const QString& t) override { statuses << t; }
    void setBusyCursor(bool b) override { busy = b; ++busyChanges; }
    void processMessages() override {}
    void focusTarget() override { focused = true; }
    // Stored as "title|text", so a message with an empty title reads "|Nothing to translate.".
    void showMessage(const QString& t, const QString& title) override { messages << title + QLatin1Char('|') + t; }
    void showError(const QString& t) override { errors << t; events << "error"; }
};

// Builds a request for server Two. Each list text is "L-" followed by the code, or empty when the
// code is empty. `split` selects the piece-by-piece run and `quote` sets the requested piece
// length.
RunRequest request(const QString& s, const QString& t, bool split = false, int quote = 3000)
{
    RunRequest r;
    r.textServer = TextServer::Two;
    r.sourceLanguage = s;
    r.targetLanguage = t;
    r.sourceListText = s.isEmpty() ? QString() : QStringLiteral("L-") + s;
    r.targetListText = t.isEmpty() ? QString() : QStringLiteral("L-") + t;
    r.multiThreading = split;
    r.mtQuote = quote;
    return r;
}

} // namespace

class TestTranslationRun : public QObject {
    Q_OBJECT
private slots:
    void pieceLength_data()
    {
        // Quotes of 100 or less fall back to 3000, while 101 is used as given.
        QTest::addColumn<int>("quote");
        QTest::addColumn<int>("length");
        QTest::newRow("default") << 3000 << 3000;
        QTest::newRow("100") << 100 << 3000;
        QTest::newRow("101") << 101 << 101;
        QTest::newRow("0") << 0 << 3000;
        QTest::newRow("negative") << -5 << 3000;
    }
    void pieceLength()
    {
        QFETCH(int, quote);
        QFETCH(int, length);
        QCOMPARE(TranslationRun::PieceLength(quote), length);
    }

    // The whole text goes out in one call. The result is added as a new line after what the pane
    // already held and is also kept in ResultText. At the end the run focuses the target and
    // clears the busy cursor.
    void wholeRunDirect()
    {
        ScriptedHost host;
        host.source = QStringLiteral("Bonjour");
        host.target = QStringLiteral("before");
        ScriptedTranslator tr;
        TranslationRun run(host, tr);
        QCOMPARE(run.run(request("fr", "en")), TranslationRun::Outcome::Done);
        QCOMPARE(tr.calls, QStringList{"2 fr_en Bonjour"});
        QCOMPARE(host.target, QStringLiteral("before\nfr_en(Bonjour)"));
        QCOMPARE(host.statuses, (QStringList{"Translating from L-fr to L-en...", "Done."}));
        QVERIFY(host.focused);
        QVERIFY(!host.busy);
        QCOMPARE(run.ResultText, QStringLiteral("fr_en(Bonjour)"));
    }

    // Neither language is English, so the text goes es to en and then en to ja. The second call
    // receives the first call's result, and the statuses mention the step through English.
    void wholeRunThroughEnglish()
    {
        ScriptedHost host;
        host.source = QStringLiteral("Hola");
        ScriptedTranslator tr;
        TranslationRun run(host, tr);
        QCOMPARE(run.run(request("es", "ja")), TranslationRun::Outcome::Done);
        QCOMPARE(tr.calls, (QStringList{"2 es_en Hola", "2 en_ja es_en(Hola)"}));
        QCOMPARE(host.target, QStringLiteral("en_ja(es_en(Hola))"));
        QCOMPARE(host.statuses,
                 (QStringList{"Translating from L-es to L-ja via English ...", "Translating ...",
                              "Done.          Hint: If you see mass code such as ????? in the translation window, click 'Viewer' button."}));
    }

    void checksStopTheRun_data()
    {
        // In the last row the split run reports its first piece before it finds that the languages
        // are equal. The other rows stop before any status is shown.
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("split");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("statuses");
        // A source that has not been modified is reported with an empty title and nothing more.
        QTest::newRow("unmodified") << false << "fr" << "en" << false << "|Nothing to translate." << QStringList{};
        QTest::newRow("unmodified split") << false << "fr" << "en" << true << "|Nothing to translate." << QStringList{};
        QTest::newRow("same") << true << "fr" << "fr" << false
                              << "Error|Source Language and Destination Language are the same" << QStringList{};
        // Two empty languages are equal to each other, so they count as the same language.
        QTest::newRow("both empty") << true << "" << "" << false
                                    << "Error|Source Language and Destination Language are the same" << QStringList{};
        // The split run checks per piece, after cutting and showing it.
        QTest::newRow("both empty split") << true << "" << "" << true
                                          << "Error|Source Language and Destination Language are the same"
                                          << QStringList{"Splitting  0 / 5"};
    }
    // A stopped run calls no service, never touches the busy cursor and leaves the focus where it
    // was.
    void checksStopTheRun()
    {
        QFETCH(bool, modified);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(bool, split);
        QFETCH(QString, message);
        QFETCH(QStringList, statuses);
        ScriptedHost host;
        host.modified = modified;
        host.source = QStringLiteral("Hello");
        ScriptedTranslator tr;
        TranslationRun run(host, tr);
        run.run(request(source, target, split));
        QCOMPARE(host.messages, QStringList{message});
        QCOMPARE(host.statuses, statuses);
        QVERIFY(tr.calls.isEmpty());
        QVERIFY(!host.focused);
        QCOMPARE(host.busyChanges, 0);
    }

    // Because the second call fails, the result of the first step never reaches the pane. The
    // error shows the fault message as it is. "Done." and the cursor reset happen before the error
    // is shown.
    void wholeRunFailureAddsNothing()
    {
        ScriptedHost host;
        host.source = QStringLiteral("Ciao");
        host.target = QStringLiteral("kept");
        ScriptedTranslator tr;
        tr.failAt = 2;  // the second step through English
        TranslationRun run(host, tr);
        QCOMPARE(run.run(request("it", "fr")), TranslationRun::Outcome::Failed);
        QCOMPARE(host.target, QStringLiteral("kept"));
        QCOMPARE(host.errors, QStringList{"Service busy"});
        QCOMPARE(host.statuses.last(), QStringLiteral("Done."));  // the clean-up runs first
        QVERIFY(!host.busy);
        QVERIFY(!host.focused);
    }

    // 7000 characters without blanks, with a piece length of 3000, give pieces of 3000, 3000 and
    // 1000. Each piece shows "Splitting" with its start, then "Translating" with its end, then
    // "Done.".
    void splitRunPiecesAndStatuses()
    {
        ScriptedHost host;
        host.source = QString(7000, QLatin1Char('a'));
        host.target = QStringLiteral("T");
        ScriptedTranslator tr;
        TranslationRun run(host, tr);
        QCOMPARE(run.run(request("fr", "en", true, 3000)), TranslationRun::Outcome::Done);
        QCOMPARE(host.statuses,
                 (QStringList{"Splitting  0 / 7000", "Translating from L-fr to L-en...        3000 of 7000", "Done.",
                              "Splitting  3000 / 7000", "Translating from L-fr to L-en...        6000 of 7000", "Done.",
                              "Splitting  6000 / 7000", "Translating from L-fr to L-en...        7000 of 7000", "Done."}));
        QCOMPARE(tr.calls.size(), 3);
        // Pieces joined without a separator, after what the pane held.
        const QString expected = QStringLiteral("T") + "fr_en(" + QString(3000, 'a') + ")fr_en(" + QString(3000, 'a')
                                 + ")fr_en(" + QString(1000, 'a') + ")";
        QCOMPARE(host.target, expected);
        // Pieces are appended as text, never as new lines.
        QCOMPARE(host.events, (QStringList{"append", "append", "append"}));
        QCOMPARE(host.selStart, 6000);  // the last piece stays selected
        // The piece field is cleared once the run is complete.
        QCOMPARE(host.piece, QString());
        QVERIFY(host.focused);
    }

    void pieceEndsAtAWordEnd_data()
    {
        // SplitPieceLength cuts after the last whitespace inside the window. With no whitespace it
        // takes the full window, and with less text left than the window it takes all of it.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("pieceLength");
        QTest::addColumn<QString>("piece");
        // The window "abc de" has its last blank at index 3, so the piece is the 4 units "abc ".
        QTest::newRow("last blank") << "abc def ghi" << 0 << 6 << "abc ";
        QTest::newRow("blank last in the piece") << "abc def" << 0 << 4 << "abc ";
        QTest::newRow("from inside") << "abc def ghi jkl" << 4 << 6 << "def ";
        // A line end counts as whitespace, as do the paragraph separator and the tab in the next
        // rows.
        QTest::newRow("line end") << "ab\ncd ef" << 0 << 5 << "ab\n";
        QTest::newRow("paragraph end") << QString("ab\u2029cdef") << 0 << 5 << QString("ab\u2029");
        QTest::newRow("tab") << "ab\tcdef" << 0 << 5 << "ab\t";
        // No blank falls within the first 4 units, so the word is cut at the full length.
        QTest::newRow("one long word") << "abcdefghij kl" << 0 << 4 << "abcd";
        QTest::newRow("rest of the text") << "abc def" << 4 << 6 << "def";
        QTest::newRow("whole text") << "abc" << 0 << 3 << "abc";
        // A length of 4 would end between the two halves of the pair at units 3 and 4. The piece
        // grows to 5 units so that the pair stays whole.
        QTest::newRow("surrogate pair in a long word")
            << QString("abc") + QString::fromUtf8("\xF0\x9D\x84\x9E") + "de" << 0 << 4
            << QString("abc") + QString::fromUtf8("\xF0\x9D\x84\x9E");
    }
    void pieceEndsAtAWordEnd()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, pieceLength);
        QFETCH(QString, piece);
        // Reads the text through the accessor and returns the piece length in UTF-16 units,
        // counted from `from`.
        const qsizetype n = SplitPieceLength([&](qsizetype at) { return text.at(at); }, from, text.size(),
                                             pieceLength);
        QCOMPARE(text.mid(from, n), piece);
    }

    // With pieces of 120 characters no word of a French text is cut: each
    // piece but the last ends with a blank, the pieces put together give the
    // text, and the selection and the counts follow the pieces.
    void splitRunCutsAtWordEnds()
    {
        // A 120-unit piece length on a mixed-language paragraph with a line break. The pieces are
        // rebuilt from the recorded calls and checked against the source and the statuses.
        ScriptedHost host;
        host.source = QString::fromUtf8(
            "Le conseil municipal se réunira le mardi 12 décembre à la mairie pour examiner le budget de "
            "l'année prochaine. Of the many points on the agenda, the school canteen comes first.\n"
            "Les habitants sont invités à venir nombreux.");
        ScriptedTranslator tr;
        TranslationRun run(host, tr);
        QCOMPARE(run.run(request("fr", "en", true, 120)), TranslationRun::Outcome::Done);
        QString joined;
        QStringList splitting;
        qsizetype start = 0;
        for (int i = 0; i < tr.calls.size(); ++i) {
            // Section 2 onwards is everything after the second blank, so the piece keeps its own
            // blanks.
            const QString piece = tr.calls[i].section(QLatin1Char(' '), 2);
            QVERIFY2(piece.size() <= 120, qPrintable(piece));
            if (i + 1 < tr.calls.size())
                QVERIFY2(piece.back().isSpace(), qPrintable(piece));
            // Each Splitting status carries the running offset of its piece within the source.
            splitting << QStringLiteral("Splitting  %1 / %2").arg(start).arg(host.source.size());
            start += piece.size();
            joined += piece;
        }
        QCOMPARE(joined, host.source);
        QVERIFY(tr.calls.size() >= 2);
        QCOMPARE(host.statuses.filter(QStringLiteral("Splitting")), splitting);
        // The last status is "Done.", so the one before it is the final Translating status,
        // showing n of n.
        QCOMPARE(host.statuses.at(host.statuses.size() - 2),
                 QStringLiteral("Translating from L-fr to L-en...        %1 of %1").arg(host.source.size()));
        // The selection ends at the end of the source, on the last piece.
        QCOMPARE(host.selStart + host.selLength, host.source.size());
        QCOMPARE(host.selectedSourceText(), tr.calls.last().section(QLatin1Char(' '), 2));
    }

    void splitRunThroughEnglishStatuses()
    {
        ScriptedHost host;
        host.source = QStringLiteral("abcdefghij");
        ScriptedTranslator tr;
        TranslationRun run(host, tr);
        // Ten units fit in one piece of 101. The way through English adds "Translating ..." before
        // "Done.", and the status carries its own spacing before the dots.
        run.run(request("es", "it", true, 101));
        QCOMPARE(host.statuses, (QStringList{"Splitting  0 / 10", "Translating from L-es to L-it  ...        10 of 10",
                                             "Translating ...", "Done."}));
        QCOMPARE(tr.calls, (QStringList{"2 es_en abcdefghij", "2 en_it es_en(abcdefghij)"}));
    }

    void splitRunFailureKeepsEarlierPieces()
    {
        ScriptedHost host;
        // 350 characters in pieces of 150 give x, y and z pieces. Only the x piece is translated
        // before the y piece fails.
        host.source = QString(150, QLatin1Char('x')) + QString(150, QLatin1Char('y')) + QString(50, QLatin1Char('z'));
        ScriptedTranslator tr;
        tr.failAt = 2;
        TranslationRun run(host, tr);
        QCOMPARE(run.run(request("de", "en", true, 150)), TranslationRun::Outcome::Failed);
        // The first piece stays in the pane. The failing piece remains shown and selected at
        // 150..300, and the focus is not moved.
        QCOMPARE(host.target, QStringLiteral("de_en(") + QString(150, 'x') + ")");
        QCOMPARE(host.piece, QString(150, QLatin1Char('y')));
        QCOMPARE(host.selStart, 150);
        QCOMPARE(host.selLength, 150);
        QCOMPARE(tr.calls.size(), 2);
        QCOMPARE(host.errors, QStringList{"Service busy"});
        QCOMPARE(host.statuses.last(), QStringLiteral("Done."));
        QVERIFY(!host.focused);
    }

    // The list texts go into the status texts as they are, whatever markers
    // they hold.
    void statusTextsTakeListTextsLiterally_data()
    {
        // The list texts contain %-markers that QString::arg would replace if they passed through
        // an arg chain. The status must show them exactly as written.
        QTest::addColumn<QString>("sourceText");
        QTest::addColumn<QString>("targetText");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        QTest::newRow("direct, split") << "50%1 off" << "English" << "en"
                                       << "Translating from 50%1 off to English...        140 of 140";
        QTest::newRow("direct, all markers") << "%4%3" << "%2%1" << "en"
                                             << "Translating from %4%3 to %2%1...        140 of 140";
        // The target ja is not English, so this row uses the status text for the way through
        // English.
        QTest::newRow("through English, split") << "%1" << "%3 %L2" << "ja"
                                                << "Translating from %1 to %3 %L2  ...        140 of 140";
    }
    void statusTextsTakeListTextsLiterally()
    {
        QFETCH(QString, sourceText);
        QFETCH(QString, targetText);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        ScriptedHost host;
        host.source = QString(140, QLatin1Char('a'));
        ScriptedTranslator tr;
        TranslationRun run(host, tr);
        RunRequest r = request("fr", target, true, 150);
        r.sourceListText = sourceText;
        r.targetListText = targetText;
        run.run(r);
        // Index 1 is the first Translating status, right after "Splitting  0 / 140".
        QCOMPARE(host.statuses.value(1), expected);
    }

    // The split run of an empty source makes no call and shows no status; it only focuses the
    // target.
    void splitRunOfEmptySourceOnlyMovesFocus()
    {
        ScriptedHost host;
        ScriptedTranslator tr;
        TranslationRun run(host, tr);
        QCOMPARE(run.run(request("fr", "en", true)), TranslationRun::Outcome::Done);
        QVERIFY(tr.calls.isEmpty());
        QVERIFY(host.statuses.isEmpty());
        QVERIFY(host.focused);
    }

    // The whole run sends even an empty source, and the empty result becomes "fr_en()".
    void wholeRunOfEmptySourceSendsIt()
    {
        ScriptedHost host;
        ScriptedTranslator tr;
        TranslationRun run(host, tr);
        run.run(request("fr", "en"));
        QCOMPARE(tr.calls, QStringList{"2 fr_en "});
        QCOMPARE(host.target, QStringLiteral("fr_en()"));
    }

    void pieceNeverSplitsASurrogatePair()
    {
        ScriptedHost host;
        const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");  // one character, two UTF-16 units
        // 200 'a's, the pair and "bc" make 204 units. Removing one 'a' leaves 203 and moves the
        // pair to 199..200, right where a 200-unit piece would end.
        host.source = QString(200, QLatin1Char('a')) + clef + QStringLiteral("bc");
        host.source.remove(199, 1);  // the pair now sits at 199..200
        ScriptedTranslator tr;
        TranslationRun run(host, tr);
        run.run(request("fr", "en", true, 200));
        // The first piece grows to 201 units so that it holds the whole pair, leaving "bc" for the
        // second call.
        QCOMPARE(tr.calls.size(), 2);
        QVERIFY(tr.calls[0].endsWith(clef));
        QCOMPARE(tr.calls[1], QStringLiteral("2 fr_en bc"));
        QCOMPARE(host.statuses[1], QStringLiteral("Translating from L-fr to L-en...        201 of 203"));
    }

    void cancelledRunShowsNoError()
    {
        // Cancels the run from inside the call and then throws Cancelled, just as a cancelled
        // transport would.
        struct CancellingTranslator : ScriptedTranslator {
            TranslationRun* run = nullptr;
            QString TranslateText(int s, const QString& p, const QString& t) override
            {
                run->cancel();
                ScriptedTranslator::TranslateText(s, p, t);
                throw SoapError(SoapError::Cancelled, QStringLiteral("cancelled"));
            }
        } tr;
        ScriptedHost host;
        host.source = QString(400, QLatin1Char('q'));
        TranslationRun run(host, tr);
        tr.run = &run;
        // 400 characters in pieces of 150 would need three calls. Cancelling stops the run after
        // the first one, with no error shown, the cursor reset and the focus unchanged.
        QCOMPARE(run.run(request("fr", "en", true, 150)), TranslationRun::Outcome::Cancelled);
        QCOMPARE(tr.calls.size(), 1);
        QVERIFY(host.errors.isEmpty());
        QVERIFY(!host.busy);
        QVERIFY(!host.focused);
    }
};

// Runs the test slots under a core application without a GUI.
QTEST_GUILESS_MAIN(TestTranslationRun)
#include "tst_translationrun.moc"
