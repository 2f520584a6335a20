/*
 * Turns an installed Apertium mode file into a list of program stages that can be started without
 * a shell. LoadModeChain first asks apertium-wblank-mode for a null-flushing pipeline and falls
 * back to reading the file itself. Either text goes through ParseModePipeline, which splits words,
 * quotes, pipes and the two placeholders into stages, and in the fallback AddNullFlush then adds
 * -z. FindModes and DefaultModesDirectory locate the mode files, and ApertiumLanguageNames maps a
 * two-letter code to the names they use.
 */
#include "service/engines/apertiummodes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace verbolo::service {

QList<ApertiumStage> ParseModePipeline(const QString& pipeline, QString* error)
{
    QList<ApertiumStage> stages;
    QStringList words;
    QString word;
    bool inWord = false;
    // A word is pushed only when one was started, so an empty quoted word '' still counts as an
    // argument while runs of spaces add nothing.
    auto endWord = [&] {
        if (inWord)
            words << word;
        word.clear();
        inWord = false;
    };
    // The first word becomes the program, "$1" becomes -n and "$2" is dropped; false for a stage
    // without words, which callers report as empty (as in "a | | b" or a trailing pipe).
    auto endStage = [&]() -> bool {
        endWord();
        if (words.isEmpty())
            return false;
        ApertiumStage st;
        st.program = words.takeFirst();
        for (const QString& w : std::as_const(words)) {
            if (w == u"$1")
                st.arguments << QStringLiteral("-n");
            else if (w == u"$2")
                continue;
            else
                st.arguments << w;
        }
        stages << st;
        words.clear();
        return true;
    };
    const QString text = pipeline.trimmed();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Quoted text is appended to the current word, so ab'c d' yields the one word "abc d".
        if (c == u'\'') {
            const qsizetype end = text.indexOf(u'\'', i + 1);
            if (end < 0) {
                *error = QStringLiteral("unclosed quote");
                return {};
            }
            word += text.mid(i + 1, end - i - 1);
            inWord = true;
            i = end;
        } else if (c == u'"') {
            const qsizetype end = text.indexOf(u'"', i + 1);
            const QString quoted = end < 0 ? QString() : text.mid(i + 1, end - i - 1);
            // Double quotes are taken only when they hold nothing a shell would expand or
            // unescape, so they can be read literally like single quotes.
            if (end < 0 || quoted.contains(u'$') || quoted.contains(u'`') || quoted.contains(u'\\')) {
                *error = QStringLiteral("unsupported double-quoted word");
                return {};
            }
            word += quoted;
            inWord = true;
            i = end;
        } else if (c == u'|') {
            if (!endStage()) {
                *error = QStringLiteral("empty stage");
                return {};
            }
        } else if (c.isSpace()) {
            endWord();
        } else if (c == u'$') {
            const QString ref = text.mid(i, 2);
            // A placeholder must be a word of its own: "$1" passes, while "x$1" and "$1x" fail.
            const bool alone = !inWord && (i + 2 >= text.size() || text.at(i + 2).isSpace() || text.at(i + 2) == u'|');
            if ((ref != u"$1" && ref != u"$2") || !alone) {
                *error = QStringLiteral("unsupported variable");
                return {};
            }
            word = ref;
            inWord = true;
            ++i;
        } else if (QStringLiteral(";&<>`(){}*?\\").contains(c)) {
            *error = QStringLiteral("unsupported shell syntax '%1'").arg(c);
            return {};
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last stage has no pipe after it, so it is closed here; an empty or all-blank pipeline
    // fails as an empty stage.
    if (!endStage()) {
        *error = QStringLiteral("empty stage");
        return {};
    }
    return stages;
}

void AddNullFlush(QList<ApertiumStage>& stages)
{
    for (ApertiumStage& st : stages) {
        if (!st.arguments.contains(QStringLiteral("-z")))
            st.arguments.prepend(QStringLiteral("-z"));
    }
}

QList<ApertiumStage> LoadModeChain(const QString& modeFile, QString* error)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("apertium-wblank-mode"));
    if (!tool.isEmpty()) {
        QProcess p;
        p.start(tool, {QStringLiteral("-z"), modeFile});
        // The tool's output counts only when it ends within ten seconds with exit code 0 and
        // parses to stages; otherwise the file itself is read.
        if (p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) {
            QList<ApertiumStage> stages = ParseModePipeline(QString::fromUtf8(p.readAllStandardOutput()), error);
            if (!stages.isEmpty())
                return stages;  // already null-flushing throughout
        } else {
            // Killing and waiting ensures the child process is not left running after this call.
            p.kill();
            p.waitForFinished(1000);
        }
    }
    QFile f(modeFile);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(modeFile, f.errorString());
        return {};
    }
    // A failed parse gives an empty list, on which AddNullFlush does nothing, so ERROR reaches the
    // caller.
    QList<ApertiumStage> stages = ParseModePipeline(QString::fromUtf8(f.readAll()), error);
    AddNullFlush(stages);
    return stages;
}

QMap<QString, QString> FindModes(const QString& dir)
{
    QMap<QString, QString> modes;
    const QDir d(dir);
    for (const QFileInfo& fi : d.entryInfoList({QStringLiteral("*.mode")}, QDir::Files))
        modes.insert(fi.completeBaseName(), fi.absoluteFilePath());
    return modes;
}

QStringList ApertiumLanguageNames(const QString& code)
{
    static const QMap<QString, QStringList> names = {
        {QStringLiteral("en"), {QStringLiteral("eng"), QStringLiteral("en")}},
        {QStringLiteral("fr"), {QStringLiteral("fra"), QStringLiteral("fr")}},
        {QStringLiteral("de"), {QStringLiteral("deu"), QStringLiteral("de")}},
        {QStringLiteral("es"), {QStringLiteral("spa"), QStringLiteral("es")}},
        {QStringLiteral("it"), {QStringLiteral("ita"), QStringLiteral("it")}},
        {QStringLiteral("pt"), {QStringLiteral("por"), QStringLiteral("pt")}},
        {QStringLiteral("ru"), {QStringLiteral("rus"), QStringLiteral("ru")}},
        {QStringLiteral("zh"), {QStringLiteral("zho"), QStringLiteral("zh")}},
        {QStringLiteral("ko"), {QStringLiteral("kor"), QStringLiteral("ko")}},
        {QStringLiteral("ja"), {QStringLiteral("jpn"), QStringLiteral("ja")}},
    };
    return names.value(code);
}

QString DefaultModesDirectory()
{
    const QString fromEnv = qEnvironmentVariable("APERTIUM_DATADIR");
    // APERTIUM_DATADIR, when set, replaces the installed data folder; the modes are in its modes
    // subfolder.
    if (!fromEnv.isEmpty())
        return fromEnv + QStringLiteral("/modes");
    return QStringLiteral("/usr/share/apertium/modes");
}

} // namespace verbolo::service
