#pragma once
// Reading a document file for the source pane, the default extension of the
// save command, and the wording of file errors.

#include <QByteArray>
#include <QString>

#include <functional>

namespace verbolo {

enum class FileAction { Read, Write };

// "Cannot open "PATH" for reading.\nREASON." and its writing counterpart.
QString FileErrorText(FileAction action, const QString& path, const QString& reason);

// Reads the whole file; on failure ERROR says why, with the path. A large
// file is read in pieces, with BETWEENPIECES (when given) called after each.
bool ReadDocumentFile(const QString& path, QByteArray* bytes, QString* error,
                      const std::function<void()>& betweenPieces = {});

// PATH with "." and EXTENSION appended when its file name has no extension.
QString WithDefaultExtension(const QString& path, const QString& extension);

} // namespace verbolo
