#pragma once
// GET /pairs: every direction among the ten languages that the service can
// translate now, as JSON, with the languages each passes through and the
// engines that take its steps:
//
//   {"pairs": [{"source": "fr", "target": "de", "languages": ["fr", "es", "en", "de"],
//               "engines": ["the local Apertium engine", "the LibreTranslate server at http://..."]}, ...]}
//
// The answer carries no header that would let another site's page read it.

#include "service/engines/translationengine.h"

#include <QByteArray>

namespace verbolo::service {

QByteArray PairListJson(const Translator& translator);

} // namespace verbolo::service
