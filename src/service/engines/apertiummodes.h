#pragma once
// The installed Apertium modes and the process chains they describe. A mode
// file holds one shell pipeline of stages; the service never hands it to a
// shell: each stage becomes one program with its arguments, and the two
// placeholders of the file are filled in ($1 the generator's option, -n so
// that unknown words are not marked; $2 the tagger's extra option, none).

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace verbolo::service {

struct ApertiumStage {
    QString program;
    QStringList arguments;
    bool operator==(const ApertiumStage&) const = default;
};

// The stages of PIPELINE. Returns an empty list and sets ERROR when the text
// uses anything beyond programs, quoted or plain words, pipes and the two
// placeholders (redirections, variables, command substitution ...).
QList<ApertiumStage> ParseModePipeline(const QString& pipeline, QString* error);

// Adds the null-flush option -z to every stage that lacks it.
void AddNullFlush(QList<ApertiumStage>& stages);

// The null-flushing chain of the mode file at PATH: the pipeline that
// apertium-wblank-mode -z makes of it when that tool is there, otherwise the
// file's own stages with -z added. Empty list and ERROR on failure.
QList<ApertiumStage> LoadModeChain(const QString& modeFile, QString* error);

// Mode names found in DIR ("fr-es" for fr-es.mode), with their files.
QMap<QString, QString> FindModes(const QString& dir);

// The Apertium names of a two-letter code, three-letter name first
// ("en" gives eng, en). Empty for an unknown code.
QStringList ApertiumLanguageNames(const QString& code);

QString DefaultModesDirectory();

} // namespace verbolo::service
