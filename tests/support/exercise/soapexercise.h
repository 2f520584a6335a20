#pragma once
// Runs the description reader and the answer reader over any bytes, as the
// fuzz targets and the corpus replay in the tests do. Returns false when a
// reader broke one of its promises (an error other than SoapError, or a
// result that contradicts the input).

#include <QByteArray>

namespace verbolo {

bool ExerciseDescriptionReader(const QByteArray& bytes);
bool ExerciseAnswerReader(const QByteArray& bytes);

} // namespace verbolo
